// A setting the user changes by hand that the settings file refuses is said
// where the user acted, in the failure look, with the file's name and a
// short reason in the user's words (the technical one goes to the log); the
// file keeps its value, and what the user chose holds until the program
// ends. The places
// are tried with a file that refuses every write because its lock cannot be
// had (a folder stands where the lock file goes), as it does for any
// account; the reasons each with a refusal of its kind made for real.
#include "MainWindowTestBase.h"

#include "CMainToolBar.h"
#include "ConfigPath.h"
#include "CSinglePlayWnd.h"
#include "CplaybackToolBar.h"
#include "QtDigZoomInTip.h"
#include "brantel/CDialogWithBottom.h"
#include "brantel/CModalTipDialog.h"
#include "suite/testing/BusyMachine.h"
#include "suite/testing/HungLockHolder.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/ThreadObeysFileModes.h"
#include "ui_ConfigPath.h"
#include "win32/Profile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// An account of nobody's, for the refusals another account causes (as root).
constexpr uid_t kOtherAccount = 65534;

std::string AccountName(uid_t uid)
{
    const struct passwd *account = ::getpwuid(uid);
    return account ? account->pw_name : "uid " + std::to_string(uid);
}

// What a row did to the settings file, its lock and its folder, undone last
// first when it goes, also after a failed assertion.
class Undo {
public:
    Undo() = default;
    ~Undo()
    {
        for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step)
            (*step)();
    }
    Undo(const Undo &) = delete;
    Undo &operator=(const Undo &) = delete;
    void Later(std::function<void()> step) { m_steps.push_back(std::move(step)); }

private:
    std::vector<std::function<void()>> m_steps;
};

// Root's override of file modes on the settings writer's thread (it is per
// thread): dropped before its writes while `obey`, given back before the
// first write after.
struct WriterModes {
    std::atomic<bool> obey{true};
    std::atomic<bool> obeying{false};
    std::unique_ptr<suite::ThreadObeysFileModes> modes; // made and ended on the writer's thread

    void BeforeWrite()
    {
        if (obey && !modes)
            modes = std::make_unique<suite::ThreadObeysFileModes>();
        else if (!obey)
            modes.reset();
        obeying = modes && modes->Active();
    }
};

} // namespace

class CMainWindowSettingRefusalTest : public CMainWindowTestBase {
protected:
    static CPublicConfig *Config() { return CPublicConfig::GetInstance(); }
    void TearDown() override
    {
        garrow_test::ExpireVisibleTips();
        CMainWindowTestBase::TearDown();
        QDir().rmdir(QString::fromStdString(win32::ProfileWriteLockPath(IniPath().toStdString())));
    }
    // A row's start: what earlier steps set for later is written first, the
    // file holds `stored` and the program reads it, then `refuse` changes the
    // file's mode, owner or folder. A round under way then would have opened
    // the file before: it would write past the change, or put back an old
    // mode or value.
    static void BeginRow(const char *group, const char *key, const QString &stored, const std::function<void()> &refuse)
    {
        Config()->FlushPendingWrites();
        Config()->ForgetRefusedWritesForTest();
        ASSERT_TRUE(
            win32::WritePrivateProfileString(group, key, stored.toUtf8().constData(), IniPath().toUtf8().constData()));
        refuse();
    }
    // Every later write of the file is refused.
    static void RefuseWrites()
    {
        Config()->FlushPendingWrites();
        const QString lock = QString::fromStdString(win32::ProfileWriteLockPath(IniPath().toStdString()));
        QFile::remove(lock);
        ASSERT_TRUE(QDir().mkdir(lock));
    }
    // What the file holds, not what the program would read.
    static std::string Stored(const char *group, const char *key)
    {
        std::string value;
        return win32::ReadProfileValue(IniPath().toStdString(), group, key, &value) ? value : "<none>";
    }

    // ---- Where the user acts ----

