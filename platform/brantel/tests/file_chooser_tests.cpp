// The file chooser: Qt's file dialog as a widget in the dialog frame, its
// title on the frame's title bar, readable under the program's skin and the
// main window's black sheet, its list's texts whole and written as the
// program writes sizes and times, and its answers.
#include "TestSupport.h"

#include "brantel/CFileChooser.h"
#include "brantel/CPushButton.h"
#include "brantel/testing/TextContrast.h"
#include "qttranslation/QtTranslation.h"
#include "suite/testing/ThreadObeysFileModes.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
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

// The time every file of a listed folder was last written.
const QDateTime kWritten(QDate(2026, 12, 16), QTime(11, 3, 12));

// A file of `bytes` bytes in `folder`, written at kWritten.
bool MakeFile(const QString &folder, const QString &name, qint64 bytes)
{
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(static_cast<int>(bytes), 'x')) == bytes &&
           file.flush() && file.setFileTime(kWritten, QFileDevice::FileModificationTime);
}

enum class Choice { SaveFile, Folder };

// Set up as the programs set it up: a save dialog for a clip, or a folder
// chooser in the detail view.
void SetUpFor(Brantel::CFileChooser &chooser, Choice choice, const QString &folder)
{
    QFileDialog *dialog = chooser.FileDialog();
    if (choice == Choice::SaveFile) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setNameFilter(QStringLiteral("mp4 Files(*.mp4)"));
        dialog->selectFile(QStringLiteral("大门1.mp4"));
    } else {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        dialog->setViewMode(QFileDialog::Detail);
    }
    dialog->setDirectory(folder);
}

QTreeView *FileList(Brantel::CFileChooser &chooser)
{
    return chooser.FileDialog()->findChild<QTreeView *>(QStringLiteral("treeView"));
}

// The line of a folder it cannot read, when one shows.
QLabel *UnreadableLine(Brantel::CFileChooser &chooser)
{
    for (QLabel *line : chooser.findChildren<QLabel *>(QStringLiteral("m_pUnreadableLine"))) {
        if (line->isVisible())
            return line;
    }
    return nullptr;
}

// The text the list shows in `column` for the entry `name`, empty while the
// folder is still being read.
QString ListText(Brantel::CFileChooser &chooser, const QString &name, int column)
{
    QTreeView *list = FileList(chooser);
    const QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        if (model->index(row, 0, list->rootIndex()).data().toString() == name)
            return model->index(row, column, list->rootIndex()).data().toString();
    }
    return QString();
}

// Every text of the file list's shown columns, and of the places beside it,
// that is wider than the room it has, as "<where>: needs N, has M"; and the
// columns' end when it lies beyond the list's right edge.
QStringList CutTexts(Brantel::CFileChooser &chooser)
{
    QStringList cut;
    auto note = [&cut](const QString &where, int needs, int has) {
        if (needs > has)
            cut << QStringLiteral("%1: needs %2, has %3").arg(where).arg(needs).arg(has);
    };
    QTreeView *list = FileList(chooser);
    QHeaderView *header = list->header();
    const QAbstractItemModel *model = list->model();
    int end = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int has = header->sectionSize(column);
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        note(QStringLiteral("header \"%1\"").arg(title), header->sectionSizeHint(column), has);
        for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
            const QModelIndex cell = model->index(row, column, list->rootIndex());
            note(QStringLiteral("\"%1\" of %2").arg(cell.data().toString(), title),
                 list->sizeHintForIndex(cell).width(), has);
        }
        end = std::max(end, header->sectionViewportPosition(column) + has);
    }
    note(QStringLiteral("the columns' end"), end, list->viewport()->width());
    auto *places = chooser.FileDialog()->findChild<QListView *>(QStringLiteral("sidebar"));
    for (int row = 0; row < places->model()->rowCount(places->rootIndex()); ++row) {
        const QModelIndex place = places->model()->index(row, 0, places->rootIndex());
        note(QStringLiteral("place \"%1\"").arg(place.data().toString()), places->sizeHintForIndex(place).width(),
             places->viewport()->width());
    }
    return cut;
}

