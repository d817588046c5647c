// The settings dialog of the main window, in process and offscreen: opened
// from either tool bar, sized with and without the alarm section, the
// alarm-type boxes, the folders, the sound and what OK writes to the
// settings file.
#include "CMainWindow.h"

#include "CFolderChooser.h"
#include "CMainToolBar.h"
#include "CocoaNativeEventFilter.h"
#include "CMultiPlayWndManger.h"
#include "CPublicConfig.h"
#include "ConfigPath.h"
#include "CplaybackToolBar.h"
#include "PreviewManager.h"
#include "brantel/CDialogWithBottom.h"
#include "brantel/BrantelResource.h"
#include "brantel/CPushButton.h"
#include "brantel/testing/ChooserInspection.h"
#include "garrow/GarrowTestHooks.h"
#include "suite/testing/ThreadObeysFileModes.h"
#include "qttranslation/QtTranslation.h"
#include "stInitParam.h"
#include "suite/testing/SpinUntil.h"
#include "ui_ConfigPath.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Given to the settings page in place of the real folder dialog. It records the folder each call
// starts at and returns `answer`; an empty answer acts as a cancelled choice, which leaves the
// field as it was.
class AnswerChooser : public CFolderChooser {
public:
    QString answer;
    QStringList starts;
    QString ChooseFolder(QWidget *, const QString &title, const QString &start) override
    {
        // Every folder choice the page asks for must carry this title.
        EXPECT_EQ(title, QStringLiteral("选择路径"));
        starts << start;
        return answer;
    }
};
} // namespace

// Unlike the common main-window fixture, this one keeps only the settings file. It holds no clock
// and taps no events; usage picks are caught through the page's pick sink.
class CMainWindowConfigTest : public ::testing::Test {
protected:
    static CPublicConfig *Config() { return CPublicConfig::GetInstance(); }
    void SetUp() override
    {
        // Pending writes go to the file first, so the copy kept here holds them and the copy put
        // back in TearDown matches what the program last wrote.
        Config()->FlushPendingWrites();
        QFile ini(Config()->GetConfigFilePath());
        m_hadIni = ini.exists();
        m_savedIni = ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
        ini.close();
        // Sound off at the start, so a test can see the engine's default sound switch from false
        // to true after OK.
        Config()->WriteValue("Ability", "openSound", "0");
        ASSERT_TRUE(m_folders.isValid());
        // Both folders lie inside the temporary directory, so OK never writes to a real location.
        // The chooser test expects the recording dialog to open at the "record" folder set here.
        Config()->SetSnapPath(m_folders.filePath("snap"));
        Config()->SetRecordPath(m_folders.filePath("record"));
        // Empties the five alarm-type slots chk0 to chk4, so no tick left from an earlier run is
        // shown when the dialog opens.
        for (int i = 0; i < 5; ++i)
            Config()->WriteValue("Alarmtype", QStringLiteral("chk%1").arg(i), "");
        Config()->SetInitParam(stInitParam());
        m_window = std::make_unique<CMainWindow>();
        m_window->InitMainWindow();
        QCoreApplication::processEvents();
    }
    // The window goes first so its last writes reach the file before the flush. Then the kept copy
    // is put back, or the file is removed if there was none before.
    void TearDown() override
    {
        m_window.reset();
        Config()->FlushPendingWrites();
        QFile ini(Config()->GetConfigFilePath());
        if (!m_hadIni)
            ini.remove();
        else if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write(m_savedIni);
    }
    CMainWindow &W() { return *m_window; }
    // These accessors reach the window's own members, which the test reads and sets directly.
    Brantel::CDialogWithBottom *&ConfigDlg() { return m_window->m_pConfigDlg; }
    ConfigPath *&ConfigPage() { return m_window->m_pConfigPath; }
    bool &ConfigShown() { return m_window->m_bConfigDlgShow; }
    bool &AlarmOverlay() { return m_window->m_bPlayBackAlarmOverlying; }
    std::vector<stAlarmTypeInfo> &AlarmTypes() { return m_window->m_vecAlarmTypes; }
    void OpenAgain() { m_window->OnConfigPath(); }
    QWidget *RangeDlg() { return m_window->m_pDateRangeDlg; }
    void Ok() { m_window->SlotConfigOk(); }
    Brantel::CDialogWithBottom *Dialog() { return ConfigDlg(); }
    ConfigPath *Page() { return ConfigPage(); }
    Ui::ConfigPath *Form() { return Page()->Form(); }
    // Opens the dialog with the full alarm layout when alarmOverlay is true, and the compact one
    // otherwise. Types get ids from 101 upward, so Open(true, 3) lists 101, 102 and 103. The
    // page's pick sink and folder chooser are replaced after each open, because OnConfigPath may
    // hand back a page built anew.
    void Open(bool alarmOverlay, int types = 0)
    {
        AlarmOverlay() = alarmOverlay;
        AlarmTypes().clear();
        for (int i = 1; i <= types; ++i)
            AlarmTypes().push_back({QString::number(100 + i), QStringLiteral("报警%1").arg(i)});
        OpenAgain();
        ASSERT_TRUE(Page());
        Page()->SetPickSink([this](int id) { m_picks.push_back(id); });
        Page()->SetFolderChooser(&m_chooser);
        QCoreApplication::processEvents();
    }
    // A box's object name is its type id, so Box(12) is the box of type 112.
    QCheckBox *Box(int n) { return Page()->findChild<QCheckBox *>(QString::number(100 + n)); }
    QString Slot(int i) { return Config()->ReadValue("Alarmtype", QStringLiteral("chk%1").arg(i)); }

