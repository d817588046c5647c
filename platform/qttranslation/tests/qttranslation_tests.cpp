// Qt's own texts come in Chinese once the translation is installed, as the
// user sees them in Qt's widgets, and a second start step adds nothing.
#include "qttranslation/QtTranslation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <gtest/gtest.h>

#include <ostream>

// Readable failures.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

class LanguageChanges : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::LanguageChange)
            ++count;
        return false;
    }
};

QString LookInLabel()
{
    QFileDialog dialog(nullptr, QString(), QString());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QLabel *label = dialog.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    return label ? label->text() : QStringLiteral("<no label>");
}

QString CancelButton()
{
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

TEST(QtTranslation, QtsOwnTextsTurnChineseOnceAndOnlyOnce)
{
    ASSERT_EQ(LookInLabel(), QStringLiteral("Look in:"));
    ASSERT_EQ(CancelButton(), QStringLiteral("Cancel"));
    LanguageChanges changes;
    qApp->installEventFilter(&changes);

    const QString file = qttranslation::InstallQtTranslation();
    EXPECT_EQ(file, QLibraryInfo::location(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_zh_CN.qm"))
        << "is qttranslations5-l10n installed?";
    EXPECT_EQ(LookInLabel(), QStringLiteral("查找范围："));
    EXPECT_EQ(CancelButton(), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("文件名称(&N)："));
    EXPECT_EQ(changes.count, 1);

    // The toolkit's start and the program's main both call it.
    EXPECT_EQ(qttranslation::InstallQtTranslation(), file);
    EXPECT_EQ(changes.count, 1);
    qApp->removeEventFilter(&changes);

    qttranslation::UninstallQtTranslation();
    EXPECT_EQ(LookInLabel(), QStringLiteral("Look in:"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