    QWidget *BarButton(const char *name) { return W().BarButton(name); }
    void ClickBarButton(const char *name)
    {
        auto *button = qobject_cast<QAbstractButton *>(BarButton(name));
        ASSERT_TRUE(button) << name;
        button->click();
        QCoreApplication::processEvents(); // the bar hands its clicks on queued
    }
    void ChooseLayout(int kind) { W().SlotSetPlayerLayout(kind); }
    void DoubleClickWnd() { W().SlotDoubleClick(true); }
    void TalkModeReported(int index, int mode)
    {
        W().SlotTalkModeChanged(index, TAG_TALK_MODE(mode), TALK_STATUS_STARTED);
    }
    void AnswerSoundQuestion(bool on) { on ? W().SlotOpenSoundDlg_Ok() : W().SlotOpenSoundDlg_Cancel(); }
    void OpenSettings()
    {
        W().OnConfigPath();
        QCoreApplication::processEvents();
    }
    Brantel::CDialogWithBottom *SettingsDialog() { return W().m_pConfigDlg; }
    Ui::ConfigPath *Form() { return W().m_pConfigPath->Form(); }
    void SaveSettings(const std::function<void()> &change)
    {
        OpenSettings();
        change();
        W().SlotConfigOk();
    }
    void SetPlaybackMode() { W().webChangeMode(1); }
    // The page's alarm overlay on, with one alarm type to choose.
    void OfferAlarmType(const QString &type)
    {
        W().m_bPlayBackAlarmOverlying = true;
        W().m_vecAlarmTypes = {{type, QStringLiteral("报警1")}};
    }
    QCheckBox *AlarmBox(const QString &type) { return W().m_pConfigPath->findChild<QCheckBox *>(type); }
    // The tip a play window's bar shows when digital zoom is turned on.
    void ShowZoomTip()
    {
        m_zoomTip = std::make_unique<QtDigZoomInTip>();
        m_zoomTip->move(W().geometry().center());
        m_zoomTip->show();
    }
    QAbstractButton *ZoomTipButton(const char *name) { return m_zoomTip->findChild<QAbstractButton *>(name); }