    std::unique_ptr<CMainWindow> m_window;
    QTemporaryDir m_folders;
    AnswerChooser m_chooser;
    std::vector<int> m_picks;
    QByteArray m_savedIni;
    bool m_hadIni = false;
};

// Both tool bars' signals must show one dialog object. The playback bar only exists after
// CreatePlaybackToolBar. Cancel hides the dialog and clears the shown flag.
TEST_F(CMainWindowConfigTest, EitherBarOpensTheOneDialog)
{
    ASSERT_TRUE(W().MainToolBar());
    emit W().MainToolBar()->sigShowConfigPathDlg();
    ASSERT_TRUE(Dialog());
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_TRUE(ConfigShown());
    EXPECT_EQ(Dialog()->Title(), QStringLiteral("设置"));
    EXPECT_EQ(Dialog()->GetConfirmBtn()->text(), QStringLiteral("确认"));
    EXPECT_EQ(Dialog()->GetCancelBtn()->text(), QStringLiteral("取消"));
    EXPECT_FALSE(Dialog()->isModal());
    Brantel::CDialogWithBottom *first = Dialog();

    Dialog()->GetCancelBtn()->click();
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_FALSE(ConfigShown());

    W().CreatePlaybackToolBar();
    ASSERT_TRUE(W().PlaybackToolBar());
    emit W().PlaybackToolBar()->sigShowConfigPathDlg();
    EXPECT_EQ(Dialog(), first) << "made once and reused";
    EXPECT_TRUE(Dialog()->isVisible());
}

// With no alarm section the dialog is 680 by 412. OK writes "0" into all five slots, overwriting
// the "7" stored before the open.
TEST_F(CMainWindowConfigTest, WithoutAlarmOverlayTheCompactDialogWritesEmptySlots)
{
    Config()->WriteValue("Alarmtype", "chk0", "7");
    Open(false);
    EXPECT_EQ(Dialog()->size(), QSize(680, 412));
    EXPECT_EQ(Page()->size(), QSize(680, 412));
    for (QWidget *label : {Form()->lbAlarmType, Form()->lbTips, Form()->lbChkTips, Form()->lbGernal})
        EXPECT_TRUE(label->isHidden()) << label->objectName().toStdString();
    // The field starts empty and shows the stored root only as a placeholder. It is disabled, so
    // only the chooser button changes it.
    EXPECT_EQ(Form()->lineEditPic->placeholderText(), Config()->GetSnapRootPath());
    EXPECT_TRUE(Form()->lineEditPic->text().isEmpty());
    EXPECT_FALSE(Form()->lineEditPic->isEnabled());

    Ok();
    EXPECT_FALSE(Dialog()->isVisible());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Slot(i), QStringLiteral("0")) << i;
}

