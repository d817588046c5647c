// The file chooser: Qt's file dialog as a widget in the dialog frame, its
// title on the frame's title bar, readable under the program's skin and the
// main window's black sheet, and its answers.
#include "TestSupport.h"

#include "brantel/CFileChooser.h"
#include "brantel/CPushButton.h"
#include "brantel/testing/TextContrast.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

// The main window's sheet: every widget black with white text.
const char kProgramWindowSheet[] = "QWidget { background-color: rgb(0, 0, 0); color: #FFFFFF; }";

// Runs `check` once the chooser is up, inside its modal loop.
void WhenShown(Brantel::CFileChooser &chooser, std::function<void()> check)
{
    auto *timer = new QTimer(&chooser);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, &chooser, [timer, &chooser, check] {
        if (!chooser.isVisible() || QApplication::activeModalWidget() != &chooser)
            return;
        timer->stop();
        check();
    });
    timer->start();
}

} // namespace

class FileChooserTests : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->setStyleSheet(QString::fromLatin1(kProgramWindowSheet));
        m_window->resize(1000, 700);
        m_window->show();
    }
    void cleanup() { m_window.reset(); }

    void TitleOnTheBarAndTheDialogAWidgetOfIt()
    {
        Brantel::CFileChooser chooser(m_window.get(), QStringLiteral("保存"));
        QCOMPARE(chooser.Title(), QStringLiteral("保存"));
        QCOMPARE(chooser.findChild<QLabel *>(QStringLiteral("m_pTitleLabel"))->text(), QStringLiteral("保存"));
        QCOMPARE(chooser.parentWidget(), m_window.get());
        QFileDialog *dialog = chooser.FileDialog();
        QVERIFY(!dialog->isWindow());
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        chooser.show();
        QVERIFY(dialog->isVisible());
        QVERIFY(chooser.isModal());
    }

    // Each text the user reads stands out from its ground, in the dialog as
    // painted under the skin and the program window's sheet.
    void EveryTextIsReadable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("look in") << "lookInLabel";
        QTest::newRow("file name label") << "fileNameLabel";
        QTest::newRow("file type label") << "fileTypeLabel";
        QTest::newRow("file name") << "fileNameEdit";
        QTest::newRow("file type") << "fileTypeCombo";
        QTest::newRow("list header") << "header";
        QTest::newRow("save") << "save";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("title") << "m_pTitleLabel";
    }
    void EveryTextIsReadable()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        Brantel::CFileChooser chooser(m_window.get(), QStringLiteral("保存"));
        QFileDialog *dialog = chooser.FileDialog();
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setNameFilter(QStringLiteral("mp4 Files(*.mp4)"));
        dialog->setDirectory(folder.path());
        dialog->selectFile(QStringLiteral("大门1.mp4"));
        chooser.show();
        QWidget *widget = nullptr;
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (name == QLatin1String("save"))
            widget = buttons->button(QDialogButtonBox::Save);
        else if (name == QLatin1String("cancel"))
            widget = buttons->button(QDialogButtonBox::Cancel);
        else if (name == QLatin1String("header"))
            widget = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))->header();
        else
            widget = chooser.findChild<QWidget *>(name);
        QVERIFY(widget);
        QVERIFY(widget->isVisible());
        const QImage shot = widget->grab().toImage();
        const double contrast = Brantel::testing::TextContrast(shot);
        if (contrast < 4.5)
            BrantelTest::SaveShot(shot, QStringLiteral("file_chooser_unreadable_") + name);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(name).arg(contrast)));
    }

    void AnswersThePathOrNothing()
    {
        QTemporaryDir folder;
        {
            Brantel::CFileChooser chooser(m_window.get(), QStringLiteral("保存"));
            chooser.FileDialog()->setAcceptMode(QFileDialog::AcceptSave);
            chooser.FileDialog()->setDirectory(folder.path());
            WhenShown(chooser, [&chooser] {
                chooser.FileDialog()
                    ->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                    ->setText(QStringLiteral("clip.mp4"));
                chooser.FileDialog()->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
            });
            QCOMPARE(chooser.Choose(), QStringList{folder.filePath(QStringLiteral("clip.mp4"))});
        }
        {
            Brantel::CFileChooser chooser(m_window.get(), QStringLiteral("选择路径"));
            chooser.FileDialog()->setFileMode(QFileDialog::Directory);
            chooser.FileDialog()->setDirectory(folder.path());
            WhenShown(chooser, [&chooser] { chooser.GetCloseBtn()->click(); });
            QCOMPARE(chooser.Choose(), QStringList());
        }
    }

    void Screenshot()
    {
        QTemporaryDir folder;
        QDir(folder.path()).mkpath(QStringLiteral("Record"));
        Brantel::CFileChooser chooser(m_window.get(), QStringLiteral("保存"));
        chooser.FileDialog()->setAcceptMode(QFileDialog::AcceptSave);
        chooser.FileDialog()->setNameFilter(QStringLiteral("mp4 Files(*.mp4)"));
        chooser.FileDialog()->setDirectory(folder.path());
        chooser.FileDialog()->selectFile(QStringLiteral("大门1.mp4"));
        chooser.show();
        QVERIFY(BrantelTest::SaveShot(&chooser, QStringLiteral("file_chooser")));
    }

private:
    std::unique_ptr<QWidget> m_window;
};

static BrantelTest::Register<FileChooserTests> registerFileChooserTests;
#include "file_chooser_tests.moc"