    // The window as the user sees it, its tips over it.
    QImage ShotWithTips()
    {
        QImage shot = W().grab().toImage();
        QPainter painter(&shot);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("GarrowTip") && top->isVisible())
                painter.drawImage(top->geometry().topLeft() - W().geometry().topLeft(), top->grab().toImage());
        QDir().mkpath(QDir::currentPath() + "/screenshots");
        return shot;
    }

    // ---- Refusals of each kind, made for real ----

    // The settings writer held before each round, as a slow disk holds it,
    // until the case ends: what a row leaves to be written is still to be
    // written when the next row begins.
    static void SlowWriter(Undo &undo)
    {
        Config()->SetDeferredWriteHookForTest([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
        undo.Later([] { Config()->SetDeferredWriteHookForTest(nullptr); });
    }

    static std::string Ini() { return IniPath().toStdString(); }
    static std::string Folder() { return QFileInfo(IniPath()).path().toStdString(); }
    static std::string Lock() { return win32::ProfileWriteLockPath(Ini()); }
    // The settings writer meets file modes as a normal user does, until the
    // row ends: then one write of its own gives root's override back.
    static void WriterObeysFileModes(Undo &undo)
    {
        const auto writer = std::make_shared<WriterModes>();
        Config()->SetDeferredWriteHookForTest([writer] { writer->BeforeWrite(); });
        undo.Later([writer] {
            static int round = 0;
            writer->obey = false;
            Config()->WriteValue(QStringLiteral("Test"), QStringLiteral("writerModes"), QString::number(++round));
            Config()->FlushPendingWrites();
            Config()->SetDeferredWriteHookForTest(nullptr);
            EXPECT_FALSE(writer->obeying) << "the settings writer kept meeting file modes";
        });
    }
    static void ChangeMode(Undo &undo, const std::string &path, mode_t mode)
    {
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
        undo.Later([path, kept = st.st_mode & 07777] { ::chmod(path.c_str(), kept); });
    }
    // "Vorla.ini" 0444.
    static void MakeReadOnly(Undo &undo)
    {
        WriterObeysFileModes(undo);
        ChangeMode(undo, Ini(), 0444);
    }
    // A program of this user hangs while it holds the lock.
    static void HoldInHungProgram(Undo &undo)
    {
        // Its lock then only this user may write, so the writer believes the
        // holder's record and waits for it as for a program that gets on.
        ChangeMode(undo, Ini(), 0600);
        const auto holder = std::make_shared<suite::HungLockHolder>(Lock());
        undo.Later([holder] { holder->LetGo(); });
        ASSERT_TRUE(holder->Holding()) << holder->Why();
    }
    // Another account holds its own lock of the file.
    static void HoldAsOtherAccount(Undo &undo)
    {
        const std::string lock = Lock();
        ::unlink(lock.c_str());
        undo.Later([lock] { ::unlink(lock.c_str()); });
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0) << lock;
        const bool given = ::fchown(fd, kOtherAccount, kOtherAccount) == 0 && ::fchmod(fd, 0666) == 0;
        ::close(fd);
        ASSERT_TRUE(given) << lock;
        const auto holder = std::make_shared<suite::HungLockHolder>(lock, suite::LockHolderRecord(), kOtherAccount);
        undo.Later([holder] { holder->LetGo(); });
        ASSERT_TRUE(holder->Holding()) << holder->Why();
    }
    // "Vorla.ini" a link of another account in a folder open to all: anyone
    // could have put it there.
    static void PlantLink(Undo &undo)
    {
        const std::string ini = Ini();
        const std::string shared = Folder() + "/shared.ini";
        ASSERT_EQ(::rename(ini.c_str(), shared.c_str()), 0);
        undo.Later([ini, shared] {
            ::unlink(ini.c_str());
            ::rename(shared.c_str(), ini.c_str());
        });
        ASSERT_EQ(::symlink("shared.ini", ini.c_str()), 0);
        ASSERT_EQ(::lchown(ini.c_str(), kOtherAccount, kOtherAccount), 0);
        ChangeMode(undo, Folder(), 0777);
    }
    // A lock holding what no writer leaves (a file of the user's moved in,
    // or leftovers), in a folder open to all: anyone could have put it there.
    static void LeaveStrayLock(Undo &undo)
    {
        const std::string lock = Lock();
        ::unlink(lock.c_str());
        undo.Later([lock] { ::unlink(lock.c_str()); });
        QFile file(QString::fromStdString(lock));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("the user's notes\n"), 17);
        file.close();
        ChangeMode(undo, Folder(), 0777);
    }
    // A folder where "Vorla.ini" goes.
    static void PutFolderInItsPlace(Undo &undo)
    {
        const std::string ini = Ini();
        const std::string kept = ini + ".kept";
        ASSERT_EQ(::rename(ini.c_str(), kept.c_str()), 0);
        undo.Later([ini, kept] {
            ::rmdir(ini.c_str());
            ::rename(kept.c_str(), ini.c_str());
        });
        ASSERT_EQ(::mkdir(ini.c_str(), 0755), 0);
    }

    std::unique_ptr<QtDigZoomInTip> m_zoomTip;
};