// Twelve types give the full 900 by 630 dialog. Title and button bar take 95 px, which leaves 535
// for the page.
TEST_F(CMainWindowConfigTest, FiveTickedTypesDisableTheOthers)
{
    Open(true, 12);
    EXPECT_EQ(Dialog()->size(), QSize(900, 630));
    // The page takes what title and button bar leave.
    EXPECT_EQ(Page()->size(), QSize(900, 535));
    ASSERT_EQ(Page()->AlarmBoxes().size(), 12);
    for (QWidget *label : {Form()->lbAlarmType, Form()->lbTips, Form()->lbChkTips, Form()->lbGernal})
        EXPECT_FALSE(label->isHidden());

    // The twelfth box: row 2, column 1.
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    // Box 12 is the twelfth item, index 11. Row 2, column 1 means 11 = 2 × 5 + 1, so the grid
    // holds five boxes per row.
    Page()->AlarmGrid()->getItemPosition(Page()->AlarmGrid()->indexOf(Box(12)), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(Box(12)->text(), QStringLiteral("报警12"));

    // Five ticks reach the limit shown as 5/5. Every box not ticked turns disabled and takes the
    // disabled icon, while the ticked ones stay enabled so they can be unticked.
    for (int n = 1; n <= 5; ++n)
        Box(n)->setChecked(true);
    EXPECT_EQ(Form()->lbChkTips->text(), QStringLiteral("请选择常用的报警类型（5/5）"));
    for (int n = 6; n <= 12; ++n) {
        EXPECT_FALSE(Box(n)->isEnabled()) << n;
        EXPECT_TRUE(Box(n)->styleSheet().contains("checkbox_dis.svg")) << n;
    }
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(Box(n)->isEnabled());

    // Unticking box 3 frees a place, so every box from 3 to 12 is enabled again and loses the
    // disabled icon.
    Box(3)->setChecked(false);
    EXPECT_EQ(Form()->lbChkTips->text(), QStringLiteral("请选择常用的报警类型（4/5）"));
    for (int n = 3; n <= 12; ++n) {
        EXPECT_TRUE(Box(n)->isEnabled()) << n;
        EXPECT_FALSE(Box(n)->styleSheet().contains("checkbox_dis.svg")) << n;
    }

    // The ticked ids are stored in order into the first slots, and the slots left over hold "0".
    // Boxes 1, 2, 4 and 5 give 101, 102, 104 and 105 in chk0 to chk3, with "0" in chk4.
    Ok();
    EXPECT_EQ(Slot(0), QStringLiteral("101"));
    EXPECT_EQ(Slot(3), QStringLiteral("105"));
    EXPECT_EQ(Slot(4), QStringLiteral("0"));
}

// The stored 103 ticks box 3 on open, with the counter at 1/5. Reopening reloads the ticks from
// the stored slots and drops the changes made in between.
TEST_F(CMainWindowConfigTest, ReopeningDiscardsUnsavedTicks)
{
    Config()->WriteValue("Alarmtype", "chk0", "103");
    Open(true, 6);
    EXPECT_TRUE(Box(3)->isChecked());
    EXPECT_EQ(Form()->lbChkTips->text(), QStringLiteral("请选择常用的报警类型（1/5）"));
    Box(4)->setChecked(true);
    Box(3)->setChecked(false);
    OpenAgain();
    EXPECT_TRUE(Box(3)->isChecked());
    EXPECT_FALSE(Box(4)->isChecked());
    EXPECT_EQ(Page()->AlarmBoxes().size(), 6) << "boxes are reused";

    // A type the page no longer lists is not shown and not kept.
    AlarmTypes().erase(AlarmTypes().begin() + 2);
    OpenAgain();
    EXPECT_FALSE(Box(3)->isVisible());
    Ok();
    EXPECT_EQ(Slot(0), QStringLiteral("0"));
}

// The chooser starts at the stored folder, then at the folder last chosen. Closing the dialog puts
// the stored folder back in the field, and the settings keep their value.
TEST_F(CMainWindowConfigTest, CancelPutsTheStoredFolderBack)
{
    Open(false);
    const QString stored = Config()->GetSnapRootPath();
    m_chooser.answer = m_folders.filePath("chosen");
    Form()->pBtnPic->click();
    EXPECT_EQ(m_chooser.starts.value(0), stored) << "starts at the stored folder";
    EXPECT_EQ(Form()->lineEditPic->text(), m_chooser.answer);
    m_chooser.answer.clear();
    Form()->pBtnPic->click();
    EXPECT_EQ(m_chooser.starts.value(1), m_folders.filePath("chosen"));
    EXPECT_EQ(Form()->lineEditPic->text(), m_folders.filePath("chosen")) << "a cancelled choice changes nothing";

    Dialog()->GetCloseBtn()->click();
    EXPECT_EQ(Form()->lineEditPic->text(), stored);
    EXPECT_EQ(Config()->GetSnapRootPath(), stored);
    EXPECT_FALSE(Dialog()->isVisible());
}

// An OK with nothing changed sends no usage id. Changing both folders, the sound, the format and a
// tick sends exactly these four ids in this order. It stores both folders, makes the chosen
// snapshot folder, and writes 102 into chk0.
TEST_F(CMainWindowConfigTest, OkWritesFoldersFormatAndSoundWithEventsForRealChangesOnly)
{
    Open(true, 3);
    // Untouched: nothing changes, no usage event.
    Ok();
    EXPECT_TRUE(m_picks.empty());

    Open(true, 3);
    m_chooser.answer = m_folders.filePath("pics");
    Form()->pBtnPic->click();
    m_chooser.answer = m_folders.filePath("videos");
    Form()->pBtnVedio->click();
    Form()->rBtnOpen->setChecked(true);
    Form()->rBtnVELFormat->setChecked(true);
    Box(2)->setChecked(true);
    Ok();
    EXPECT_EQ(m_picks, (std::vector<int>{91, 92, 93, 94}));
    EXPECT_EQ(Config()->GetSnapRootPath(), m_folders.filePath("pics"));
    EXPECT_EQ(Config()->GetRecordRootPath(), m_folders.filePath("videos"));
    EXPECT_TRUE(QDir(m_folders.filePath("pics")).exists());
    EXPECT_TRUE(Config()->IsOpenSound());
    EXPECT_FALSE(Config()->IsStandardMp4());
    EXPECT_EQ(Slot(0), QStringLiteral("102"));

    // Reopened, the radio buttons follow the settings.
    m_picks.clear();
    // The radio buttons are read back from the settings, so an OK right after the reopen changes
    // nothing and sends no id.
    Open(true, 3);
    EXPECT_TRUE(Form()->rBtnOpen->isChecked());
    EXPECT_TRUE(Form()->rBtnVELFormat->isChecked());
    Ok();
    EXPECT_TRUE(m_picks.empty());
}

// Auto-exclusive radio buttons cannot be unchecked one by one, so exclusivity is switched off
// first. With neither button checked, OK saves the sound as off and sends a single id.
TEST_F(CMainWindowConfigTest, NeitherSoundButtonSavesSoundOff)
{
    Config()->WriteValue("Ability", "openSound", "1");
    Open(false);
    EXPECT_TRUE(Form()->rBtnOpen->isChecked());
    for (QRadioButton *b : {Form()->rBtnOpen, Form()->rBtnClose}) {
        b->setAutoExclusive(false);
        b->setChecked(false);
    }
    Ok();
    EXPECT_FALSE(Config()->IsOpenSound());
    EXPECT_EQ(m_picks, (std::vector<int>{93}));
}

// SetUp stored the sound as off, so the engine's default starts false and follows the setting once
// OK saves it.
TEST_F(CMainWindowConfigTest, SavedSoundReachesTheEngineFrontEnd)
{
    ASSERT_TRUE(W().PreviewMgr());
    EXPECT_FALSE(W().PreviewMgr()->IsDefaultSoundOn());
    Open(false);
    Form()->rBtnOpen->setChecked(true);
    Ok();
    EXPECT_TRUE(W().PreviewMgr()->IsDefaultSoundOn()) << "windows opened later follow the sound setting";
}

// Scrolled to the end, the page shows its last alarm-type row whole above
// the button bar, however many rows the types take.
TEST_F(CMainWindowConfigTest, EveryAlarmTypeRowScrollsIntoView)
{
    // With five boxes to a row, 5, 12 and 23 types take 1, 3 and 5 rows. The last five boxes
    // always include the whole last row.
    for (int types : {5, 12, 23}) {
        SCOPED_TRACE(types);
        Open(true, types);
        Dialog()->show();
        QScrollBar *scroll = Form()->scrollArea->verticalScrollBar();
        // Each layout pass of the new rows posts the next one up to the
        // scroll range.
        for (int pass = 0; pass < 5; ++pass) {
            QCoreApplication::processEvents();
            scroll->setValue(scroll->maximum());
        }
        QWidget *viewport = Form()->scrollArea->viewport();
        for (int n = 1; n <= types; ++n) {
            QCheckBox *box = Box(n);
            ASSERT_TRUE(box);
            ASSERT_TRUE(box->isVisible());
            // The box's rectangle in viewport coordinates. It must lie inside the viewport's
            // rectangle to count as seen whole.
            const QRect onViewport(box->mapTo(viewport, QPoint(0, 0)), box->size());
            if (n > types - 5) {
                EXPECT_TRUE(viewport->rect().contains(onViewport)) << box->text().toStdString();
            }
            // Checks that no box is squeezed below the height it asks for.
            EXPECT_GE(box->height(), box->sizeHint().height()) << box->text().toStdString();
        }
        // OK closes the dialog before the next count reopens it.
        Ok();
    }
}

// The dialog as the user sees it, with and without the alarm section
// (written beside the test as screenshots/, for the documentation).
// The folder chooser the user gets, under the program's skin and with Qt's
// translation as the program's start sets them: modal over the settings
// dialog, its title on its own bar, Qt's texts in Chinese, every text
// readable, at the stored folder; closing it keeps the folder.
TEST_F(CMainWindowConfigTest, TheRealFolderChooserIsTitledChineseAndReadable)
{
    // The application's sheet is kept to be put back. The dark skin comes from the resource file
    // under SUITE_BIN_DIR, as the program's start loads it.
    const QString appSheet = qApp->styleSheet();
    QString skin;
    Brantel::InitResource(qEnvironmentVariable("SUITE_BIN_DIR") + QStringLiteral("/rcc/guiresourceDark.rcc"), skin,
                          false);
    qApp->setStyleSheet(skin);
    qttranslation::InstallQtTranslation();
    Open(false);
    // No chooser is set, so the page opens the real folder dialog.
    Page()->SetFolderChooser(nullptr);

    // The callback clicks the recordings button. The named parts are the ones whose texts and
    // contrast are read.
    const Brantel::testing::ChooserSeen seen = Brantel::testing::InspectChooser(
        [this] { Form()->pBtnVedio->click(); }, {"lookInLabel", "fileNameLabel", "fileNameEdit", "buttonBox"});
    // Skin and translation are put back before any assertion, so a failed ASSERT cannot leave them
    // set for later tests.
    qApp->setStyleSheet(appSheet);
    qttranslation::UninstallQtTranslation();

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.over, Dialog()) << "over the settings dialog";
    EXPECT_EQ(seen.title, QStringLiteral("选择路径"));
    EXPECT_EQ(seen.lookIn, QStringLiteral("查找范围："));
    // The recordings field is empty, so the dialog opens at the recording folder SetUp stored.
    EXPECT_EQ(QDir(seen.folder), QDir(m_folders.filePath("record")));
    // One contrast entry for each of the four named parts, and each must reach a ratio of at least
    // 4.5.
    ASSERT_EQ(seen.contrasts.size(), 4u);
    for (const auto &part : seen.contrasts)
        EXPECT_GE(part.second, 4.5) << part.first.toStdString();
    EXPECT_TRUE(Form()->lineEditVedio->text().isEmpty()) << "closed: the folder stays";
}

