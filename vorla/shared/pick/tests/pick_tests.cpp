// The usage-event collector: event texts, order, the page's switch.
#include "CPickMgr.h"

#include "CPublicConfig.h"
#include "stInitParam.h"
#include "suite/testing/TestAppFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutex>
#include <QWaitCondition>
#include <gtest/gtest.h>

namespace {

// Collects what the collector thread sends, and waits for a count.
struct Received {
    // Guards texts: the slot adds from the collector thread while the test thread waits.
    QMutex mutex;
    QWaitCondition more;
    QStringList texts;

    void Add(const QString &text)
    {
        QMutexLocker lock(&mutex);
        texts << text;
        more.wakeAll();
    }
    // Returns early with fewer texts when 10 seconds pass without a new one, so the size check
    // fails instead of the test hanging.
    QStringList WaitFor(int count)
    {
        QMutexLocker lock(&mutex);
        while (texts.size() < count)
            if (!more.wait(&mutex, 10000))
                break;
        return texts;
    }
};

// Switches picks through the shared config; per the header, the texts sent are empty when the page
// wants none.
void SetSupportPick(bool on)
{
    stInitParam param;
    param.supportPick = on;
    CPublicConfig::GetInstance()->SetInitParam(param);
}

class PickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSupportPick(true);
        // A direct connection runs the lambda on the collector thread, which is why Received needs
        // its own locking.
        QObject::connect(
            CPickMgr::GetInstance(), &CPickMgr::sendPick, CPickMgr::GetInstance(),
            [this](const QString &text) { received.Add(text); }, Qt::DirectConnection);
        CPickMgr::GetInstance()->start();
    }
    // Runs before the fixture's members go away, so the thread is stopped before received is
    // destroyed, and the next test's GetInstance builds a fresh collector.
    void TearDown() override { CPickMgr::DestroyInstance(); }
    Received received;
};

TEST_F(PickTest, IdsBecomeZeroFilledCodesWithTheTime)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    CPickMgr::GetInstance()->AddPick(26);
    CPickMgr::GetInstance()->AddPick(12345);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QStringList texts = received.WaitFor(2);
    ASSERT_EQ(texts.size(), 2);
    // Ids are expected to be padded to at least four digits: 26 gives 0026, while 12345 keeps all
    // five.
    EXPECT_TRUE(texts[0].contains(QLatin1String("9_4_0026"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains(QLatin1String("9_4_12345"))) << texts[1].toStdString();
    EXPECT_TRUE(texts[0].contains(QLatin1String("FireVideoInfoCollection")));
    EXPECT_TRUE(texts[0].contains(QLatin1String("\"click\"")));
    // The time stamp lies within the calls.
    bool found = false;
    // Tries each millisecond from before to after, since the stamp must equal one of them.
    for (qint64 t = before; t <= after && !found; ++t)
        found = texts[0].contains(QString::number(t));
    EXPECT_TRUE(found) << texts[0].toStdString();
}

TEST_F(PickTest, ABurstArrivesInOrder)
{
    for (int id = 1; id <= 10; ++id)
        CPickMgr::GetInstance()->AddPick(id);
    const QStringList texts = received.WaitFor(10);
    ASSERT_EQ(texts.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(texts[i].contains(QStringLiteral("9_4_%1").arg(i + 1, 4, 10, QLatin1Char('0')))) << i;
}

TEST_F(PickTest, WithPicksOffEveryTextIsEmpty)
{
    // Set after the thread has started: texts still arrive, one per pick, but they are empty.
    SetSupportPick(false);
    CPickMgr::GetInstance()->AddPick(3);
    CPickMgr::GetInstance()->AddPick(4);
    const QStringList texts = received.WaitFor(2);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].isEmpty());
    EXPECT_TRUE(texts[1].isEmpty());
}

TEST(PickLifeTest, DestroyWithoutAnInstanceLeavesTheNextOneWorking)
{
    // Destroying twice in a row must be harmless, because the pointer is reset to null after the
    // first delete.
    CPickMgr::DestroyInstance();
    CPickMgr::DestroyInstance();
    SetSupportPick(true);
    Received received;
    CPickMgr *pick = CPickMgr::GetInstance();
    QObject::connect(
        pick, &CPickMgr::sendPick, pick, [&received](const QString &text) { received.Add(text); },
        Qt::DirectConnection);
    pick->start();
    pick->AddPick(5);
    const QStringList texts = received.WaitFor(1);
    // Destroyed before the asserts, so a failed assert does not leave the thread running.
    CPickMgr::DestroyInstance();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(QStringLiteral("9_4_0005"))) << texts[0].toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    // The page's switches go to "Vorla.ini": in a folder of this run, never
    // beside the test program.
    suite::TestAppFolder<CPublicConfig> appDir;
    // Exits with 1 when the folder for this run cannot be made.
    if (!appDir.IsValid())
        return 1;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