namespace {

QRect OnScreen(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Said for a file whose lock cannot be had: a folder stands in its place.
const QString kStrayLockSaid = QStringLiteral("设置未能保存：\n锁文件 Vorla.ini.lock 来历不明，可将其删除");

// The tips that say a setting was not saved (a talk, say, has tips of its own).
std::vector<garrow_test::ShownTip> Refusals()
{
    std::vector<garrow_test::ShownTip> found;
    for (const garrow_test::ShownTip &tip : garrow_test::TipHistory())
        if (tip.text.startsWith(QStringLiteral("设置未能保存")))
            found.push_back(tip);
    return found;
}

// The same, among the tips on screen now.
std::vector<garrow_test::ShownTip> RefusalsShown()
{
    std::vector<garrow_test::ShownTip> found;
    for (const garrow_test::ShownTip &tip : garrow_test::VisibleTips())
        if (tip.text.startsWith(QStringLiteral("设置未能保存")))
            found.push_back(tip);
    return found;
}

// Nothing a store's manager cannot read: no path, no word in ASCII but the
// file's name.
bool PlainForTheUser(QString text)
{
    if (text.contains(QLatin1Char('/')))
        return false;
    text.remove(QStringLiteral("Vorla.ini.lock"));
    text.remove(QStringLiteral("Vorla.ini"));
    for (const QChar c : text)
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            return false;
    return true;
}

} // namespace

TEST_F(CMainWindowSettingRefusalTest, ARefusedSettingIsSaidWhereTheUserChangedIt)
{
    // On the screen whole, as the host shows it.
    W().setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    W().show();
    const QString folders =
        QDir::tempPath() + QStringLiteral("/refused-settings-%1").arg(QCoreApplication::applicationPid());
    struct Row {
        const char *place;
        const char *group, *key;
        QString stored;               // before the change, and in the file after its refusal
        QString chosen;               // read or shown after the refusal: it holds for the session
        std::function<void()> before; // after the refusal is set up
        std::function<void()> act;
        std::function<QWidget *()> where;
        std::function<QString()> shown; // what the program shows or reads afterwards
        const char *shot = nullptr;     // a picture of the window with its tip, for a look
    };
    CMultiPlayWndManger *grid = W().Grid();
    const Row rows[] = {
        {"layout, in a bar's pop-up", "Layout", "Preview", "3", QString::number(KindWith(4)), [] {},
         [this] { ChooseLayout(KindWith(4)); }, [this] { return BarButton("tBtn_ChgLayout"); },
         [] { return QString::number(Config()->GetLayout(false)); }},
        {"layout, by a double click on a window", "Layout", "Preview", "3", "1", [this] { Layout(4); },
         [this] { DoubleClickWnd(); }, [grid]() -> QWidget * { return grid; },
         [] { return QString::number(Config()->GetLayout(false)); }},
        {"talk mode, at a window's talk", "Ability", "talkMode", "0", "1", [] {}, [this] { TalkModeReported(0, 1); },
         [grid]() -> QWidget * { return grid->Wnd(0); }, [] { return QString::number(Config()->GetTalkMode()); }},
        {"sound, in the start-up question", "Ability", "openSound", "0", "1", [] {},
         [this] { AnswerSoundQuestion(true); }, [this] { return &W(); },
         [] { return QString::number(Config()->IsOpenSound()); }},
        {"recording folder, in the settings dialog", "Path", "RecordPath", folders + "/record", folders + "/chosen",
         [] {},
         [this, folders] { SaveSettings([this, folders] { Form()->lineEditVedio->setText(folders + "/chosen"); }); },
         [this] { return SettingsDialog(); }, [] { return Config()->GetRecordRootPath(); },
         "settings-not-saved-tip.png"},
        {"snapshot folder, in the settings dialog", "Path", "SnapPath", folders + "/snap", folders + "/chosen", [] {},
         [this, folders] { SaveSettings([this, folders] { Form()->lineEditPic->setText(folders + "/chosen"); }); },
         [this] { return SettingsDialog(); }, [] { return Config()->GetSnapRootPath(); }},
        {"sound, in the settings dialog", "Ability", "openSound", "0", "1", [] {},
         [this] { SaveSettings([this] { Form()->rBtnOpen->setChecked(true); }); }, [this] { return SettingsDialog(); },
         [this] {
             OpenSettings();
             return QString::number(Form()->rBtnOpen->isChecked());
         }},
        {"recording format, in the settings dialog", "Record", "standartmp4", "1", "0", [] {},
         [this] { SaveSettings([this] { Form()->rBtnVELFormat->setChecked(true); }); },
         [this] { return SettingsDialog(); },
         [this] {
             OpenSettings();
             return QString::number(Form()->rBtnCheckStandMp4->isChecked());
         }},
        {"alarm types, in the settings dialog", "Alarmtype", "chk0", "0", "101",
         [this] { OfferAlarmType(QStringLiteral("101")); },
         [this] { SaveSettings([this] { AlarmBox(QStringLiteral("101"))->setChecked(true); }); },
         [this] { return SettingsDialog(); }, [] { return Config()->ReadValue("Alarmtype", "chk0"); }},
        {"the digital zoom tip's \"不再提示\"", "Tips", "DigZoomIn", "1", "0", [this] { ShowZoomTip(); },
         [this] { ZoomTipButton("pBtnNoTip")->click(); }, [this]() -> QWidget * { return m_zoomTip.get(); },
         [] { return QString::number(Config()->IsDigZoomInTip()); }},
        // Last: the layout rows above are live view's.
        {"record type, on the playback bar", "Record", "RecordType", "1", "0", [this] { SetPlaybackMode(); },
         [this] { ClickBarButton("tBtn_Cloud"); }, [this] { return BarButton("tBtn_Cloud"); },
         [] { return Config()->ReadConfigFile("Record", "RecordType", "-1"); }},
    };
    // What a row leaves set for later (a folder's default read while the
    // file lacked it) is then still to be written when the next row begins.
    Undo undo;
    SlowWriter(undo);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.place);
        ASSERT_NO_FATAL_FAILURE(BeginRow(row.group, row.key, row.stored, RefuseWrites));
        row.before();
        QCoreApplication::processEvents();
        garrow_test::ClearTipHistory();
        row.act();
        ASSERT_TRUE(suite::SpinUntil([] { return !Refusals().empty(); })) << "nothing said";
        Config()->FlushPendingWrites();
        QCoreApplication::processEvents();
        const auto tips = Refusals();
        ASSERT_EQ(tips.size(), 1u) << "one tip for what the user did";
        EXPECT_EQ(tips[0].kind, 2) << "the failure look";
        EXPECT_EQ(tips[0].text.toStdString(), kStrayLockSaid.toStdString());
        const QWidget *where = row.where();
        ASSERT_TRUE(where);
        EXPECT_TRUE(tips[0].geometry.contains(OnScreen(where).center()))
            << "not over " << where->objectName().toStdString();
        if (row.shot) {
            EXPECT_TRUE(ShotWithTips().save(QDir::currentPath() + "/screenshots/" + row.shot));
        }
        EXPECT_EQ(Stored(row.group, row.key), row.stored.toStdString()) << "the file keeps its value";
        EXPECT_EQ(row.shown().toStdString(), row.chosen.toStdString()) << "shown or read after the refusal";
        garrow_test::ExpireVisibleTips();
        if (SettingsDialog())
            SettingsDialog()->hide();
        QDir().rmdir(QString::fromStdString(win32::ProfileWriteLockPath(IniPath().toStdString())));
    }
    QDir(folders).removeRecursively();
}