// The chooser opens at the folder asked for, or for one not made yet at the
// nearest folder above it, and can choose where it opens.
TEST_F(CMainWindowConfigTest, TheFolderChooserOpensWhereItCanChoose)
{
    ASSERT_TRUE(QDir().mkpath(m_folders.filePath("made")));
    const struct {
        const char *what;
        QString asked, opens;
    } cases[] = {
        {"a folder that exists", m_folders.filePath("made"), m_folders.filePath("made")},
        {"a folder not made yet", m_folders.filePath("made/not/yet"), m_folders.filePath("made")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        bool canChoose = false;
        CFolderChooser chooser;
        QString chosen;
        const Brantel::testing::ChooserSeen seen = Brantel::testing::InspectChooser(
            [&] { chosen = chooser.ChooseFolder(nullptr, QStringLiteral("选择路径"), c.asked); }, {},
            [&canChoose](QDialog &frame, QFileDialog &files) {
                QPushButton *choose = files.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open);
                canChoose = choose && choose->isEnabled();
                if (canChoose)
                    choose->click();
                else
                    frame.reject();
            });
        const QString opened = seen.folder;
        const auto path = [](const QString &folder) { return QDir(folder).absolutePath().toStdString(); };
        EXPECT_EQ(path(opened), path(c.opens));
        EXPECT_TRUE(canChoose);
        EXPECT_EQ(path(chosen), path(c.opens));
        // Only the part that exists is opened. Asking for a deeper path creates no folders.
        EXPECT_FALSE(QDir(m_folders.filePath("made/not")).exists()) << "nothing made by looking";
    }
}