// For one test: Qt's texts in Chinese, as the programs start, and the
// desktop's font (an X desktop gives 9 points; the offscreen platform's 12
// hide what the smaller font cuts).
class DesktopLike {
public:
    DesktopLike(bool chinese, int points) : m_font(QApplication::font())
    {
        if (chinese)
            qttranslation::InstallQtTranslation();
        QFont font = m_font;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~DesktopLike()
    {
        QApplication::setFont(m_font);
        qttranslation::UninstallQtTranslation();
    }
    DesktopLike(const DesktopLike &) = delete;
    DesktopLike &operator=(const DesktopLike &) = delete;

private:
    const QFont m_font;
};

} // namespace

Q_DECLARE_METATYPE(Choice)

class FileChooserTests : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Qt's file dialog restores its list's columns from the user's Qt
        // settings, which the dialogs of the tests before saved there.
        QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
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

    // No text of the list is cut: each shown column is as wide as its header
    // and its cells, the columns fit in the list, and each place beside it
    // shows whole; in a save dialog and a folder chooser, with Qt's texts in
    // Chinese as the programs show them and in Qt's own English, under the
    // desktop's font and a larger one.
    void EveryListTextShowsWhole_data()
    {
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<int>("points");
        QTest::newRow("save, Chinese") << Choice::SaveFile << true << 9;
        QTest::newRow("folder, Chinese") << Choice::Folder << true << 9;
        QTest::newRow("save, Qt's English") << Choice::SaveFile << false << 9;
        QTest::newRow("folder, Qt's English") << Choice::Folder << false << 9;
        QTest::newRow("save, Chinese, large font") << Choice::SaveFile << true << 12;
        QTest::newRow("folder, Chinese, large font") << Choice::Folder << true << 12;
    }
    void EveryListTextShowsWhole()
    {
        QFETCH(Choice, choice);
        QFETCH(bool, chinese);
        QFETCH(int, points);
        const DesktopLike desktop(chinese, points);
        QTemporaryDir folder;
        QVERIFY(MakeFile(folder.path(), QStringLiteral("大门1_20261216110312.mp4"), 2500000));
        QVERIFY(MakeFile(folder.path(), QStringLiteral("收银台.mp4"), 100));
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("录像 2026-12-16")));
        // A place with a long name, as a user's home folder may have.
        const QString place = QDir(folder.path()).filePath(QStringLiteral("surveillance-operator"));
        QVERIFY(QDir().mkpath(place));
        Brantel::CFileChooser chooser(m_window.get(), QStringLiteral("保存"));
        SetUpFor(chooser, choice, folder.path());
        chooser.FileDialog()->setSidebarUrls(chooser.FileDialog()->sidebarUrls() << QUrl::fromLocalFile(place));
        chooser.show();
        QTRY_VERIFY(!ListText(chooser, QStringLiteral("录像 2026-12-16"), 3).isEmpty());
        QTRY_VERIFY2(CutTexts(chooser).isEmpty(), qPrintable(CutTexts(chooser).join(QStringLiteral("; "))));
    }

    // The list writes sizes in the program's language and times as the
    // program writes them everywhere, whatever the desktop's locale.
    void SizesAndTimesReadAsTheProgramWritesThem_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("size");
        QTest::newRow("bytes") << qint64(100) << QStringLiteral("100 字节");
        QTest::newRow("kibibytes") << qint64(1536) << QStringLiteral("1.50 KiB");
        QTest::newRow("mebibytes") << qint64(2500000) << QStringLiteral("2.38 MiB");
    }
    void SizesAndTimesReadAsTheProgramWritesThem()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, size);
        const QString clip = QStringLiteral("大门1.mp4");
        QTemporaryDir folder;
        QVERIFY(MakeFile(folder.path(), clip, bytes));
        Brantel::CFileChooser chooser(m_window.get(), QStringLiteral("保存"));
        SetUpFor(chooser, Choice::SaveFile, folder.path());
        chooser.show();
        QTRY_VERIFY(!ListText(chooser, clip, 3).isEmpty());
        QTRY_COMPARE(ListText(chooser, clip, 1), size);
        QCOMPARE(ListText(chooser, clip, 3), QStringLiteral("2026-12-16 11:03:12"));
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

    // A folder it cannot read (mode 000; root's rights off for this thread)
    // says so where its list would stand empty, in a save dialog and a folder
    // chooser; an empty folder it can read shows no such line, and entering
    // one from the other follows.
    void AFolderItCannotReadSaysSo_data()
    {
        QTest::addColumn<Choice>("choice");
        QTest::newRow("save") << Choice::SaveFile;
        QTest::newRow("folder") << Choice::Folder;
    }
    void AFolderItCannotReadSaysSo()
    {
        QFETCH(Choice, choice);
        QTemporaryDir folder;
        const QString closed = folder.filePath(QStringLiteral("closed"));
        const QString empty = folder.filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(closed) && QDir().mkpath(empty));
        const suite::ClosedFolder closedFolder(closed.toStdString());
        QVERIFY(closedFolder.Made());
        const suite::ThreadObeysFileModes modes;
        QVERIFY(modes.Active());
        Brantel::CFileChooser chooser(m_window.get(), QStringLiteral("保存"));
        SetUpFor(chooser, choice, closed);
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QLabel *line = UnreadableLine(chooser);
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("无法读取此文件夹，请选择其他文件夹"));
        QTRY_VERIFY(line->isVisible());
        QCOMPARE(line->geometry(), line->parentWidget()->rect());
        const QImage shown = chooser.grab().toImage().copy(QRect(line->mapTo(&chooser, QPoint(0, 0)), line->size()));
        const double contrast = Brantel::testing::TextContrast(shown);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        if (choice == Choice::SaveFile)
            QVERIFY(BrantelTest::SaveShot(&chooser, QStringLiteral("file_chooser_unreadable")));

        chooser.FileDialog()->setDirectory(empty);
        QTRY_VERIFY(!UnreadableLine(chooser));
        chooser.FileDialog()->setDirectory(closed);
        QTRY_VERIFY(UnreadableLine(chooser));
    }

    // The picture the documentation shows: the dialog whole, its title on
    // its bar, the proposed name in its field and the folder's entry in the
    // list, every text of it readable.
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
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QTRY_VERIFY(!ListText(chooser, QStringLiteral("Record"), 0).isEmpty());
        QTRY_VERIFY2(CutTexts(chooser).isEmpty(), qPrintable(CutTexts(chooser).join(QStringLiteral("; "))));
        QVERIFY(!UnreadableLine(chooser));
        const QImage shot = chooser.grab().toImage();
        QCOMPARE(shot.size(), chooser.size() * shot.devicePixelRatio());
        QVERIFY(BrantelTest::SaveShot(shot, QStringLiteral("file_chooser")));
        // What the picture shows, part by part where it stands in it.
        auto part = [&chooser, &shot](QWidget *widget) {
            const QRect box(widget->mapTo(&chooser, QPoint(0, 0)), widget->size());
            return shot.copy(box);
        };
        auto *title = chooser.findChild<QLabel *>(QStringLiteral("m_pTitleLabel"));
        auto *name = chooser.FileDialog()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QCOMPARE(title->text(), QStringLiteral("保存"));
        QCOMPARE(name->text(), QStringLiteral("大门1.mp4"));
        const struct {
            const char *what;
            QWidget *widget;
        } parts[] = {
            {"title", title},
            {"file name", name},
            {"file list", FileList(chooser)->viewport()},
            {"buttons", chooser.FileDialog()->findChild<QDialogButtonBox *>()},
        };
        for (const auto &p : parts) {
            const QImage seen = part(p.widget);
            const double contrast = Brantel::testing::TextContrast(seen);
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(p.what).arg(contrast)));
        }
        // The list shows the folder's one entry: one row of text on its
        // ground, not an empty list.
        QTreeView *list = FileList(chooser);
        const QRect row = list->visualRect(list->model()->index(0, 0, list->rootIndex()));
        QVERIFY(!row.isEmpty());
        const QImage firstRow = part(list->viewport()).copy(row);
        QVERIFY2(Brantel::testing::TextContrast(firstRow) >= 4.5, "the entry's name is readable");
    }

private:
    std::unique_ptr<QWidget> m_window;
};

static BrantelTest::Register<FileChooserTests> registerFileChooserTests;
#include "file_chooser_tests.moc"