// The first start on an install the user may not write: the answer to the
// sound question cannot be saved, is said so, and holds until the program
// ends wherever the program reads it (the question comes again at the next
// start). The refusal is back before the window reads the answer.
TEST_F(CMainWindowSettingRefusalTest, ARefusedFirstStartAnswerHoldsForTheSession)
{
    m_window.reset();
    Config()->FlushPendingWrites();
    ASSERT_TRUE(win32::WritePrivateProfileString("Ability", "openSound", nullptr, IniPath().toUtf8().constData()));
    ASSERT_NO_FATAL_FAILURE(RefuseWrites());
    Undo undo;
    int asked = 0;
    CMainWindow::SetSoundDialogHookForTest([&asked](QDialog *dialog) {
        ++asked;
        auto *question = static_cast<Brantel::CModalTipDialog *>(dialog);
        QObject::connect(question->GetConfirmBtn(), &QPushButton::clicked, [] { Config()->FlushPendingWrites(); });
        QTimer::singleShot(0, question, [question] { question->GetConfirmBtn()->click(); });
    });
    undo.Later([] { CMainWindow::SetSoundDialogHookForTest(nullptr); });
    garrow_test::ClearTipHistory();
    MakeWindow();
    ASSERT_EQ(asked, 1);
    ASSERT_TRUE(suite::SpinUntil([] { return !Refusals().empty(); })) << "nothing said";
    EXPECT_EQ(Stored("Ability", "openSound"), "<none>") << "not saved";
    const struct {
        const char *reader;
        std::function<bool()> soundOn;
    } readers[] = {
        {"the settings", [] { return Config()->IsOpenSound(); }},
        {"the play windows opened from now on", [this] { return Engine().IsDefaultSoundOn(); }},
        {"the settings dialog",
         [this] {
             OpenSettings();
             return Form()->rBtnOpen->isChecked();
         }},
    };
    for (const auto &reader : readers)
        EXPECT_TRUE(reader.soundOn()) << reader.reader;
}