// A recording or snapshot folder that cannot be written, and one whose name
// has a line break (the settings file keeps a value on one line), is refused
// with a tip: the field keeps what it showed and OK stores nothing of it. A
// folder not made yet in one that can be written is taken.
TEST_F(CMainWindowConfigTest, AFolderThatCannotBeKeptIsRefusedWithATip)
{
    // The folder is given mode 000 through ClosedFolder, so it exists but cannot be written.
    const QString closed = m_folders.filePath("closed");
    ASSERT_TRUE(QDir().mkpath(closed));
    const suite::ClosedFolder closedFolder(closed.toStdString());
    ASSERT_TRUE(closedFolder.Made());
    // A regular file named "plain", so "plain/record" can never be made as a folder.
    QFile plain(m_folders.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString broken = m_folders.filePath(QStringLiteral("录像\n2026"));
    ASSERT_TRUE(QDir().mkpath(broken));
    const QString unwritable = QStringLiteral("该文件夹无法写入，请重新选择");
    const struct {
        const char *what;
        QString folder;
        QString tip; // empty: taken
    } cases[] = {
        {"a folder of mode 000", closed, unwritable},
        {"a name under a regular file", m_folders.filePath("plain/record"), unwritable},
        {"a name with a line break", broken, QStringLiteral("文件夹名称不能包含换行，请重新选择")},
        {"a folder not made yet", m_folders.filePath("new/record"), QString()},
    };
    for (const auto &c : cases) {
        // Each case runs for the snapshot field and for the recordings field.
        for (const bool pictures : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (pictures ? ", snapshots" : ", recordings"));
            Open(false);
            const QString storedPics = Config()->GetSnapRootPath();
            const QString storedVideos = Config()->GetRecordRootPath();
            QLineEdit *field = pictures ? Form()->lineEditPic : Form()->lineEditVedio;
            const QString shown = field->text();
            // Cleared so that only tips from this click are counted.
            garrow_test::ClearTipHistory();
            m_chooser.answer = c.folder;
            {
                // Held only around the click, so the mode-000 folder is refused only while the
                // page checks it.
                const suite::ThreadObeysFileModes modes;
                ASSERT_TRUE(modes.Active());
                (pictures ? Form()->pBtnPic : Form()->pBtnVedio)->click();
            }
            const auto tips = garrow_test::TipHistory();
            // An empty tip marks a folder that is taken. Otherwise exactly one failure-kind tip
            // (kind 2) is shown, the field keeps its text, and OK stores neither folder.
            if (c.tip.isEmpty()) {
                EXPECT_TRUE(tips.empty());
                EXPECT_EQ(field->text(), c.folder);
            } else {
                ASSERT_EQ(tips.size(), 1u);
                EXPECT_EQ(tips[0].text, c.tip);
                EXPECT_EQ(tips[0].kind, 2) << "the failure look";
                EXPECT_EQ(field->text(), shown);
                Ok();
                EXPECT_EQ(Config()->GetSnapRootPath(), storedPics);
                EXPECT_EQ(Config()->GetRecordRootPath(), storedVideos);
            }
            // The tip expires and the dialog closes before the next pass opens it again.
            garrow_test::ExpireVisibleTips();
            Dialog()->GetCloseBtn()->click();
        }
    }
}

