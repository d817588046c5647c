/*
 * Checks the factory, the exports and the bindable defaults using a probe control registered
 * through QAXFACTORY_DEFAULT. The macro's static registrar sets the factory during static
 * initialization, so every test can fetch it with instance.
 */
#include "activeqt/QAxAggregated.h"
#include "activeqt/QAxBindable.h"
#include "activeqt/QAxFactory.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

class CProbeControl : public QWidget, public QAxBindable {
    Q_OBJECT
public:
    explicit CProbeControl(QWidget *parent) : QWidget(parent) {}
};

// Expands to the registrar object and the extern "C" exports that the second test calls directly.
QAXFACTORY_DEFAULT(CProbeControl, "{11111111-2222-3333-4444-555555555555}", "{21111111-2222-3333-4444-555555555555}",
                   "{31111111-2222-3333-4444-555555555555}", "{41111111-2222-3333-4444-555555555555}",
                   "{51111111-2222-3333-4444-555555555555}")

TEST(ActiveQtFactory, AnswersOnlyForItsOneClass)
{
    QAxFactory *factory = QAxFactory::instance();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->featureList(), QStringList{"CProbeControl"});
    // unique_ptr takes ownership because createObject hands a parentless object to the caller.
    std::unique_ptr<QObject> made(factory->createObject("CProbeControl"));
    ASSERT_TRUE(made);
    EXPECT_TRUE(qobject_cast<CProbeControl *>(made.get()));
    EXPECT_EQ(factory->createObject("Other"), nullptr);
    EXPECT_EQ(factory->metaObject("CProbeControl"), &CProbeControl::staticMetaObject);
    EXPECT_EQ(factory->metaObject("Other"), nullptr);
    EXPECT_EQ(factory->classID("CProbeControl"), QUuid("{11111111-2222-3333-4444-555555555555}"));
    EXPECT_TRUE(factory->classID("Other").isNull());
    EXPECT_TRUE(factory->eventsID("Other").isNull());
}

TEST(ActiveQtFactory, RegistrationReportsSuccessAndHandsOutNothing)
{
    EXPECT_EQ(DllRegisterServer(), QAX_S_OK);
    EXPECT_EQ(DllUnregisterServer(), QAX_S_OK);
    // Starts non-null so the check below shows that DllGetClassObject clears it.
    void *obj = reinterpret_cast<void *>(1);
    EXPECT_NE(DllGetClassObject(nullptr, nullptr, &obj), QAX_S_OK);
    EXPECT_EQ(obj, nullptr);
}

TEST(ActiveQtBindable, NoAggregateUnlessTheControlMakesOne)
{
    CProbeControl control(nullptr);
    // CProbeControl does not override createAggregate, so the base returns no helper and aggregate
    // returns null.
    EXPECT_EQ(control.aggregate(&control), nullptr);
    QAxAggregated helper;
    // Pointed at a real object first, so the check below shows that queryInterface clears it.
    void *iface = &helper;
    EXPECT_EQ(helper.queryInterface(QUuid(), &iface), QAxAggregated::kNoInterface);
    EXPECT_EQ(iface, nullptr);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "activeqt_tests.moc"