// Each kind of refusal, made for real, is said over the button the layout
// was chosen at: the file's name and what the user can act on, on a line
// under "设置未能保存："; the path and the system's words are the log's.
TEST_F(CMainWindowSettingRefusalTest, ARefusalIsSaidInTheUsersWordsByItsKind)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for another account's lock and link";
    W().setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    W().show();
    const std::string other = AccountName(kOtherAccount);
    struct Row {
        const char *kind;
        std::function<void(Undo &)> make;
        int heldMs;         // the longest the writer waits for the lock's holder (its promise); 0: none held
        QString reason;     // said after "设置未能保存："
        std::string logged; // the technical reason, in the log only
        const char *shot;
        bool lockNamed = false; // the lock is the file refused
    } rows[] = {
        {"read-only", MakeReadOnly, 0, QStringLiteral("Vorla.ini 为只读，或当前账户无权写入"),
         "may not be written by this account: Permission denied", "setting-not-saved-read-only.png"},
        // Judged hung after five seconds.
        {"held by a hung program of this user", HoldInHungProgram, 5000,
         QStringLiteral("Vorla.ini 正被当前账户的另一个程序占用"), "(hung: held far longer than a write takes)",
         "setting-not-saved-held-by-program.png"},
        // Another account's holder is waited for a second.
        {"held by another account", HoldAsOtherAccount, 1000, QStringLiteral("Vorla.ini 的锁文件被其他账户占用"),
         "(owned by " + other + ")", "setting-not-saved-held-by-account.png"},
        {"a link anyone could have put there", PlantLink, 0, QStringLiteral("Vorla.ini 的链接来历不明，已拒绝写入"),
         "is a link of " + other, "setting-not-saved-planted-link.png"},
        // Named, for the user to remove.
        {"a lock anyone could have put there", LeaveStrayLock, 0,
         QStringLiteral("锁文件 Vorla.ini.lock 来历不明，可将其删除"), "holds no lock's record",
         "setting-not-saved-stray-lock.png", true},
        {"anything else: a folder in its place", PutFolderInItsPlace, 0, QStringLiteral("Vorla.ini 无法写入"),
         "cannot be read whole", "setting-not-saved-failed.png"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        Layout(1);
        {
            Undo undo;
            ASSERT_NO_FATAL_FAILURE(BeginRow("Layout", "Preview", "3", [&] { row.make(undo); }));
            suite::LogCapture warnings(suite::LogCapture::AtLevel(TRESSIC_WARN));
            garrow_test::ClearTipHistory();
            ChooseLayout(KindWith(4));
            const auto shown = [] { return !RefusalsShown().empty(); };
            const bool said = row.heldMs
                                  ? suite::SpinUntil(shown, row.heldMs + int(suite::kBusyMachineLateness.count()))
                                  : suite::SpinUntil(shown);
            ASSERT_TRUE(said) << "nothing said";
            const std::vector<garrow_test::ShownTip> tips = RefusalsShown();
            ASSERT_EQ(tips.size(), 1u);
            const garrow_test::ShownTip &tip = tips[0];
            EXPECT_EQ(tip.text.toStdString(), (QStringLiteral("设置未能保存：\n") + row.reason).toStdString());
            EXPECT_TRUE(PlainForTheUser(tip.text)) << tip.text.toStdString();
            // Drawn whole, the reason on a line of its own, the file's name not cut.
            EXPECT_EQ(tip.lines.join(QLatin1Char('|')).toStdString(),
                      (QStringLiteral("设置未能保存：|") + row.reason).toStdString());
            EXPECT_TRUE(tip.geometry.contains(OnScreen(BarButton("tBtn_ChgLayout")).center())) << "not over the button";
            EXPECT_TRUE(ShotWithTips().save(QDir::currentPath() + "/screenshots/" + row.shot));
            Config()->FlushPendingWrites();
            warnings.Stop();
            EXPECT_TRUE(warnings.Contains("settings file " + (row.lockNamed ? Lock() : Ini()) + ": ", row.logged))
                << warnings.Text();
            garrow_test::ExpireVisibleTips();
        }
        EXPECT_EQ(Stored("Layout", "Preview"), "3") << "the file keeps its value";
    }
}