// The refusal tip stands clear of the field it is about (its title, its
// text and its button), of the other field and of the dialog's buttons, in
// both layouts, with the dialog over the program's window as it opens; the
// compact one is photographed with its tip.
TEST_F(CMainWindowConfigTest, ARefusalTipLeavesItsFieldInView)
{
    const QString broken = m_folders.filePath(QStringLiteral("录像\n2026"));
    ASSERT_TRUE(QDir().mkpath(broken));
    // The window covers the whole available screen and is shown, so the dialog can be placed over
    // it as it would open.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    W().setGeometry(screen);
    W().show();
    for (const bool alarmOverlay : {false, true}) {
        for (const bool pictures : {true, false}) {
            SCOPED_TRACE(std::string(alarmOverlay ? "full" : "compact") + (pictures ? ", snapshots" : ", recordings"));
            Open(alarmOverlay, alarmOverlay ? 12 : 0);
            // Over the middle of the program's window, kept on the screen.
            QRect place(QPoint(), Dialog()->size());
            place.moveCenter(W().geometry().center());
            Dialog()->move(std::max(screen.left(), place.left()), std::max(screen.top(), place.top()));
            QCoreApplication::processEvents();
            garrow_test::ClearTipHistory();
            m_chooser.answer = broken;
            (pictures ? Form()->pBtnPic : Form()->pBtnVedio)->click();
            const auto tips = garrow_test::TipHistory();
            ASSERT_EQ(tips.size(), 1u);
            const QRect tip = tips[0].geometry;
            const auto onScreen = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
            // The tip must miss both fields' label, edit and button, and the confirm and cancel
            // buttons.
            for (const QWidget *part : std::initializer_list<const QWidget *>{
                     Form()->label, Form()->lineEditPic, Form()->pBtnPic, Form()->label_2, Form()->lineEditVedio,
                     Form()->pBtnVedio, Dialog()->GetConfirmBtn(), Dialog()->GetCancelBtn()}) {
                EXPECT_FALSE(tip.intersects(onScreen(part)))
                    << part->objectName().toStdString() << ": tip " << tip.x() << "," << tip.y() << " " << tip.width()
                    << "x" << tip.height();
            }
            // The tip must still overlap the dialog, so it is seen beside the field it is about.
            EXPECT_TRUE(onScreen(Dialog()).intersects(tip)) << "over the dialog it is about";
            // Only the compact recordings pass is photographed. The visible tip is drawn onto the
            // dialog's grab at its offset from the dialog.
            if (!alarmOverlay && !pictures) {
                // The dialog as the user sees it, its tip in place.
                QImage shot = Dialog()->grab().toImage();
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (top->objectName() == QStringLiteral("GarrowTip") && top->isVisible()) {
                        QPainter painter(&shot);
                        painter.drawImage(top->geometry().topLeft() - onScreen(Dialog()).topLeft(),
                                          top->grab().toImage());
                    }
                }
                const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
                QDir().mkpath(dir);
                EXPECT_TRUE(shot.save(dir + QStringLiteral("/settings-refused-folder-tip.png")));
            }
            garrow_test::ExpireVisibleTips();
            Dialog()->GetCloseBtn()->click();
        }
    }
}

TEST_F(CMainWindowConfigTest, Screenshots)
{
    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    // The stored ids 102 and 107 open with boxes 2 and 7 ticked, and box 5 is added before the
    // shot.
    Config()->WriteValue("Alarmtype", "chk0", "102");
    Config()->WriteValue("Alarmtype", "chk1", "107");
    Open(true, 12);
    Box(5)->setChecked(true);
    Dialog()->show();
    // Like the scroll test, several passes let the new rows reach the scroll range before it is
    // scrolled to the end.
    for (int pass = 0; pass < 5; ++pass) {
        QCoreApplication::processEvents();
        Form()->scrollArea->verticalScrollBar()->setValue(Form()->scrollArea->verticalScrollBar()->maximum());
    }
    const QImage full = Dialog()->grab().toImage();
    EXPECT_EQ(full.size(), QSize(900, 630));
    // The scrolled page ends above the button bar, inside the dialog.
    QWidget *bar = Dialog()->findChild<QWidget *>(QStringLiteral("m_pBottomBar"));
    ASSERT_TRUE(bar);
    auto onDialog = [this](QWidget *w) { return QRect(w->mapTo(Dialog(), QPoint(0, 0)), w->size()); };
    const QRect viewport = onDialog(Form()->scrollArea->viewport());
    // The viewport must end above the bottom bar, and both must lie inside the dialog.
    EXPECT_FALSE(viewport.intersects(onDialog(bar)));
    EXPECT_TRUE(Dialog()->rect().contains(onDialog(bar)));
    EXPECT_TRUE(Dialog()->rect().contains(viewport));
    EXPECT_TRUE(full.save(dir + QStringLiteral("/settings-dialog-alarm-types.png")));
    Ok();

    // A fresh window, whose dialog is made anew, for the compact shot.
    m_window.reset();
    m_window = std::make_unique<CMainWindow>();
    m_window->InitMainWindow();
    Open(false);
    QCoreApplication::processEvents();
    const QImage compact = Dialog()->grab().toImage();
    EXPECT_EQ(compact.size(), QSize(680, 412));
    // Neither MP4 tip label is narrower than its text needs.
    for (QLabel *tip : {Form()->lbMp4Tips, Form()->lbMp4Tips_2})
        EXPECT_GE(tip->width(), tip->sizeHint().width()) << "clipped: " << tip->text().toStdString();
    EXPECT_TRUE(compact.save(dir + QStringLiteral("/settings-dialog-compact.png")));
}

// The host hides the window by unmapping its X window: the open settings and
// range dialogs go with it and come back when it is mapped again; a dialog
// the user closed stays closed.
TEST_F(CMainWindowConfigTest, OpenDialogsFollowTheHostsUnmapAndMap)
{
    // The filter belongs to the window. Each event sets only its type and the window's X id, which
    // is enough for the filter to match it.
    CocoaNativeEventFilter filter(m_window.get());
    xcb_unmap_notify_event_t unmap{};
    unmap.response_type = XCB_UNMAP_NOTIFY;
    unmap.window = xcb_window_t(W().winId());
    xcb_map_notify_event_t map{};
    map.response_type = XCB_MAP_NOTIFY;
    map.window = unmap.window;

    Open(false);
    // Opens the range dialog, so two dialogs are open when the unmap comes.
    W().OnMenuStartDownload(0);
    QWidget *range = RangeDlg();
    ASSERT_TRUE(range && range->isVisible() && Dialog()->isVisible());

    // The unmap hides both dialogs, and the map shows both again.
    filter.nativeEventFilter("xcb_generic_event_t", &unmap, nullptr);
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_FALSE(range->isVisible());
    filter.nativeEventFilter("xcb_generic_event_t", &map, nullptr);
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_TRUE(range->isVisible());

    // Cancelled by the user, the settings dialog stays hidden across the next unmap and map, while
    // the range dialog comes back.
    Dialog()->GetCancelBtn()->click();
    filter.nativeEventFilter("xcb_generic_event_t", &unmap, nullptr);
    filter.nativeEventFilter("xcb_generic_event_t", &map, nullptr);
    EXPECT_FALSE(Dialog()->isVisible()) << "closed by the user";
    EXPECT_TRUE(range->isVisible());
}
