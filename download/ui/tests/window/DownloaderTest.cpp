/*
 * Drives the CDownloader window end to end against the built-in recording catalogue, the download
 * engine and its databases. Before each test, init() gives it a fresh temporary folder for the
 * program, state and temp files, a new settings file, a clock read from g_now, and a hook that
 * collects each notice text into g_notices; cleanup() removes those hooks and folders again.
 * Request() builds the JSON a task hand-off carries, and Send() hands it to the window's
 * nativeEvent as a copy-data message. Tests then check the window's task lists, the engine's
 * running jobs, the rows read back through a fresh SqlMgr, the files in the download folder and
 * the notices. Each window is closed with SaveAndCloseNow unless the test mimics a killed program.
 */
#include "DownloaderTest.h"
#include "suite/testing/BusyMachine.h"
#include "suite/testing/HungLockHolder.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/NoFileGrowth.h"
#include "suite/testing/ScopedEnvironment.h"
#include "suite/testing/SpinUntil.h"

#include "download/engine/Appfun.h"
#include "download/engine/CDLConfigOper.h"
#include "download/engine/CDlHooks.h"
#include "download/engine/CCustomStyle.h"
#include "download/engine/CDlTaskLayer.h"
#include "download/engine/CTesmarWapper.h"
#include "download/engine/DownloadClass.h"
#include "download/engine/RecordFileName.h"
#include "download/engine/SqlMgr.h"
#include "download/engine/StoredTaskRecord.h"
#include "download/ui/CDownloadConfigWidget.h"
#include "download/ui/CDownloader.h"
#include "download/ui/CFinishSound.h"
#include "download/ui/CSkinHelper.h"
#include "pellix/foundation/CFile.h"
#include "download/ui/CSelectionWidget.h"
#include "pellix/foundation/CComboBox.h"
#include "pellix/foundation/CCommandButton.h"
#include "pellix/foundation/CToolPushButton.h"
#include "download/ui/CTaskStatusTableViewDelegate.h"
#include "download/ui/CTaskTableViewModel.h"
#include "download/ui/ConfirmDialog.h"
#include "halvane/Catalogue.h"
#include "mavro/MavroFaults.h"
#include "mavro/SoundEffect.h"
#include "halvane/HalvaneFaults.h"
#include "halvane/HalvaneSettings.h"
#include "halvane/testing/RecordedDay.h"
#include "pellix/dialogs/CFileLocator.h"
#include "pellix/dialogs/CInfoDlg.h"
#include "ui_Downloader.h"
#include "tressic/Tressic.h"
#include "win32/Profile.h"
#include "win32/WindowMessage.h"

#include "CloudAddress.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QTextBrowser>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTranslator>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

using quol_downloader::DL_TASKINFO;

namespace {

// Device serial of the requests and stored rows built here; RecordedDay looks up this serial's
// channel 1 in the catalogue.
constexpr const char *kSerial = "HLVN00000001";

// Made in init() and dropped last in cleanup(), after the environment is restored. The settings
// file, the download folder and the redirected temp, state and config folders are all built from
// its path.
std::unique_ptr<QTemporaryDir> g_dir;
// The folders of one test, which the next test finds as they were.
std::optional<suite::ScopedEnvironment> g_environment;
// Texts of the notices the window raises, in order, filled by the hook set in init(). Tests clear
// it before a step so that HasNotice and count() see only that step's notices.
QStringList g_notices;
// Seconds the window's clock reads through SetClockForTest. init() sets it to 1000, and tests add
// to it to move past, or stay within, the window's guard against repeated operations.
int64_t g_now = 1000;

// Polls cond through suite::SpinUntil for up to timeoutMs, 60 seconds by default. Tests QVERIFY
// the result, so each wait is bounded.
bool SpinUntil(const std::function<bool()> &cond, int timeoutMs = 60000)
{
    return suite::SpinUntil(cond, timeoutMs);
}

// The download folder of the requests built by Request() and of most stored rows; init() creates
// it inside the test's temporary folder.
QString Folder()
{
    return g_dir->path() + "/videos";
}

// Truncates and rewrites Vorla.ini each call. With no address, no [Quvex] section is written, so a
// PlatAddr left by an earlier call is gone.
void WriteIni(const QString &platAddr = QString())
{
    QFile f(g_dir->path() + "/Vorla.ini");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray text = "[Switch]\ndebug=0\n[Record]\nstandartmp4=1\n";
    if (!platAddr.isEmpty())
        text += "[Quvex]\nPlatAddr=" + platAddr.toUtf8() + "\n";
    f.write(text);
}

// The date of the latest recorded noon the catalogue holds for kSerial's channel 1, or a null date
// when that noon comes back as 0. Requests and stored rows start at noon of this day.
QDate RecordedDay()
{
    const time_t noon = halvane::testing::LatestRecordedNoon(*halvane::Catalogue::Current(), kSerial, 1);
    return noon ? QDateTime::fromSecsSinceEpoch(noon).date() : QDate();
}

// Builds the task JSON the window takes in. The range starts at noon of RecordedDay plus
// startOffset seconds and lasts the given seconds, so Request("x", 600, 1200) asks for 12:20:00 to
// 12:30:00 of that day. Tests that send several tasks give each a different offset, so their
// ranges differ.
QJsonObject Request(const QString &index, int seconds, int startOffset = 0)
{
    const QDateTime start(RecordedDay(), QTime(12, 0).addSecs(startOffset));
    QJsonObject o;
    o["AppKey"] = "app-KEY-9876543210";
    o["AccessToken"] = "tok-SECRET-0123456789";
    o["strTaskIndex"] = index;
    o["strStartTime"] = start.toString("yyyy-MM-dd hh:mm:ss");
    o["strEndTime"] = start.addSecs(seconds).toString("yyyy-MM-dd hh:mm:ss");
    o["strDeviceSerial"] = kSerial;
    o["iChannelNo"] = 1;
    o["strChannelName"] = QString::fromUtf8("大门1");
    o["strStoreName"] = QString::fromUtf8("旗舰店");
    o["strDownloadPath"] = Folder();
    o["strUserName"] = "tester";
    o["bOpenWater"] = true;
    o["Width"] = 320;
    o["Height"] = 180;
    return o;
}

// A request's time text moved by some seconds.
QString Shifted(const QJsonValue &time, int seconds)
{
    // Parses a time in the request's format, adds the seconds and formats it back, so the refusal
    // cases can move one end of a range relative to the other.
    return QDateTime::fromString(time.toString(), "yyyy-MM-dd hh:mm:ss")
        .addSecs(seconds)
        .toString("yyyy-MM-dd hh:mm:ss");
}

// Delivers a WM_COPYDATA as the link does.
void Send(CDownloader &w, unsigned long long code, const QByteArray &payload,
          const QByteArray &type = "windows_generic_MSG", unsigned message = win32::WM_COPYDATA)
{
    // The code goes in dwData, and the payload's size and bytes follow, with a null pointer for an
    // empty payload. The structure is wrapped in a MSG addressed to the window's handle and passed
    // to nativeEvent synchronously, so both stack objects outlive the call. The defaults give a
    // copy-data message; other types or message values let the intake test check that those are
    // ignored.
    win32::COPYDATASTRUCT cds{};
    cds.dwData = code;
    cds.cbData = decltype(cds.cbData)(payload.size());
    cds.lpData = payload.isEmpty() ? nullptr : const_cast<char *>(payload.constData());
    win32::MSG msg{};
    // winId() makes the window native if it is not already, so the message carries a real handle.
    msg.hwnd = reinterpret_cast<win32::HWND>(w.winId());
    msg.message = message;
    msg.lParam = reinterpret_cast<win32::LPARAM>(&cds);
    long result = 0;
    // nativeEvent is protected: reach it through QWidget's virtual.
    struct Access : QWidget {
        // A class derived from QWidget may name the protected &Access::nativeEvent. Calling it
        // through a QWidget pointer dispatches virtually, so CDownloader's own nativeEvent runs.
        static bool Call(QWidget *widget, const QByteArray &t, void *m, long *r)
        {
            return (widget->*(&Access::nativeEvent))(t, m, r);
        }
    };
    Access::Call(&w, type, &msg, &result);
}

void SendTask(CDownloader &w, const QJsonObject &o)
{
    // 19801 is the code these tests use for a task hand-off; the JSON goes as one compact line of
    // bytes.
    Send(w, 19801, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void OpenDatabases()
{
    // Tests read rows after SqlMgr::releaseInstance, so both databases are opened again through a
    // fresh instance that reads what is on disk.
    SqlMgr::getInstance()->init(SqlMgr::DOWNLOAD_DB);
    SqlMgr::getInstance()->init(SqlMgr::FINISH_DB);
}

// Log lines of the window and the engine, as the program writes them.
struct LogCapture : suite::LogCapture {
    // Returns each captured log text that contains part, in capture order. Tests count and index
    // the result to check the order of SDK calls.
    QStringList Matching(const QString &part) const
    {
        QStringList out;
        for (const std::string &text : Texts())
            if (QString::fromStdString(text).contains(part))
                out << QString::fromStdString(text);
        return out;
    }
};

bool HasNotice(const QString &text)
{
    // Matches the whole text of a notice, not a part of it, so notices with a folder in front must
    // be matched with that folder.
    return g_notices.contains(text);
}

// The stored settings with `changes`, as the dialog would have saved them.
void StoreSettings(const QVariantMap &changes)
{
    // Reads the stored settings, or the defaults when nothing is stored, overlays only the keys in
    // changes and writes the map back. Tests call it before building a CDownloader because, as
    // maxDownloadsSettingSetsTheEngineLimit shows, the window takes dl_max when it is built.
    QVariantMap config = CDLConfigOper::ReadConfig();
    if (config.isEmpty())
        config = CDLConfigOper::DefaultConfig();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        config.insert(it.key(), it.value());
    QVERIFY(CDLConfigOper::WriteConfig(config));
}

} // namespace

// Qt Test calls this before each test slot, so every test builds its windows on fresh folders,
// settings, hooks and clock.
void DownloaderTest::init()
{
    // The log stays in the user's own folder (see the state folder below).
    TressicInit(nullptr);
    // A new folder for each test. QVERIFY fails the test here if the folder could not be made,
    // before any path is built from it.
    g_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(g_dir->isValid());
    // The program folder becomes the temporary folder itself, the same folder WriteIni writes
    // Vorla.ini into.
    Appfun::SetAppDirForTest(g_dir->path());
    g_environment.emplace();
    // Temporary files and the state folder are redirected below the test's folder.
    g_environment->Set("TMPDIR", g_dir->path() + "/tmp").Set("XDG_STATE_HOME", g_dir->path() + "/state");
    // The redirected folders are made here, before anything writes into them.
    QDir().mkpath(g_dir->path() + "/state");
    QDir().mkpath(g_dir->path() + "/tmp");
    QDir().mkpath(Folder());
    // Drops any database instance a previous test left, so the databases are opened afresh by
    // whatever uses them next.
    SqlMgr::releaseInstance();
    ResetRecordFileNamesForTest();
    WriteIni();
    CDLConfigOper::ResetRememberedAddressesForTest();
    // No injected SDK failures are pending, recordings come from the built-in catalogue, and the
    // pace is 64. Tests that need a task still running lower the pace, as far as 1.
    halvane::faults::Reset();
    halvane::Catalogue::UseBuiltIn();
    halvane::SetDownloadProcess(true);
    halvane::SetDownloadPace(64);
    g_notices.clear();
    // Every notice raised through CDlHooks lands in g_notices.
    CDlHooks::SetNoticeFunction([](Pellix::InfoTipsData &tip) { g_notices << tip.strInfo; });
    g_now = 1000;
    // The window reads time from g_now, which only tests move, so the guard tests do not depend on
    // real seconds passing.
    CDownloader::SetClockForTest([] { return g_now; });
    // Cleared so intakeSdkAndPlatform can see its first request set it, and
    // finishedTasksOpenAndClear can see that nothing did.
    gbInitNetQuvex = false;
    // The autostart entry goes below the test's folder, never the user's.
    g_environment->Set("XDG_CONFIG_HOME", g_dir->path() + "/config");
    // A program path with a space, which the autostart entry must quote.
    CDownloadConfigWidget::SetProgramPathForTest(g_dir->path() + "/Down loader");
}

// Runs after each test slot. The hooks are removed first, then the SDK is shut down and the
// database instance dropped, before the folders they used are released.
void DownloaderTest::cleanup()
{
    CDlHooks::SetNoticeFunction(nullptr);
    CDlHooks::SetFreeSpaceFunction(nullptr);
    CDownloader::SetClockForTest(nullptr);
    halvane::faults::Reset();
    CTesmarWapper::Tesmar_FiniLib_SDK();
    SqlMgr::releaseInstance();
    // Back to the default database folder, once the instance that used a test folder is gone.
    SqlMgr::SetFolderForTest(QString());
    Appfun::SetAppDirForTest(QString());
    CDownloadConfigWidget::SetProgramPathForTest(QString());
    mavro::faults::CaptureSound(false);
    // The environment goes before g_dir, the folder its variables pointed into.
    g_environment.reset();
    g_dir.reset();
}

void DownloaderTest::intakeDecisionTable()
{
    CDownloader w;
    // The tester checks the model's invariants on every change the hand-offs below cause.
    QAbstractItemModelTester tester(w.Model());
    w.show();
    // A message of another native type is ignored, and so is the next one, whose message value is
    // not copy-data; neither raises a notice.
    Send(w, 19801, QByteArray(), "xcb_generic_event_t");
    Send(w, 19801, "{}", "windows_generic_MSG", 0x0010);
    QVERIFY(g_notices.isEmpty());

    // An empty copy-data payload is dropped quietly, with no notice and no task.
    Send(w, 19801, QByteArray());
    QVERIFY(g_notices.isEmpty());
    QCOMPARE(w.TaskCount(), 0);

    // Text that is not JSON, and JSON that is not an object, get the same notice as an object
    // missing its access token.
    Send(w, 19801, "not json");
    QVERIFY(HasNotice(QStringLiteral("参数异常.")));
    g_notices.clear();
    Send(w, 19801, "[1,2]");
    QVERIFY(HasNotice(QStringLiteral("参数异常.")));
    g_notices.clear();
    QJsonObject noToken = Request("t0", 10);
    noToken.remove("AccessToken");
    SendTask(w, noToken);
    QVERIFY(HasNotice(QStringLiteral("参数异常.")));
    g_notices.clear();

    // The next SDK initialisation fails, so this request gets the initialisation notice and no
    // task is made.
    halvane::faults::FailNextCall("Tesmar_InitLib", 10001, "down");
    SendTask(w, Request("t1", 10));
    QVERIFY(HasNotice(QStringLiteral("接口初始化失败.")));
    QCOMPARE(w.TaskCount(), 0);
    g_notices.clear();

    // An empty task index is dropped without any notice, while a 64-character index is refused
    // with the parameter notice.
    QJsonObject emptyIndex = Request("", 10);
    SendTask(w, emptyIndex);
    QVERIFY(g_notices.isEmpty());
    QCOMPARE(w.TaskCount(), 0);
    SendTask(w, Request(QString(64, QLatin1Char('x')), 10));
    QVERIFY(HasNotice(QStringLiteral("参数异常.")));
    g_notices.clear();

    // The request may not choose these fields: the task gets videoType 0, no fast download and
    // DefaultCloudPlatAddr whatever they say, while bOpenWater is taken. The request is sent twice
    // with the same index and makes one task.
    QJsonObject typed = Request("t2", 10);
    typed["videoType"] = "text";
    typed["bSupportFastDownload"] = true;
    typed["QUVEXPlatAddr"] = "https://evil.example";
    SendTask(w, typed);
    SendTask(w, typed);
    QCOMPARE(w.TaskCount(), 1);
    QCOMPARE(w.DownloadingTasks().size(), 1);
    const auto task = w.DownloadingTasks().first();
    QCOMPARE(task->videoType, 0);
    QCOMPARE(task->deviceClass, 1);
    QCOMPARE(task->bSupportFastDownload, false);
    QCOMPARE(task->QUVEXPlatAddr, DefaultCloudPlatAddr());
    QVERIFY(task->bOpenWater);

    // 19802: the question, the window stays.
    Send(w, 19802, QByteArray());
    QVERIFY(w.isVisible());
    QVERIFY(w.Confirm()->isVisible());
    QCOMPARE(w.Confirm()->GetType(), 5);
    w.Confirm()->hide();
    w.SaveAndCloseNow();
}

void DownloaderTest::intakeSdkAndPlatform()
{
    CDownloader w;
    w.show();
    SendTask(w, Request("p1", 10));
    // The first task brings the SDK up, and the window keeps the request's AppKey.
    QVERIFY(gbInitNetQuvex);
    QCOMPARE(w.AppKey(), QStringLiteral("app-KEY-9876543210"));
    // First request after an empty OldPlatAddr: no question.
    QVERIFY(!w.Confirm()->isVisible());

    // An AppKey that differs only in letter case replaces the stored one, so the window compares
    // keys case-sensitively.
    QJsonObject other = Request("p2", 10);
    other["AppKey"] = "APP-key-9876543210";
    SendTask(w, other);
    QCOMPARE(w.AppKey(), QStringLiteral("APP-key-9876543210"));

    // A changed platform: written, asked, and the SDK starts again there.
    const std::string before = CTesmarWapper::LibPlatAddr();
    QVERIFY(!before.empty());
    // Vorla.ini is rewritten to name another platform, and OldPlatAddr holds the address before
    // it, so the next request meets a changed platform.
    WriteIni("https://other.quvex.example");
    CDLConfigOper::ResetRememberedAddressesForTest();
    CDLConfigOper::WriteIni("Quvex", "OldPlatAddr", "https://open.quvex.example");
    LogCapture log;
    SendTask(w, Request("p3", 10));
    // Stopped, then started with the new address before the task's token
    // went anywhere.
    const QStringList sdk = log.Matching("QuvexTesmarComm::NetQuvex");
    QCOMPARE(sdk.size(), 2);
    QVERIFY(sdk[0].contains("NetQuvexUnInit"));
    QVERIFY(sdk[1].contains("NetQuvexInit"));
    QCOMPARE(QString::fromStdString(CTesmarWapper::LibPlatAddr()), QStringLiteral("https://other.quvex.example"));
    QVERIFY(CTesmarWapper::LibPlatAddr() != before);
    // OldPlatAddr is written without holding up the answer, as the next test shows, so the test
    // waits for the new address to reach the file.
    QVERIFY(SpinUntil(
        [] { return CDLConfigOper::ReadIni("Quvex", "OldPlatAddr", QString()) == "https://other.quvex.example"; }));
    QVERIFY(w.Confirm()->isVisible());
    QCOMPARE(w.Confirm()->GetType(), 5);
    // The task is accepted although the question is showing.
    QVERIFY(w.HasTask("p3"));
    w.Confirm()->hide();
    w.SaveAndCloseNow();
}

// Another program of the user hung while it holds the lock of "Vorla.ini":
// hand-offs from a changed platform are still answered at once, the question
// comes once for two of them in a row, and the new address reaches the file
// once the holder has gone.
void DownloaderTest::platformChangeIsAnsweredPastAHungSettingsWriter()
{
    // The same changed platform as in intakeSdkAndPlatform, set up before the window exists, so
    // its first request already meets the change.
    WriteIni("https://other.quvex.example");
    CDLConfigOper::ResetRememberedAddressesForTest();
    QVERIFY(CDLConfigOper::WriteIni("Quvex", "OldPlatAddr", "https://open.quvex.example"));
    CDownloader w;
    w.show();
    // The holder takes the lock that guards writes to Vorla.ini and keeps it; Why() says why, if
    // it could not take it.
    suite::HungLockHolder holder(win32::ProfileWriteLockPath(CDLConfigOper::GetIniPath().toStdString()));
    QVERIFY2(holder.Holding(), holder.Why().c_str());
    // Each hand-off must be answered within kBusyMachineLateness although the address cannot be
    // written. h1 raises the question, and h2, bringing the same change again, does not.
    for (const char *index : {"h1", "h2"}) {
        QElapsedTimer answered;
        answered.start();
        SendTask(w, Request(index, 10));
        const qint64 took = answered.elapsed();
        QVERIFY2(took <= suite::kBusyMachineLateness.count(),
                 qPrintable(QStringLiteral("%1 answered after %2 ms").arg(index).arg(took)));
        QVERIFY(w.HasTask(index));
        QCOMPARE(w.Confirm()->isVisible(), qstrcmp(index, "h1") == 0);
        w.Confirm()->hide();
    }
    // While the lock is held, the file still has the old address; after LetGo the pending write
    // gets through.
    QCOMPARE(CDLConfigOper::ReadIni("Quvex", "OldPlatAddr", QString()), QStringLiteral("https://open.quvex.example"));
    holder.LetGo();
    QVERIFY(SpinUntil(
        [] { return CDLConfigOper::ReadIni("Quvex", "OldPlatAddr", QString()) == "https://other.quvex.example"; }));
    w.SaveAndCloseNow();
}

// The settings file refuses every write (a folder stands where its lock
// goes): the question comes once for the session though the address it was
// about cannot be saved, and the file keeps the address before.
void DownloaderTest::platformChangeIsAskedOnceWhenItCannotBeSaved()
{
    WriteIni("https://other.quvex.example");
    CDLConfigOper::ResetRememberedAddressesForTest();
    QVERIFY(CDLConfigOper::WriteIni("Quvex", "OldPlatAddr", "https://open.quvex.example"));
    // What the write before left there makes way for the folder.
    const QString lock = QString::fromStdString(win32::ProfileWriteLockPath(CDLConfigOper::GetIniPath().toStdString()));
    // The lock file left by the write just above is removed, so a directory can be made at its
    // path.
    QFile::remove(lock);
    QVERIFY(QDir().mkdir(lock));
    // Captures only warnings and above, where the refused write is reported.
    suite::LogCapture log(suite::LogCapture::AtLevel(TRESSIC_WARN));
    CDownloader w;
    w.show();
    // The question shows for r1 only. Waiting for the refusal before sending r2 makes sure r2
    // comes after a failed save, not during it.
    for (const char *index : {"r1", "r2"}) {
        SendTask(w, Request(index, 10));
        QVERIFY(w.HasTask(index));
        QCOMPARE(w.Confirm()->isVisible(), qstrcmp(index, "r1") == 0);
        w.Confirm()->hide();
        // Refused before the next hand-off comes.
        QVERIFY(SpinUntil([&log] { return log.Contains("[Quvex] OldPlatAddr failed"); }));
    }
    QCOMPARE(CDLConfigOper::ReadIni("Quvex", "OldPlatAddr", QString()), QStringLiteral("https://open.quvex.example"));
    w.SaveAndCloseNow();
}

void DownloaderTest::downloadsToFinishAndSurvivesRestart()
{
    QString name;
    {
        CDownloader w;
        QAbstractItemModelTester tester(w.Model());
        w.show();
        // A slow pace, so the task is still running when it passes 5 percent and the window closes
        // mid-download.
        halvane::SetDownloadPace(4);
        SendTask(w, Request("r1", 120));
        QVERIFY(w.HasTask("r1"));
        QVERIFY(SpinUntil([&] {
            return !w.DownloadingTasks().isEmpty() && w.DownloadingTasks().first()->statusInfo.percent > 0.05;
        }));
        // The name given at intake, which every later run must keep.
        name = w.DownloadingTasks().first()->strFileName;
        QVERIFY(!name.isEmpty());
        w.SaveAndCloseNow();
    }
    QStringList rows;
    OpenDatabases();
    // Exactly one unfinished row, carrying the request's bOpenWater and user name.
    QVERIFY(SqlMgr::getInstance()->selectAllDownloadData(rows));
    QCOMPARE(rows.size(), 1);
    STORED_TASK stored;
    QVERIFY(StoredTaskRecord::FromJson(rows.first(), stored));
    QVERIFY(stored.bOpenWater);
    QCOMPARE(stored.strUserName, QStringLiteral("tester"));
    // Released so that each run below opens the databases itself.
    SqlMgr::releaseInstance();

    halvane::SetDownloadPace(64);
    // Run 0 restores the task and saves at once, without progress, so run 1 checks a task that was
    // restored and saved again. Run 1 then lets it finish at pace 64.
    for (int run = 0; run < 2; ++run) {
        CDownloader w;
        QAbstractItemModelTester tester(w.Model());
        w.show();
        QVERIFY(w.HasTask("r1"));
        QCOMPARE(w.DownloadingTasks().first()->strFileName, name);
        QVERIFY(w.DownloadingTasks().first()->bOpenWater);
        if (run == 0) {
            w.SaveAndCloseNow();
            SqlMgr::releaseInstance();
            continue;
        }
        QVERIFY(SpinUntil([&] { return w.CompletedTasks().size() == 1; }, 120000));
        QVERIFY(!w.HasTask("r1"));
        QCOMPARE(w.CompletedTasks().first()->strFileName, name);
        const QString path = w.CompletedTasks().first()->request.path.strOutputPath;
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(QFileInfo(path).fileName(), name);
        // The thumbnail sits beside the video, with the same base name and a .jpg suffix.
        QVERIFY(QFileInfo::exists(QFileInfo(path).path() + "/" + QFileInfo(path).completeBaseName() + ".jpg"));
        QVERIFY(w.DownloadingTasks().isEmpty());
        w.SaveAndCloseNow();
    }
    QStringList finished;
    OpenDatabases();
    // After the finish there is one finished row and no unfinished row left.
    SqlMgr::getInstance()->selectAllFinishData(finished);
    QCOMPARE(finished.size(), 1);
    rows.clear();
    SqlMgr::getInstance()->selectAllDownloadData(rows);
    QCOMPARE(rows.size(), 0);
}

void DownloaderTest::schedulerIgnoresShownListAndRefusals()
{
    CDownloader w;
    QAbstractItemModelTester tester(w.Model());
    w.show();
    halvane::SetDownloadPace(1);
    // The first task's folder has no room: it is refused and must not block the rest.
    const QString full = g_dir->path() + "/full";
    QDir().mkpath(full);
    // Free space is 0 bytes below full and 1 << 40 bytes elsewhere, so only the request pointed at
    // full lacks room.
    CDlHooks::SetFreeSpaceFunction([full](const std::string &path, uint64_t *bytes) {
        *bytes = QString::fromStdString(path).startsWith(full) ? 0 : (uint64_t(1) << 40);
        return true;
    });
    // Eight tasks over distinct ten-minute ranges; only s5 downloads into full.
    for (int i = 0; i < 8; ++i) {
        QJsonObject o = Request(QStringLiteral("s%1").arg(i), 600, i * 600);
        if (i == 5)
            o["strDownloadPath"] = full;
        SendTask(w, o);
    }
    // All eight are listed, five run and three wait.
    QCOMPARE(w.DownloadingTasks().size(), 8);
    QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 5);
    QVERIFY(SpinUntil([&] { return w.DownloadingTasks().first()->statusInfo.status == 2; }));
    // Pause one, show the finished list, and schedule.
    w.onTaskOper(w.Model()->index(0, 3), 2);
    QCOMPARE(w.DownloadingTasks().first()->statusInfo.status, 3);
    w.Form()->status_listWidget->setCurrentRow(2);
    QVERIFY(SpinUntil([] { return CDlTaskLayer::instance()->RunningCount() < 5; }));
    w.RunScheduleStep();
    QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 5);
    // s5 is refused for space; s6 behind it starts, though the finished list is shown.
    QVERIFY(CDlTaskLayer::instance()->JobOf("s5") == nullptr);
    QVERIFY(CDlTaskLayer::instance()->JobOf("s6") != nullptr);
    w.SaveAndCloseNow();
}

void DownloaderTest::deleteRemovesOnlyOwnFiles()
{
    CDownloader w;
    w.show();
    // del_file is set to 1 over the stored settings; the lambda is called at once to build the
    // map.
    CDLConfigOper::WriteConfig([] {
        QVariantMap c = CDLConfigOper::ReadConfig();
        c["del_file"] = "1";
        return c;
    }());
    // Another task's recordings of the same channel in the same folder.
    const QString other = Folder() + QString::fromUtf8("/旗舰店_大门1_other.mp4");
    const QString otherJpg = Folder() + QString::fromUtf8("/旗舰店_大门1_other.jpg");
    // One byte each is enough, since only their existence is checked at the end.
    for (const QString &f : {other, otherJpg}) {
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    halvane::SetDownloadPace(1);
    SendTask(w, Request("d1", 300));
    // Waits until the engine has reported the output path, so the file that should go is known and
    // exists.
    QVERIFY(SpinUntil([&] {
        return !w.DownloadingTasks().isEmpty() && !w.DownloadingTasks().first()->request.path.strOutputPath.isEmpty();
    }));
    const QString target = w.DownloadingTasks().first()->request.path.strOutputPath;
    QVERIFY(QFileInfo::exists(target));
    // Row 1 of the status list, where the unfinished tasks are shown.
    w.Form()->status_listWidget->setCurrentRow(1);
    // Confirm type 1 with the task index as data, accepted through onConfirmOk as the dialog's OK
    // would.
    CONFIRM_INFO info;
    info.nType = 1;
    info.strData = "d1";
    w.Confirm()->ShowConfirm(info);
    w.onConfirmOk();
    w.Confirm()->hide();
    // The job ends within 30 seconds and the task's file goes after it, while the same-channel
    // files of the other task stay.
    QVERIFY(SpinUntil([] { return CDlTaskLayer::instance()->JobOf("d1") == nullptr; }, 30000));
    QVERIFY(SpinUntil([&] { return !QFileInfo::exists(target); }));
    QVERIFY(QFileInfo::exists(other));
    QVERIFY(QFileInfo::exists(otherJpg));
    QVERIFY(!w.HasTask("d1"));
    QVERIFY(w.DownloadingTasks().isEmpty());
    w.SaveAndCloseNow();
}

void DownloaderTest::saveKeepsTransientRowsAndDropsForeignPlatform()
{
    // Rows stored by an earlier run: one for this platform, one for another.
    SqlMgr::getInstance()->init(SqlMgr::DOWNLOAD_DB);
    // Stores a row straight into the task database, with a 30-second range at noon of RecordedDay
    // and the given platform address.
    const auto store = [](const char *index, const QString &plat) {
        STORED_TASK s;
        s.strTaskIndex = index;
        s.AppKey = "app-KEY-9876543210";
        s.AccessToken = "tok";
        s.QUVEXPlatAddr = plat;
        s.strDeviceSerial = kSerial;
        s.strChannelName = "ch";
        s.iChannelNo = 1;
        s.filePath = Folder() + "/";
        const QDateTime start(RecordedDay(), QTime(12, 0));
        s.strStartTime = start.toString("yyyy-MM-dd hh:mm:ss");
        s.strEndTime = start.addSecs(30).toString("yyyy-MM-dd hh:mm:ss");
        QVERIFY(StoredTaskRecord::Store(s));
    };
    // keep has no address of its own; foreign names another platform.
    store("keep", QString());
    store("foreign", "https://elsewhere.example");
    SqlMgr::releaseInstance();
    {
        // The next SDK start fails while the window restores the stored rows.
        halvane::faults::FailNextCall("Tesmar_InitLib", 10001, "no network");
        CDownloader w;
        w.show();
        // Neither row is shown. Each gives a notice with its folder in front: one for the failed
        // start and one for the parameters.
        QVERIFY(!w.HasTask("keep"));
        QVERIFY(!w.HasTask("foreign"));
        QVERIFY(HasNotice(QStringLiteral("%1任务接口初始化失败.").arg(Folder() + "/")));
        QVERIFY(HasNotice(QStringLiteral("%1任务参数异常.").arg(Folder() + "/")));
        w.SaveAndCloseNow();
    }
    QStringList rows;
    OpenDatabases();
    SqlMgr::getInstance()->selectAllDownloadData(rows);
    // Only keep remains stored, and the next start, with no injected failure, shows it.
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows.first().contains("keep"));
    SqlMgr::releaseInstance();
    {
        CDownloader w;
        w.show();
        QVERIFY(w.HasTask("keep"));
        w.SaveAndCloseNow();
    }
}

void DownloaderTest::guardsUseInjectedClock()
{
    CDownloader w;
    w.show();
    halvane::SetDownloadPace(1);
    SendTask(w, Request("g1", 600));
    QVERIFY(SpinUntil([&] { return w.DownloadingTasks().first()->statusInfo.status == 2; }));
    const QModelIndex row = w.Model()->index(0, 3);
    // After op 2 the status reads 3. The clock then reads 1001, 1002 and 1004 for the next three
    // operations, each refused with the same notice, and 1009 for the one that goes through.
    w.onTaskOper(row, 2);
    QCOMPARE(w.DownloadingTasks().first()->statusInfo.status, 3);
    g_now += 1;
    w.onTaskOper(row, 3);
    QVERIFY(HasNotice(QStringLiteral("请不要频繁操作.")));
    g_notices.clear();
    g_now += 1;
    w.onTaskOper(row, 3);
    QVERIFY(HasNotice(QStringLiteral("请不要频繁操作.")));
    g_notices.clear();
    g_now += 2;
    w.onStartAll();
    QVERIFY(HasNotice(QStringLiteral("请不要频繁操作.")));
    g_notices.clear();
    g_now += 5;
    w.onStartAll();
    QVERIFY(g_notices.isEmpty());
    // After start all, start is disabled and stop enabled.
    QVERIFY(!w.Form()->all_start_Button_->isEnabled());
    QVERIFY(w.Form()->all_stop_Button_->isEnabled());
    w.SaveAndCloseNow();
}

void DownloaderTest::searchAndTitles()
{
    CDownloader w;
    w.show();
    // The labels give each list's count in full-width brackets, and both tool buttons are off
    // while there is no task.
    QCOMPARE(w.findChild<QLabel *>("DL_label_downloading")->text(), QStringLiteral("正在下载（0）"));
    QCOMPARE(w.findChild<QLabel *>("DL_label_completed")->text(), QStringLiteral("已完成（0）"));
    QVERIFY(!w.Form()->all_start_Button_->isEnabled());
    QVERIFY(!w.Form()->all_stop_Button_->isEnabled());
    halvane::SetDownloadPace(1);
    SendTask(w, Request("q1", 600));
    QCOMPARE(w.findChild<QLabel *>("DL_label_downloading")->text(), QStringLiteral("正在下载（1）"));
    const QString name = w.DownloadingTasks().first()->strFileName;
    // Searches for the name's first four characters with their letter case flipped: upper when
    // lower case leaves them as they are, lower otherwise. Any letters there match only if the
    // search ignores case.
    w.Form()->search_line_edit_->setText(name.mid(0, 4).toLower() == name.mid(0, 4) ? name.mid(0, 4).toUpper()
                                                                                    : name.mid(0, 4).toLower());
    w.onQueryTaskName();
    QVERIFY(w.IsSearching());
    QCOMPARE(w.SearchTasks().size(), 1);
    w.Form()->search_line_edit_->setText("no-such-name");
    w.onQueryTaskName();
    // A search with no match raises the empty-result notice, looked up through tr so the text
    // matches with or without a translation loaded.
    QVERIFY(HasNotice(QObject::tr("zelm_client_common_search_empty_result")));
    const QString shots = qEnvironmentVariable("DL_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        w.resize(1100, 700);
        w.grab().save(shots + "/downloader-window.png");
    }
    w.SaveAndCloseNow();
}

namespace {
// The last map handed to CaptureWrite; tests clear it to see whether a write happened at all.
QVariantMap g_written;
// What CaptureWrite answers; settingsDialog sets it false to make a save fail, then back to true.
bool g_writeResult = true;
// Installed through SetWriteFunctionForTest, it keeps the map the dialog writes and answers with
// g_writeResult, so the test chooses a save's outcome.
bool CaptureWrite(const QVariantMap &config)
{
    g_written = config;
    return g_writeResult;
}
} // namespace

namespace {
// Whether the table's empty middle shows the no-data picture (drawn by the
// table behind its viewport): pixels there that differ from the ground.
bool ShowsNoDataPicture(QTableView *table)
{
    // Pending events run first, so a style-sheet change made just before is painted in the grab.
    QCoreApplication::processEvents();
    const QImage shot = table->grab().toImage();
    // The ground colour is taken two pixels in from the bottom-right corner.
    const QRgb ground = shot.pixel(shot.width() - 2, shot.height() - 2);
    const QPoint middle = shot.rect().center();
    int differing = 0;
    // A 120 by 96 box around the centre, 11520 pixels. valid() skips pixels outside a small grab,
    // and more than 100 differing pixels count as a picture, so a few stray ones do not.
    for (int y = middle.y() - 48; y < middle.y() + 48; ++y)
        for (int x = middle.x() - 60; x < middle.x() + 60; ++x)
            differing += shot.valid(x, y) && shot.pixel(x, y) != ground ? 1 : 0;
    return differing > 100;
}
} // namespace

void DownloaderTest::emptyTableShowsTheNoDataPicture()
{
    CDownloader w;
    w.resize(1100, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTableView *table = w.Form()->dl_task_tableView;
    // Empty at start: the picture shows, and the style sheet in force is kept for comparison.
    QVERIFY2(ShowsNoDataPicture(table), "no picture in the empty table");
    const QString sheet = table->styleSheet();

    halvane::SetDownloadPace(1);
    SendTask(w, Request("n1", 40));
    QCOMPARE(w.Model()->rowCount(), 1);
    // With one row the picture is gone and the table's style sheet has changed.
    QVERIFY2(!ShowsNoDataPicture(table), "the picture stays under a row");
    const QString withRows = table->styleSheet();
    QVERIFY(withRows != sheet);

    // The empty finished list brings it back, the unfinished list takes it away.
    w.Form()->status_listWidget->setCurrentRow(2);
    // Row 2 of the status list shows the finished tasks, and there are none here.
    QCOMPARE(w.Model()->rowCount(), 0);
    QVERIFY2(ShowsNoDataPicture(table), "no picture in the empty finished list");
    w.Form()->status_listWidget->setCurrentRow(1);
    QCOMPARE(w.Model()->rowCount(), 1);
    QVERIFY2(!ShowsNoDataPicture(table), "the picture stays under a row");
    // One row more leaves the sheet as it is.
    SendTask(w, Request("n2", 40, 600));
    QCOMPARE(w.Model()->rowCount(), 2);
    // So the sheet follows whether the table is empty, not how many rows it has.
    QCOMPARE(table->styleSheet(), withRows);
    w.SaveAndCloseNow();
}

void DownloaderTest::settingsDialog()
{
    CDownloader w;
    w.show();
    // The dialog exists along with the window, and the settings button is visible in it.
    CDownloadConfigWidget *dialog = w.ConfigWidget();
    QVERIFY(dialog);
    QVERIFY(w.Form()->system_config_button->isVisibleTo(&w));
    // The task layer wrote the defaults: Save is enabled on a fresh install.
    w.onSetConfig();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->SaveButton()->isEnabled());

    // Each case overlays its keys on what the previous case left stored, so later cases carry
    // earlier values. The third case keeps dl_max 25 and shows 5, and the last keeps package 1000
    // and so still selects 2; 0 and 25 both show 5.
    struct Case {
        QVariantMap config;
        QString maxText;
        int pack;
    };
    const Case cases[] = {
        {{{"dl_max", "0"}}, "5", 1},   {{{"dl_max", "25"}}, "5", 1},  {{{"package", 1073741824LL}}, "5", 2},
        {{{"package", 1000}}, "5", 2}, {{{"dl_max", "10"}}, "10", 2},
    };
    for (const Case &c : cases) {
        QVariantMap config = CDLConfigOper::ReadConfig();
        for (auto it = c.config.begin(); it != c.config.end(); ++it)
            config.insert(it.key(), it.value());
        QVERIFY(CDLConfigOper::WriteConfig(config));
        // ReadConfig makes the open dialog show what was just stored.
        dialog->ReadConfig();
        QCOMPARE(dialog->MaxList()->currentText(), c.maxText);
        QCOMPARE(dialog->PackSelector()->GetSelected(), c.pack);
    }

    // From here, the dialog's save writes into g_written.
    CDownloadConfigWidget::SetWriteFunctionForTest(&CaptureWrite);
    // AutoSwitch is checked first, so the reset is seen to clear it. After reset and save, package
    // is 536870912 (512 MiB), dl_max is 5 and all three switches are 0.
    dialog->AutoSwitch()->setChecked(true);
    dialog->onResetConfig();
    dialog->onSaveConfig();
    QCOMPARE(g_written.value("package").toULongLong(), 536870912ULL);
    QCOMPARE(g_written.value("dl_max").toString(), QStringLiteral("5"));
    for (const char *key : {"dl_auto", "del_file", "dl_sound"})
        QCOMPARE(g_written.value(key).toString(), QStringLiteral("0"));
    // A save hides the dialog; its notice comes later, hence the waits.
    QVERIFY(!dialog->isVisible());
    QVERIFY(SpinUntil([] { return HasNotice(QStringLiteral("Setting save success!")); }));
    // With the write answering false, the same save gives the failure notice.
    g_writeResult = false;
    w.onSetConfig();
    dialog->onSaveConfig();
    QVERIFY(SpinUntil([] { return HasNotice(QStringLiteral("Setting save failed!")); }));
    g_writeResult = true;
    CDownloadConfigWidget::SetWriteFunctionForTest(nullptr);

    // Escape hides without saving.
    g_written.clear();
    w.onSetConfig();
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QVERIFY(g_written.isEmpty());

    const QString shots = qEnvironmentVariable("DL_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        w.onSetConfig();
        QDir().mkpath(shots);
        dialog->grab().save(shots + "/download-settings.png");
        dialog->hide();
    }
    w.SaveAndCloseNow();
}

void DownloaderTest::settingsDialogOpensOverTheWindow()
{
    CDownloader w;
    w.resize(700, 500);
    w.show();
    CDownloadConfigWidget *dialog = w.ConfigWidget();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Window centres: the screen's middle, off it to one side, then the other;
    // the dialog sits on the window's centre, pushed back onto the screen.
    const QPoint centres[] = {area.center(), area.center() + QPoint(37, -21), area.bottomRight(), area.topLeft()};
    for (const QPoint &centre : centres) {
        // The window is moved so that its frame's centre lies on centre.
        w.move(centre - QPoint(w.frameGeometry().width() / 2, w.frameGeometry().height() / 2));
        w.onSetConfig();
        QVERIFY(dialog->isVisible());
        const QRect placed = dialog->frameGeometry();
        QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("centre %1,%2: dialog at %3,%4 %5x%6")
                                                       .arg(centre.x())
                                                       .arg(centre.y())
                                                       .arg(placed.x())
                                                       .arg(placed.y())
                                                       .arg(placed.width())
                                                       .arg(placed.height())));
        // The place where the dialog would stand if centred on the window. Only when that place
        // fits on the screen must the dialog's centre match the window's, within 2 pixels of
        // rounding; otherwise it only has to stay on the screen.
        const QRect wanted(centre - QPoint(placed.width() / 2, placed.height() / 2), placed.size());
        if (area.contains(wanted))
            QVERIFY((placed.center() - w.frameGeometry().center()).manhattanLength() <= 2);
        dialog->hide();
    }
    w.SaveAndCloseNow();
}

void DownloaderTest::maxDownloadsSettingSetsTheEngineLimit()
{
    // A value the list does not have stands for its default, as the dialog shows it.
    struct Case {
        QVariant stored;
        int limit;
    } cases[] = {{"2", 2}, {"10", 10}, {"20", 20}, {20, 20}, {"0", 5}, {"25", 5}, {"abc", 5}, {QVariant(), 5}};
    for (const Case &c : cases) {
        StoreSettings({{"dl_max", c.stored}});
        // One window per case, since the limit is set when the window is built.
        CDownloader w;
        QCOMPARE(CDlTaskLayer::instance()->MaxRunning(), c.limit);
        w.SaveAndCloseNow();
    }

    // No settings saved yet: the first settings the program writes hold 5,
    // and the dialog shows what runs.
    QVERIFY(QFile::remove(CDLConfigOper::ConfigPath()));
    {
        CDownloader w;
        QCOMPARE(CDlTaskLayer::instance()->MaxRunning(), 5);
        w.onSetConfig();
        QCOMPARE(w.ConfigWidget()->MaxList()->currentText(), QStringLiteral("5"));
        w.SaveAndCloseNow();
    }

    StoreSettings({{"dl_max", "2"}});
    CDownloader w;
    w.show();
    halvane::SetDownloadPace(1);
    for (int i = 0; i < 4; ++i)
        SendTask(w, Request(QStringLiteral("x%1").arg(i), 600, i * 600));
    // With a limit of 2, only two of the four tasks start, and a scheduling step changes nothing.
    QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 2);
    w.RunScheduleStep();
    QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 2);

    // Saving 3 in the dialog lets one more start at the next scheduling step.
    w.onSetConfig();
    CDownloadConfigWidget *dialog = w.ConfigWidget();
    dialog->MaxList()->setCurrentIndex(dialog->MaxList()->findText("3"));
    dialog->onSaveConfig();
    // The saved value reaches the engine at once, but the third task starts only at the next
    // scheduling step.
    QCOMPARE(CDlTaskLayer::instance()->MaxRunning(), 3);
    w.RunScheduleStep();
    QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 3);
    w.SaveAndCloseNow();
}

void DownloaderTest::autoRunSettingWritesTheAutostartEntry()
{
    // init() pointed XDG_CONFIG_HOME into the temporary folder, so the entry is made there.
    const QString entry = g_dir->path() + "/config/autostart/Downloader.desktop";
    CDownloader w;
    w.onSetConfig();
    CDownloadConfigWidget *dialog = w.ConfigWidget();
    // There is no entry before the first save with the switch on. After it, the file starts with
    // the desktop-entry header and declares an application.
    QVERIFY(!QFile::exists(entry));
    dialog->AutoSwitch()->setChecked(true);
    dialog->onSaveConfig();
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QVERIFY2(text.startsWith("[Desktop Entry]\n"), qPrintable(text));
    QVERIFY2(text.contains("\nType=Application\n"), qPrintable(text));
    // The program's path, quoted: it may hold spaces.
    QVERIFY2(text.contains(QString("\nExec=\"%1/Down loader\"\n").arg(g_dir->path())), qPrintable(text));
    QVERIFY(SpinUntil([] { return HasNotice(QStringLiteral("Setting save success!")); }));

    // Switched off again: the entry goes; saving off with no entry is fine.
    for (int round = 0; round < 2; ++round) {
        w.onSetConfig();
        dialog->AutoSwitch()->setChecked(false);
        dialog->onSaveConfig();
        QVERIFY(!QFile::exists(entry));
    }

    // An autostart folder that cannot be made is reported, not hidden.
    QVERIFY(QDir(g_dir->path() + "/config/autostart").removeRecursively());
    // A plain file now stands where the autostart folder goes.
    QFile blocker(g_dir->path() + "/config/autostart");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    g_notices.clear();
    w.onSetConfig();
    dialog->AutoSwitch()->setChecked(true);
    dialog->onSaveConfig();
    QVERIFY(SpinUntil([] { return HasNotice(QStringLiteral("Setting save failed!")); }));
    w.SaveAndCloseNow();
}

void DownloaderTest::finishSoundPlaysOnlyWhenSwitchedOn()
{
    // From here the test takes what the program plays on the effect port through
    // TakeCapturedSound.
    mavro::faults::CaptureSound(true);
    for (bool on : {false, true}) {
        // Off first, then on, each time with a fresh window built after the setting is stored.
        StoreSettings({{"dl_sound", on ? "1" : "0"}});
        CDownloader w;
        w.show();
        halvane::SetDownloadPace(16);
        const QString index = on ? "s1" : "s0";
        SendTask(w, Request(index, 10));
        QVERIFY(SpinUntil([&] { return w.CompletedTasks().size() == 1; }, 120000));
        if (on) {
            // The built-in chime: there is no sound file beside the program.
            const size_t chime = mavro::SoundEffect::Chime(CFinishSound::kChimeRate).size();
            std::vector<short> played;
            // Samples are gathered until at least one chime's worth has come, then must equal it
            // exactly, so the chime played once, at kChimeRate.
            QVERIFY(SpinUntil(
                [&] {
                    const std::vector<short> more = mavro::faults::TakeCapturedSound(mavro::kSoundEffectPort);
                    played.insert(played.end(), more.begin(), more.end());
                    return played.size() >= chime;
                },
                10000));
            QCOMPARE(played.size(), chime);
            QCOMPARE(mavro::faults::CapturedSoundRate(mavro::kSoundEffectPort), CFinishSound::kChimeRate);
        }
        w.SaveAndCloseNow();
        // Its thread has ended with the window: what it played is all there is.
        if (!on)
            QVERIFY(mavro::faults::TakeCapturedSound(mavro::kSoundEffectPort).empty());
    }
}

void DownloaderTest::finishSoundReadsTheWaveFile()
{
    // A 16-bit stereo wave file is mixed to mono; anything else is refused.
    QByteArray wave = "RIFF____WAVEfmt ";
    const auto u32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
    const auto u16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
    // A 16-byte fmt chunk: format 1, 2 channels, 8000 frames per second, 32000 bytes per second, 4
    // bytes per frame and 16 bits. Then an 8-byte data chunk holding two stereo frames.
    wave += u32(16) + u16(1) + u16(2) + u32(8000) + u32(32000) + u16(4) + u16(16);
    // Each frame is averaged to one sample: (100 + 300) / 2 = 200 and (-200 + -400) / 2 = -300,
    // the values expected below.
    wave += "data" + u32(8) + u16(100) + u16(300) + u16(quint16(-200)) + u16(quint16(-400));
    // Counting the bytes appended above, offset 20 holds the format, 34 the bits per sample and 40
    // the data chunk's length; the cases overwrite these.
    struct Case {
        const char *what;
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {"stereo 16-bit", wave, true},
        {"8-bit", QByteArray(wave).replace(34, 2, u16(8)), false},
        {"not PCM", QByteArray(wave).replace(20, 2, u16(3)), false},
        {"data before fmt", "RIFF____WAVEdata" + u32(2) + u16(1), false},
        {"chunk longer than the file", QByteArray(wave).replace(40, 4, u32(1000)), false},
        {"no RIFF", "hello", false},
    };
    for (const Case &c : cases) {
        // The same file is truncated and rewritten for each case.
        const QString path = g_dir->path() + "/download_complete.wav";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        std::vector<short> samples;
        int rate = 0;
        QCOMPARE(CFinishSound::ReadWave(path, &samples, &rate), c.ok);
        if (c.ok) {
            QCOMPARE(rate, 8000);
            QCOMPARE(samples, std::vector<short>({200, -300}));
        }
    }
}

void DownloaderTest::shadowOnlyWithACompositor()
{
    // Without a compositor the translucent margin would be painted white.
    struct Case {
        int compositor;
        bool translucent;
        int margin;
    } cases[] = {{0, false, 0}, {1, true, 11}};
    for (const Case &c : cases) {
        CSkinHelper::SetCompositorForTest(c.compositor);
        CDownloader w;
        QCOMPARE(w.testAttribute(Qt::WA_TranslucentBackground), c.translucent);
        QCOMPARE(w.Form()->gridLayout_3->contentsMargins(), QMargins(c.margin, c.margin, c.margin, c.margin));
        QCOMPARE(w.Form()->w->graphicsEffect() != nullptr, c.translucent);
        QCOMPARE(w.Confirm()->testAttribute(Qt::WA_TranslucentBackground), c.translucent);
        w.SaveAndCloseNow();
    }
    // -1 hands the choice back to CSkinHelper's own check.
    CSkinHelper::SetCompositorForTest(-1);
    // Offscreen there is no desktop to composite.
    QVERIFY(!CSkinHelper::instance()->CompositorRunning());
}

namespace {

// The program's look: its translations, sheets and style, as main() sets them.
// The window's picture with a separate top-level window (a dialog, a tool
// tip) drawn where it stands over it.
QPixmap WithPopup(QWidget &w, QWidget *popup)
{
    // Top-level frame geometries are in screen coordinates, so their difference places the popup's
    // grab on the window's grab. A hidden or null popup leaves the window's picture alone.
    QPixmap picture = w.grab();
    if (popup && popup->isVisible()) {
        QPainter painter(&picture);
        painter.drawPixmap(popup->frameGeometry().topLeft() - w.frameGeometry().topLeft(), popup->grab());
    }
    return picture;
}

// While an instance lives, the application runs with the program's translation, style sheet and
// CCustomStyle, and a non-debug Qt message that reads like a missing file sets a flag. The
// destructor undoes each of these in reverse order.
class ProgramLook {
public:
    ProgramLook()
    {
        const QString bin = qEnvironmentVariable("SUITE_BIN_DIR");
        // Loaded() reports whether the translation file was found; the translator is installed
        // either way.
        m_bLoaded = m_translator.load(bin + "/language/zh_CN/Downloader.qm");
        QCoreApplication::installTranslator(&m_translator);
        const QString toolkit = QStringLiteral(":/qss/Pellix/");
        const QString skin = bin + "/skin/redblack/qss/";
        // The sheet is Host.qss, then each file of the toolkit's resource folder, then each file
        // of the skin folder, appended in that order.
        QString sheet = Pellix::CFile::ReadAll(QStringLiteral(":/Pellix/Host.qss"));
        sheet += Pellix::CFile::ReadAll(QDir(toolkit).entryList(QDir::Files), toolkit);
        sheet += Pellix::CFile::ReadAll(QDir(skin).entryList(QDir::Files), skin);
        // The current style's name, so the destructor can create a style of that name again.
        m_style = QApplication::style()->objectName();
        QApplication::setStyle(new CCustomStyle());
        qApp->setStyleSheet(sheet);
        // The flag is static and reset here because the handler is a lambda without captures, the
        // only kind that converts to the function pointer qInstallMessageHandler takes.
        g_badResource = false;
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type != QtDebugMsg && (text.contains("Cannot open file") || text.contains("Could not") ||
                                       text.contains("could not") || text.contains("not found")))
                g_badResource = true;
        });
    }
    ~ProgramLook()
    {
        // The handler goes first, so nothing logged during the rest of the teardown reaches the
        // flag.
        qInstallMessageHandler(m_previous);
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(m_style));
        QCoreApplication::removeTranslator(&m_translator);
    }
    static bool BadResource() { return g_badResource; }
    bool Loaded() const { return m_bLoaded; }

private:
    static inline bool g_badResource = false;
    QTranslator m_translator;
    bool m_bLoaded = false;
    QString m_style;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

void DownloaderTest::lookRunningFinishedAndSettings()
{
    // Pictures go to DL_SCREENSHOT_DIR when it is set, otherwise into the temporary folder, which
    // goes with the test.
    const QString shots = qEnvironmentVariable("DL_SCREENSHOT_DIR", g_dir->path());
    QDir().mkpath(shots);
    ProgramLook look;
    QVERIFY(look.Loaded());
    StoreSettings({{"dl_max", "10"}});
    // The compositor choice is taken while the window is built, so it is forced to 0 only for
    // construction: no translucent margin, and the inner widget starts at the window's corner.
    CSkinHelper::SetCompositorForTest(0);
    CDownloader w;
    CSkinHelper::SetCompositorForTest(-1);
    w.resize(1100, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A slow pace for three tasks ten minutes apart; the wait lasts until all three run and each
    // has passed 5 percent.
    halvane::SetDownloadPace(2);
    // Three recordings of one channel, and one more that stays waiting.
    for (int i = 0; i < 3; ++i)
        SendTask(w, Request(QStringLiteral("l%1").arg(i), 40, i * 600));
    QVERIFY(SpinUntil(
        [&] {
            for (const auto &t : w.DownloadingTasks())
                if (t->statusInfo.status != 2 || t->statusInfo.percent < 0.05)
                    return false;
            return w.DownloadingTasks().size() == 3;
        },
        60000));
    QCoreApplication::processEvents();
    // The window's own edge is the window's edge: no white margin around it.
    QCOMPARE(w.Form()->w->geometry().topLeft(), QPoint(0, 0));
    QVERIFY(w.grab().save(shots + "/downloader-running.png"));

    // Fast again to finish all three; then the finished list and the settings dialog are pictured.
    halvane::SetDownloadPace(64);
    QVERIFY(SpinUntil([&] { return w.CompletedTasks().size() == 3; }, 120000));
    w.Form()->status_listWidget->setCurrentRow(2);
    QCoreApplication::processEvents();
    QVERIFY(w.grab().save(shots + "/downloader-finished.png"));

    w.onSetConfig();
    QVERIFY(QTest::qWaitForWindowExposed(w.ConfigWidget()));
    QVERIFY(w.ConfigWidget()->grab().save(shots + "/download-settings.png"));
    // Where the user meets it: over the window.
    QVERIFY(WithPopup(w, w.ConfigWidget()).save(shots + "/download-settings-over-window.png"));
    w.ConfigWidget()->hide();
    // Checked last, so a load message from any of the pictures above counts.
    QVERIFY2(!ProgramLook::BadResource(), "a picture or sheet of the skin did not load");
    w.SaveAndCloseNow();
}

void DownloaderTest::finishedTasksOpenAndClear()
{
    OpenDatabases();
    // Three finished records, of which only b.mp4 has a file on disk.
    const QString present = Folder() + "/b.mp4";
    QFile file(present);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    SaveFinishRecord("a.mp4", Folder() + "/a.mp4", "fa");
    SaveFinishRecord("b.mp4", present, "fb");
    SaveFinishRecord("c.mp4", Folder() + "/c.mp4", "fc");
    SqlMgr::releaseInstance();

    CDownloader w;
    w.show();
    QCOMPARE(w.CompletedTasks().size(), 3);
    QStringList order;
    for (const auto &t : w.CompletedTasks())
        order << t->strFileName;
    // Shown newest first: the last saved record heads the list.
    QCOMPARE(order, QStringList({"c.mp4", "b.mp4", "a.mp4"}));

    w.Form()->status_listWidget->setCurrentRow(2);
    QVERIFY(!w.Form()->all_start_Button_->isVisibleTo(&w));
    QVERIFY(w.Form()->all_clear_Button_->isEnabled());
    QString opened;
    const auto previous = Pellix::CFileLocator::SetHandler(
        [&opened](const Pellix::CFileLocator::struRequest &r) { opened = r.strFilePath; });
    // Op 8 on row 1, b.mp4, hands its path to the file locator. On row 0, c.mp4 with no file, it
    // opens confirm type 0 instead.
    w.onTaskOper(w.Model()->index(1, 3), 8);
    QCOMPARE(opened, present);
    w.onTaskOper(w.Model()->index(0, 3), 8);
    QVERIFY(w.Confirm()->isVisible());
    QCOMPARE(w.Confirm()->GetType(), 0);
    w.Confirm()->hide();
    Pellix::CFileLocator::SetHandler(previous);

    // Clear the finished list: rows leave the database, files stay.
    w.onClear();
    // Clearing with the finished list shown asks type 3. The flag is still false: opening files
    // and asking did not start the SDK.
    QCOMPARE(w.Confirm()->GetType(), 3);
    QVERIFY(!gbInitNetQuvex);
    w.onConfirmOk();
    w.Confirm()->hide();
    QVERIFY(w.CompletedTasks().isEmpty());
    QStringList rows;
    SqlMgr::getInstance()->selectAllFinishData(rows);
    QVERIFY(rows.isEmpty());
    QVERIFY(QFileInfo::exists(present));
    w.SaveAndCloseNow();
}

void DownloaderTest::clearUnfinishedAndAll()
{
    OpenDatabases();
    // A finished record from before, which the type 2 clear must leave.
    SaveFinishRecord("old.mp4", Folder() + "/old.mp4", "old");
    SqlMgr::releaseInstance();
    CDownloader w;
    w.show();
    halvane::SetDownloadPace(1);
    SendTask(w, Request("c1", 600));
    SendTask(w, Request("c2", 600, 600));
    // Both tasks run, and both rows are stored, before the clear.
    QVERIFY(SpinUntil([] { return CDlTaskLayer::instance()->RunningCount() == 2; }));
    QVERIFY(SpinUntil([] {
        QStringList rows;
        SqlMgr::getInstance()->selectAllDownloadData(rows);
        return rows.size() == 2;
    }));

    // Type 2: the unfinished tasks leave the engine, the lists and their database.
    w.onClear();
    QCOMPARE(w.Confirm()->GetType(), 2);
    w.onConfirmOk();
    w.Confirm()->hide();
    QVERIFY(w.DownloadingTasks().isEmpty());
    QVERIFY(w.AllTasks().isEmpty());
    QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 0);
    QStringList rows;
    SqlMgr::getInstance()->selectAllDownloadData(rows);
    QVERIFY(rows.isEmpty());
    QCOMPARE(w.CompletedTasks().size(), 1);

    // Type 4 (no row selected): everything goes.
    SendTask(w, Request("c3", 600));
    w.Form()->status_listWidget->setCurrentRow(-1);
    w.onClear();
    QCOMPARE(w.Confirm()->GetType(), 4);
    w.onConfirmOk();
    w.Confirm()->hide();
    QVERIFY(w.DownloadingTasks().isEmpty());
    QVERIFY(w.CompletedTasks().isEmpty());
    QVERIFY(!w.HasTask("c3"));
    rows.clear();
    SqlMgr::getInstance()->selectAllFinishData(rows);
    QVERIFY(rows.isEmpty());
    w.SaveAndCloseNow();
}

namespace {

// The model row that shows the task.
QModelIndex RowOf(CDownloader &w, const std::string &index)
{
    // Looks in column 3 of each row shown, so it finds a task only in the list the table currently
    // shows, and gives an invalid index otherwise.
    for (int r = 0; r < w.Model()->rowCount(); ++r) {
        const QModelIndex row = w.Model()->index(r, 3);
        if (w.Model()->TaskAt(row) && w.Model()->TaskAt(row)->TaskIndex() == index)
            return row;
    }
    return QModelIndex();
}

quol_downloader::ptr_task_info UnfinishedTask(CDownloader &w, const std::string &index)
{
    // Null when no unfinished task has that index, for example once the task has finished or was
    // refused.
    for (const auto &t : w.DownloadingTasks())
        if (t->TaskIndex() == index)
            return t;
    return nullptr;
}

} // namespace

void DownloaderTest::taskStoppedInItsFirstMomentsKeepsItsName()
{
    QString name;
    QString target;
    {
        CDownloader w;
        w.show();
        halvane::SetDownloadPace(1);
        SendTask(w, Request("m1", 600));
        QVERIFY(w.HasTask("m1"));
        name = w.DownloadingTasks().first()->strFileName;
        // Where the task's file is expected: the download folder plus the name given at intake.
        target = Folder() + "/" + name;
        // Its file is begun, and no progress has told the window its path yet.
        QVERIFY(SpinUntil([&] { return QFileInfo::exists(target); }, 30000));
        QVERIFY(w.DownloadingTasks().first()->request.path.strOutputPath.isEmpty());
        w.SaveAndCloseNow();
    }
    // The begun file outlives the window.
    QVERIFY(QFileInfo::exists(target));
    CDownloader w;
    w.show();
    QVERIFY(w.HasTask("m1"));
    QCOMPARE(w.DownloadingTasks().first()->strFileName, name);
    w.SaveAndCloseNow();
    // No numbered second file was made beside it, so the restored task went on with the name and
    // file it had.
    QVERIFY(!QFileInfo::exists(Folder() + "/" + QFileInfo(name).completeBaseName() + "(1).mp4"));
}

void DownloaderTest::eightTasksRunFiveAtATimeAndFinishToTheFront()
{
    StoreSettings({{"dl_max", "5"}});
    CDownloader w;
    QAbstractItemModelTester tester(w.Model());
    w.show();
    halvane::SetDownloadPace(16);
    // Twenty-second ranges a minute apart: five jobs start, and the three tasks without a job
    // wait.
    for (int i = 0; i < 8; ++i)
        SendTask(w, Request(QStringLiteral("e%1").arg(i), 20, i * 60));
    QCOMPARE(w.DownloadingTasks().size(), 8);
    QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 5);
    int waiting = 0;
    for (const auto &t : w.DownloadingTasks())
        waiting += CDlTaskLayer::instance()->JobOf(t->TaskIndex()) == nullptr ? 1 : 0;
    QCOMPARE(waiting, 3);

    // Each finished task goes to the front of the finished list and leaves
    // the unfinished list (and, by the end, its database).
    QStringList finishedOrder;
    bool misplaced = false;
    const auto indexOf = [](const quol_downloader::ptr_task_info &t) { return QString::fromStdString(t->TaskIndex()); };
    // Each poll runs a scheduling step, then reads the finished list from the front: leading
    // entries not yet in finishedOrder are new finishes. An unknown entry after them is a finish
    // that did not go to the front, and a new finish still among the unfinished is also wrong;
    // either sets misplaced and ends the wait.
    const bool allDone = SpinUntil(
        [&] {
            w.RunScheduleStep();
            const auto &done = w.CompletedTasks();
            int fresh = 0;
            while (fresh < done.size() && !finishedOrder.contains(indexOf(done[fresh])))
                ++fresh;
            for (int i = fresh; i < done.size(); ++i)
                misplaced = misplaced || !finishedOrder.contains(indexOf(done[i]));
            // New finishes are prepended from the back so that finishedOrder matches the
            // front-first list. With [e1, e0] known and [e3, e2, e1, e0] shown, fresh is 2, e2 is
            // prepended first and e3 in front of it.
            for (int i = fresh - 1; i >= 0; --i) {
                finishedOrder.prepend(indexOf(done[i]));
                misplaced = misplaced || UnfinishedTask(w, done[i]->TaskIndex()) != nullptr;
            }
            return misplaced || done.size() == 8;
        },
        180000);
    QVERIFY(!misplaced);
    QVERIFY(allDone);
    QCOMPARE(finishedOrder.size(), 8);
    QStringList shown;
    for (const auto &t : w.CompletedTasks())
        shown << QString::fromStdString(t->TaskIndex());
    // The list shown at the end matches the order in which the finishes were seen.
    QCOMPARE(shown, finishedOrder);
    QVERIFY(w.DownloadingTasks().isEmpty());
    QStringList rows;
    SqlMgr::getInstance()->selectAllDownloadData(rows);
    QVERIFY(rows.isEmpty());
    w.SaveAndCloseNow();
}

void DownloaderTest::continueRefusedByAFullEngineLeavesTheTaskWaiting()
{
    StoreSettings({{"dl_max", "5"}});
    CDownloader w;
    w.show();
    halvane::SetDownloadPace(1);
    for (int i = 0; i < 5; ++i)
        SendTask(w, Request(QStringLiteral("f%1").arg(i), 600, i * 600));
    QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 5);
    QVERIFY(SpinUntil([&] { return UnfinishedTask(w, "f0")->statusInfo.status == 2; }));
    // Op 2 on f0 gives status 3 and frees a place.
    w.onTaskOper(RowOf(w, "f0"), 2);
    QCOMPARE(UnfinishedTask(w, "f0")->statusInfo.status, 3);
    // The freed place goes to a new task: the engine is full again.
    SendTask(w, Request("f5", 600, 3000));
    QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 5);
    // Ten seconds on, past the guard. Op 3 on f0 meets a full engine, leaving f0 at status 1 and
    // the running count at 5.
    g_now += 10;
    w.onTaskOper(RowOf(w, "f0"), 3);
    QCOMPARE(UnfinishedTask(w, "f0")->statusInfo.status, 1);
    QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 5);
    // Once a place is free, the scheduler starts it.
    g_now += 10;
    // Pausing f1 frees a place once the engine lets go, and the next step gives that place to f0.
    w.onTaskOper(RowOf(w, "f1"), 2);
    QVERIFY(SpinUntil([] { return CDlTaskLayer::instance()->RunningCount() < 5; }));
    w.RunScheduleStep();
    QVERIFY(CDlTaskLayer::instance()->JobOf("f0") != nullptr);
    QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 5);
    w.SaveAndCloseNow();
}

void DownloaderTest::toolRowButtonRules()
{
    CDownloader w;
    w.show();
    auto *start = w.Form()->all_start_Button_;
    auto *stop = w.Form()->all_stop_Button_;
    auto *clear = w.Form()->all_clear_Button_;
    // The unfinished list with nothing in it: all three buttons are off.
    w.Form()->status_listWidget->setCurrentRow(1);
    w.onTaskStatusChanged();
    QVERIFY(!start->isEnabled() && !stop->isEnabled() && !clear->isEnabled());

    // Streams of kSerial stall, so the two tasks make no progress while the cases set their
    // statuses by hand.
    halvane::faults::SetStreamFault(kSerial, -1, halvane::faults::StreamFault::Stall);
    SendTask(w, Request("b1", 600));
    SendTask(w, Request("b2", 600, 600));
    struct Case {
        int first, second;
        bool start, stop;
    };
    // In these cases, start follows a task at 3 or 16 and stop a task at 1 or 2, while 8 with 4
    // enables neither. Clear stays on while there are unfinished tasks.
    const Case cases[] = {
        {2, 2, false, true}, {1, 1, false, true}, {3, 3, true, false},  {16, 16, true, false},
        {3, 2, true, true},  {16, 1, true, true}, {8, 4, false, false},
    };
    for (const Case &c : cases) {
        UnfinishedTask(w, "b1")->statusInfo.status = c.first;
        UnfinishedTask(w, "b2")->statusInfo.status = c.second;
        w.onTaskStatusChanged();
        QCOMPARE(start->isEnabled(), c.start);
        QCOMPARE(stop->isEnabled(), c.stop);
        QVERIFY(clear->isEnabled());
    }

    // The finished row: start and stop off, clear only with finished tasks.
    w.Form()->status_listWidget->setCurrentRow(2);
    w.onTaskStatusChanged();
    QVERIFY(!start->isEnabled() && !stop->isEnabled() && !clear->isEnabled());
    w.SaveAndCloseNow();
    // The second window reads the finished record saved in between, and with it clear alone is
    // enabled.
    SqlMgr::releaseInstance();
    OpenDatabases();
    SaveFinishRecord("done.mp4", Folder() + "/done.mp4", "done");
    SqlMgr::releaseInstance();
    CDownloader again;
    again.show();
    again.Form()->status_listWidget->setCurrentRow(2);
    again.onTaskStatusChanged();
    QVERIFY(!again.Form()->all_start_Button_->isEnabled());
    QVERIFY(!again.Form()->all_stop_Button_->isEnabled());
    QVERIFY(again.Form()->all_clear_Button_->isEnabled());
    again.SaveAndCloseNow();
}

void DownloaderTest::storedTasksWithDifferentKeysReinitialiseTheSdk()
{
    SqlMgr::getInstance()->init(SqlMgr::DOWNLOAD_DB);
    const QDateTime start(RecordedDay(), QTime(12, 0));
    int n = 0;
    // Two rows with different AppKeys and ranges ten minutes apart.
    for (const char *key : {"first-KEY-0000000001", "second-KEY-000000002"}) {
        STORED_TASK s;
        s.strTaskIndex = QStringLiteral("k%1").arg(++n);
        s.AppKey = key;
        s.AccessToken = "tok";
        s.strDeviceSerial = kSerial;
        s.strChannelName = "ch";
        s.iChannelNo = 1;
        s.filePath = Folder() + "/";
        s.strStartTime = start.addSecs(n * 600).toString("yyyy-MM-dd hh:mm:ss");
        s.strEndTime = start.addSecs(n * 600 + 30).toString("yyyy-MM-dd hh:mm:ss");
        QVERIFY(StoredTaskRecord::Store(s));
    }
    SqlMgr::releaseInstance();
    LogCapture log;
    CDownloader w;
    w.show();
    QVERIFY(w.HasTask("k1"));
    QVERIFY(w.HasTask("k2"));
    // Restoring them starts the SDK, stops it and starts it again for the other key. Which key
    // ends up current depends on the restore order, which the test leaves open.
    const QStringList sdk = log.Matching("QuvexTesmarComm::NetQuvex");
    QCOMPARE(sdk.size(), 3);
    QVERIFY(sdk[0].contains("NetQuvexInit"));
    QVERIFY(sdk[1].contains("NetQuvexUnInit"));
    QVERIFY(sdk[2].contains("NetQuvexInit"));
    QVERIFY(w.AppKey() == QLatin1String("first-KEY-0000000001") || w.AppKey() == QLatin1String("second-KEY-000000002"));
    w.SaveAndCloseNow();
}

void DownloaderTest::saveKilledBeforeTheRenameKeepsTheOldDatabases()
{
    {
        // The first window stores o1 and o2 and saves normally, leaving the databases the second
        // run starts from.
        CDownloader w;
        w.show();
        halvane::SetDownloadPace(1);
        SendTask(w, Request("o1", 600));
        SendTask(w, Request("o2", 600, 600));
        w.SaveAndCloseNow();
    }
    SqlMgr::releaseInstance();
    // What a kill leaves on disk: the folder as it is between the rows of
    // the new file and its rename. The old file closes meanwhile, its log
    // written into it and then removed; a copy file by file is not taken at
    // one instant as a kill is, so it waits until that close has ended.
    QTemporaryDir snapshot;
    bool oldFileClosed = false;
    // Runs before each database's commit. For the task database, it waits up to 10 seconds for the
    // old file's -wal file to go, then copies every file of the folder into snapshot.
    CDownloader::SetBeforeCommitHookForTest([&snapshot, &oldFileClosed](int db) {
        if (db != SqlMgr::DOWNLOAD_DB)
            return;
        const QDir folder(SqlMgr::Folder());
        oldFileClosed = SpinUntil([&folder] { return !folder.exists(QStringLiteral("download.db-wal")); }, 10000);
        for (const QString &name : folder.entryList(QDir::Files))
            QFile::copy(folder.filePath(name), snapshot.filePath(name));
    });
    {
        CDownloader w;
        w.show();
        QVERIFY(w.HasTask("o1") && w.HasTask("o2"));
        SendTask(w, Request("o3", 600, 1200));
        w.SaveAndCloseNow();
    }
    CDownloader::SetBeforeCommitHookForTest(nullptr);
    SqlMgr::releaseInstance();
    QVERIFY(oldFileClosed);
    // The snapshot holds the new file, not yet renamed.
    QVERIFY(QFileInfo::exists(snapshot.filePath("download.db.new")));

    // The next window opens the snapshot, finds all three tasks and drops the new file that was
    // never renamed.
    SqlMgr::SetFolderForTest(snapshot.path());
    {
        CDownloader w;
        w.show();
        QVERIFY(w.HasTask("o1"));
        QVERIFY(w.HasTask("o2"));
        // Stored when it started, before the save began.
        QVERIFY(w.HasTask("o3"));
        QVERIFY(!QFileInfo::exists(snapshot.filePath("download.db.new")));
        w.SaveAndCloseNow();
    }
    SqlMgr::releaseInstance();
    SqlMgr::SetFolderForTest(QString());
}

void DownloaderTest::saveWaitsForPendingStopsWithinItsBound()
{
    LogCapture log;
    CDownloader w;
    w.show();
    halvane::SetDownloadPace(1);
    SendTask(w, Request("w1", 600));
    // Waits until the job has writers, so that stopping it has a conversion to end.
    QVERIFY(SpinUntil([] {
        DownloadClass *job = CDlTaskLayer::instance()->JobOf("w1");
        return job && job->HasWriters();
    }));
    // The writers' stop waits a second before it ends the conversion.
    CDownloader::SetSaveWaitsForTest(100, 100);
    QElapsedTimer timer;
    timer.start();
    w.SaveAndCloseNow();
    const qint64 took = timer.elapsed();
    CDownloader::SetSaveWaitsForTest(-1, -1);
    QVERIFY2(took < 900, qPrintable(QString::number(took)));
    QCOMPARE(log.Matching("stops still pending after 100 ms").size(), 1);
    // The pending stop finishes on the global thread pool; the test waits for it before reopening
    // the databases.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    // The save wrote the task although its stop was still running.
    SqlMgr::releaseInstance();
    OpenDatabases();
    QStringList rows;
    SqlMgr::getInstance()->selectAllDownloadData(rows);
    QCOMPARE(rows.size(), 1);
}

namespace {

// Holds back the window's timers: its poll never sees what the engine did.
struct TimerBlock : QObject {
    // Installed on the window, it swallows the timer events sent to the window object itself; its
    // children's timers are not filtered.
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Timer; }
};

} // namespace

void DownloaderTest::finishNotYetPolledIsSavedAsFinished()
{
    QString name;
    QString path;
    {
        CDownloader w;
        w.show();
        TimerBlock block;
        // With its timers blocked the window never polls, so the engine's finish stays unseen
        // until the quit.
        w.installEventFilter(&block);
        SendTask(w, Request("f1", 20));
        QVERIFY(w.HasTask("f1"));
        name = w.DownloadingTasks().first()->strFileName;
        QVERIFY(SpinUntil([] {
            DownloadClass *job = CDlTaskLayer::instance()->JobOf("f1");
            return job && job->Status() == quol_downloader::DL_STATUS_FINISHED;
        }));
        // The window still counts the task as unfinished when the quit comes.
        QCOMPARE(w.DownloadingTasks().size(), 1);
        QVERIFY(w.CompletedTasks().isEmpty());
        w.SaveAndCloseNow();
    }
    // No unfinished task is left: the save removed the task database, and
    // writing the finish rows does not make it again.
    QVERIFY(!QFileInfo::exists(SqlMgr::getInstance()->dbPath(SqlMgr::DOWNLOAD_DB)));
    SqlMgr::releaseInstance();
    OpenDatabases();
    QStringList rows;
    SqlMgr::getInstance()->selectAllDownloadData(rows);
    QVERIFY2(rows.isEmpty(), qPrintable(rows.join('\n')));
    SqlMgr::getInstance()->selectAllFinishData(rows);
    QCOMPARE(rows.size(), 1);
    // The finished row is JSON holding the index, the name given at intake and the path of a
    // non-empty file.
    const QJsonObject record = QJsonDocument::fromJson(rows.first().toUtf8()).object();
    QCOMPARE(record.value("strIndex").toString(), QStringLiteral("f1"));
    QCOMPARE(record.value("strFilename").toString(), name);
    path = record.value("strPath").toString();
    QVERIFY(QFileInfo(path).size() > 0);
    SqlMgr::releaseInstance();

    // The next start shows it finished and downloads nothing again.
    CDownloader w;
    w.show();
    QVERIFY(!w.HasTask("f1"));
    QVERIFY(w.DownloadingTasks().isEmpty());
    QCOMPARE(w.CompletedTasks().size(), 1);
    QCOMPARE(w.CompletedTasks().first()->request.path.strOutputPath, path);
    // One video in the folder: nothing was downloaded a second time.
    QCOMPARE(QDir(Folder()).entryList({"*.mp4"}, QDir::Files).size(), 1);
    w.SaveAndCloseNow();
}

void DownloaderTest::focusRectanglesAreNeverDrawn()
{
    // The focus frame a keyboard focus change asks for: the base style draws
    // it, the program's style draws nothing.
    const auto draw = [](QStyle *style) {
        // Asks for keyboard focus on an enabled widget and draws onto a white 64 by 24 image, so
        // any drawing at all differs from blank.
        QStyleOptionFocusRect option;
        option.rect = QRect(2, 2, 60, 20);
        option.state = QStyle::State_Enabled | QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        option.palette = QApplication::palette();
        QImage image(64, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
        return image;
    };
    QImage blank(64, 24, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(base);
    QVERIFY(draw(base.get()) != blank);
    // CCustomStyle wraps a Fusion style of its own, and the frame it draws leaves the image blank.
    CCustomStyle custom(QStyleFactory::create(QStringLiteral("Fusion")));
    QCOMPARE(draw(&custom), blank);
}

namespace {

// Task indices of the stored unfinished rows, as the next start reads them.
QStringList StoredIndices()
{
    // Opens the databases afresh on each call, skips rows that FromJson rejects and sorts the
    // indices, so callers compare them against sorted lists.
    OpenDatabases();
    QStringList rows;
    SqlMgr::getInstance()->selectAllDownloadData(rows);
    QStringList indices;
    for (const QString &row : rows) {
        STORED_TASK s;
        if (StoredTaskRecord::FromJson(row, s))
            indices << s.strTaskIndex;
    }
    indices.sort();
    return indices;
}

} // namespace

void DownloaderTest::acceptedTasksAreStoredBeforeTheAnswer()
{
    QStringList sent;
    QMap<QString, QString> names;
    StoreSettings({{"dl_max", "5"}});
    {
        CDownloader w;
        w.show();
        halvane::SetDownloadPace(1);
        // More than run at once, and more than the window hands to the engine.
        for (int i = 0; i < 10; ++i) {
            const QString index = QStringLiteral("q%1").arg(i);
            SendTask(w, Request(index, 600, i * 600));
            sent << index;
            // Stored by the time the answer goes back, waiting or not.
            QStringList expected = sent;
            expected.sort();
            // Checked after every hand-off, so a row written only later, when the task starts or
            // at save, would fail here.
            QCOMPARE(StoredIndices(), expected);
        }
        // q3 again with its own range: no new row, and still five running.
        SendTask(w, Request("q3", 600, 3 * 600));
        QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 5);
        sent.sort();
        QCOMPARE(StoredIndices(), sent);
        for (const auto &t : w.DownloadingTasks())
            names.insert(QString::fromStdString(t->TaskIndex()), t->strFileName);
        // No save: the window goes as a killed program does.
    }
    SqlMgr::releaseInstance();
    // The next window restores all ten tasks with the names given at intake.
    CDownloader w;
    w.show();
    QCOMPARE(w.TaskCount(), 10);
    QCOMPARE(w.DownloadingTasks().size(), 10);
    QStringList shown;
    for (const auto &t : w.DownloadingTasks()) {
        const QString index = QString::fromStdString(t->TaskIndex());
        shown << index;
        QCOMPARE(t->strFileName, names.value(index));
    }
    shown.sort();
    QCOMPARE(shown, sent);
    QCOMPARE(StoredIndices(), sent);
    w.SaveAndCloseNow();
}

void DownloaderTest::quitWhileAFinishedJobClosesItsFileKeepsTheFinish()
{
    std::atomic<bool> closing{false};
    // The hook runs as a finished job closes its file. It marks the moment and holds the close for
    // 500 ms, so the quit lands inside it.
    DownloadClass::SetBeforeFinishHookForTest([&closing] {
        closing = true;
        // A slow close of a long file.
        QThread::msleep(500);
    });
    {
        CDownloader w;
        w.show();
        TimerBlock block;
        w.installEventFilter(&block);
        SendTask(w, Request("c1", 20));
        QVERIFY(SpinUntil([&] { return closing.load(); }));
        // The quit comes while the job closes its file, before any poll saw it end.
        QCOMPARE(w.DownloadingTasks().size(), 1);
        w.SaveAndCloseNow();
    }
    DownloadClass::SetBeforeFinishHookForTest(nullptr);
    // No unfinished row and one finished row: the quit kept the finish.
    QVERIFY(StoredIndices().isEmpty());
    QStringList rows;
    SqlMgr::getInstance()->selectAllFinishData(rows);
    QCOMPARE(rows.size(), 1);
    SqlMgr::releaseInstance();
    CDownloader w;
    w.show();
    QVERIFY(!w.HasTask("c1"));
    QCOMPARE(w.CompletedTasks().size(), 1);
    w.SaveAndCloseNow();
}

void DownloaderTest::taskThatCannotBeStoredIsNotAccepted()
{
    StoreSettings({{"dl_max", "5"}});
    {
        CDownloader w;
        w.show();
        halvane::SetDownloadPace(1);
        SendTask(w, Request("kept", 600));
        g_notices.clear();
        {
            // A full disk: the row of the task cannot be written.
            const suite::NoFileGrowth full;
            // While full is in scope, files cannot grow, so the row for lost fails to write and
            // lost is refused with the disk notice. Only kept runs and is stored.
            QVERIFY(full.Active());
            SendTask(w, Request("lost", 600, 600));
        }
        QVERIFY(HasNotice(QStringLiteral("磁盘空间不足，任务未保存.")));
        QCOMPARE(w.TaskCount(), 1);
        QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 1);
        QCOMPARE(StoredIndices(), QStringList{"kept"});

        // With room again the same task is taken as any other.
        g_notices.clear();
        // The same index again after the scope ends: taken, with no disk notice.
        SendTask(w, Request("lost", 600, 600));
        QVERIFY(!HasNotice(QStringLiteral("磁盘空间不足，任务未保存.")));
        QCOMPARE(w.TaskCount(), 2);
        // No save: the window goes as a killed program does.
    }
    // The second window restores both tasks from what was stored, without any save.
    SqlMgr::releaseInstance();
    CDownloader w;
    w.show();
    QCOMPARE(w.TaskCount(), 2);
    QCOMPARE(StoredIndices(), (QStringList{"kept", "lost"}));
    w.SaveAndCloseNow();
}

void DownloaderTest::intakeRefusesWhatCannotBeDownloaded()
{
    CDownloader w;
    w.show();
    LogCapture log;
    struct Case {
        const char *name;
        std::function<void(QJsonObject &)> change;
        QString tip;
    };
    // Each change turns a good request into one that must be refused with its notice. The first
    // group breaks the range or the fields; the second names a folder that cannot be written, or
    // that would resolve against the current folder.
    const Case cases[] = {
        {"end after now", [](QJsonObject &o) { o["strEndTime"] = "2030-01-01 00:00:00"; }, QStringLiteral("参数异常.")},
        {"start after end", [](QJsonObject &o) { o["strEndTime"] = Shifted(o["strStartTime"], -3600); },
         QStringLiteral("参数异常.")},
        {"start at end", [](QJsonObject &o) { o["strEndTime"] = o["strStartTime"]; }, QStringLiteral("参数异常.")},
        {"an hour and a second", [](QJsonObject &o) { o["strEndTime"] = Shifted(o["strStartTime"], 3601); },
         QStringLiteral("参数异常.")},
        {"a year", [](QJsonObject &o) { o["strStartTime"] = Shifted(o["strEndTime"], -365 * 86400); },
         QStringLiteral("参数异常.")},
        {"index not a text", [](QJsonObject &o) { o["strTaskIndex"] = 42; }, QStringLiteral("参数异常.")},
        {"no device", [](QJsonObject &o) { o.remove("strDeviceSerial"); }, QStringLiteral("参数异常.")},
        {"no channel name", [](QJsonObject &o) { o["strChannelName"] = ""; }, QStringLiteral("参数异常.")},
        {"folder in /proc", [](QJsonObject &o) { o["strDownloadPath"] = "/proc/self"; },
         QStringLiteral("下载目录无法写入.")},
        {"folder is a device", [](QJsonObject &o) { o["strDownloadPath"] = "/dev/null"; },
         QStringLiteral("下载目录无法写入.")},
        // A relative folder would be taken from the program's own folder.
        {"relative folder", [](QJsonObject &o) { o["strDownloadPath"] = "rel/made/here"; },
         QStringLiteral("下载目录无法写入.")},
        {"folder of the current folder", [](QJsonObject &o) { o["strDownloadPath"] = "./videos"; },
         QStringLiteral("下载目录无法写入.")},
        {"folder below the home sign", [](QJsonObject &o) { o["strDownloadPath"] = "~/videos"; },
         QStringLiteral("下载目录无法写入.")},
        // Absolute in form, yet the current folder all the same.
        {"folder through /proc/self/cwd", [](QJsonObject &o) { o["strDownloadPath"] = "/proc/self/cwd/made-here"; },
         QStringLiteral("下载目录无法写入.")},
        {"folder through /dev/fd", [](QJsonObject &o) { o["strDownloadPath"] = "/dev/fd/../cwd/made-here"; },
         QStringLiteral("下载目录无法写入.")},
    };
    // The current folder's entries before the cases, to show afterwards that no refused folder was
    // made there.
    const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const Case &c : cases) {
        g_notices.clear();
        // Each case gets an index of its own, so no case could be dropped as a repeat of the one
        // before.
        QJsonObject o = Request(QStringLiteral("x-%1").arg(QLatin1String(c.name)), 10);
        c.change(o);
        SendTask(w, o);
        QVERIFY2(HasNotice(c.tip), c.name);
        QVERIFY2(!HasNotice(QStringLiteral("硬盘空间不够.")), c.name);
        // The task count stays 0 through every case.
        QCOMPARE(w.TaskCount(), 0);
    }
    QVERIFY(StoredIndices().isEmpty());
    // Nothing was made where the program runs.
    QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    // Control characters leave the file name, and the log shows them escaped.
    QJsonObject forged = Request(QStringLiteral("f\n2026-01-01 [FATAL] forged"), 10);
    // A store name with a line break and a channel name three characters long with a zero in the
    // middle; the file name keeps AB and CD and no character below 0x20.
    forged["strStoreName"] = QStringLiteral("A\nB");
    forged["strChannelName"] = QString::fromUtf8("C\0D", 3);
    SendTask(w, forged);
    QCOMPARE(w.TaskCount(), 1);
    const QString name = w.DownloadingTasks().first()->strFileName;
    QVERIFY2(name.startsWith(QStringLiteral("AB_CD_")), qPrintable(name));
    for (const QChar c : name)
        QVERIFY(c.unicode() >= 0x20);
    // The forged text never starts a line of its own.
    const QStringList logged = log.Matching(QStringLiteral("forged"));
    // Each log text holding the index shows its line break as \x0a, so no line starts with the
    // text that follows the break.
    QVERIFY(!logged.isEmpty());
    for (const QString &text : logged) {
        QVERIFY2(text.contains(QStringLiteral("f\\x0a2026-01-01 [FATAL] forged")), qPrintable(text));
        for (const QString &line : text.split(QLatin1Char('\n')))
            QVERIFY2(!line.startsWith(QStringLiteral("2026-01-01 [FATAL]")), qPrintable(text));
    }

    // The longest and shortest ranges the video program sends are taken.
    for (int seconds : {3600, 30}) {
        // 3600 seconds is accepted although 3601 was refused above, so a range of exactly one hour
        // is the longest taken. Each of these ranges starts as many seconds after noon as it
        // lasts.
        g_notices.clear();
        SendTask(w, Request(QStringLiteral("x-%1").arg(seconds), seconds, seconds));
        QVERIFY2(!HasNotice(QStringLiteral("参数异常.")), qPrintable(QString::number(seconds)));
    }
    // The three tasks are the request with control characters and these two.
    QCOMPARE(w.TaskCount(), 3);
    w.SaveAndCloseNow();
}

void DownloaderTest::pausedAndFailedRowsSayHowFarAndWhy()
{
    const QString shots = qEnvironmentVariable("DL_SCREENSHOT_DIR", g_dir->path());
    QDir().mkpath(shots);
    ProgramLook look;
    QVERIFY(look.Loaded());
    StoreSettings({{"dl_max", "5"}});
    CSkinHelper::SetCompositorForTest(0);
    CDownloader w;
    CSkinHelper::SetCompositorForTest(-1);
    w.resize(1100, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    halvane::SetDownloadPace(2);
    SendTask(w, Request("p0", 40));
    // p0 is paused only after it passes 20 percent, and the paused task keeps that progress.
    QVERIFY(SpinUntil(
        [&] {
            const auto t = UnfinishedTask(w, "p0");
            return t && t->statusInfo.status == 2 && t->statusInfo.percent > 0.2;
        },
        60000));
    w.onTaskOper(RowOf(w, "p0"), 2);
    QVERIFY(SpinUntil([&] { return UnfinishedTask(w, "p0")->statusInfo.status == 3; }, 20000));
    QVERIFY(UnfinishedTask(w, "p0")->statusInfo.percent > 0.2);

    // The device answers the search with an error: the row says so.
    halvane::faults::FailNextSearch(-1);
    // FailNextSearch(-1) makes f1's search fail: f1 ends at status 16, with a reason that carries
    // -1.
    SendTask(w, Request("f1", 40, 600));
    QVERIFY(SpinUntil(
        [&] {
            const auto t = UnfinishedTask(w, "f1");
            return t && t->statusInfo.status == 16;
        },
        90000));
    const QModelIndex failedRow = RowOf(w, "f1");
    const auto failed = w.Model()->TaskAt(failedRow);
    QVERIFY2(failed->strFailReason.startsWith(QStringLiteral("录像搜索失败：异常码-1")),
             qPrintable(failed->strFailReason));
    // The status cell's tip is the reason, a line break and the retry hint.
    QCOMPARE(CTaskStatusTableViewDelegate::StatusToolTip(*failed), failed->strFailReason + "\n可点击重试");
    halvane::faults::FailNextSearch(-1);
    SendTask(w, Request("f2", 40, 1200));
    QVERIFY(SpinUntil(
        [&] {
            const auto t = UnfinishedTask(w, "f2");
            return t && t->statusInfo.status == 16;
        },
        90000));

    // The picture: the paused row's bar, the failed row with its tip.
    QTableView *table = w.Form()->dl_task_tableView;
    // A mouse move over f2's status cell goes straight to the delegate's editorEvent, which shows
    // the tip; the test then looks for a visible QTipLabel among the top-level widgets.
    const QModelIndex status = table->model()->index(RowOf(w, "f2").row(), 2);
    const QRect cell = table->visualRect(status);
    QStyleOptionViewItem option;
    option.rect = cell;
    const QPoint at = table->viewport()->mapToGlobal(cell.center());
    QMouseEvent move(QEvent::MouseMove, cell.center(), at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    table->itemDelegate()->editorEvent(&move, table->model(), option, status);
    QWidget *tip = nullptr;
    QVERIFY(SpinUntil(
        [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->inherits("QTipLabel") && top->isVisible())
                    tip = top;
            return tip != nullptr;
        },
        5000));
    QVERIFY(WithPopup(w, tip).save(shots + "/downloader-paused-failed.png"));
    QVERIFY2(!ProgramLook::BadResource(), "a picture or sheet of the skin did not load");
    w.SaveAndCloseNow();
}

void DownloaderTest::storedTaskWithARefusedFolderFailsOnceAndWaitsForARetry()
{
    // Rows stored before relative folders were refused, or whose folder
    // cannot be written any more.
    const std::vector<std::pair<std::string, QString>> rows = {{"relative", "rel/videos/"},
                                                               {"unwritable", "/proc/self/videos/"}};
    // Two stored rows, one with a relative folder and one under /proc, both with 30-second ranges
    // at noon.
    SqlMgr::getInstance()->init(SqlMgr::DOWNLOAD_DB);
    for (const auto &[index, filePath] : rows) {
        STORED_TASK s;
        s.strTaskIndex = QString::fromStdString(index);
        s.AppKey = "app-KEY-9876543210";
        s.AccessToken = "tok";
        s.strDeviceSerial = kSerial;
        s.strChannelName = "ch";
        s.iChannelNo = 1;
        s.filePath = filePath;
        const QDateTime start(RecordedDay(), QTime(12, 0));
        s.strStartTime = start.toString("yyyy-MM-dd hh:mm:ss");
        s.strEndTime = start.addSecs(30).toString("yyyy-MM-dd hh:mm:ss");
        QVERIFY(StoredTaskRecord::Store(s));
    }
    SqlMgr::releaseInstance();
    const QString reason = QStringLiteral("下载目录无法写入.");
    CDownloader w;
    w.show();
    // Failed status with the folder reason on the row, and no engine job.
    const auto failedForItsFolder = [&w, &reason](const std::string &index) {
        const auto t = UnfinishedTask(w, index);
        return t && t->statusInfo.status == quol_downloader::DL_STATUS_FAILED && t->strFailReason == reason &&
               CDlTaskLayer::instance()->JobOf(index) == nullptr;
    };
    // Failed once, with the reason on the row, and one tip each.
    for (const auto &row : rows)
        QVERIFY2(failedForItsFolder(row.first), row.first.c_str());
    // One notice per row at restore.
    QCOMPARE(g_notices.count(reason), 2);
    // The scheduler's steps leave them alone.
    for (int step = 0; step < 3; ++step)
        w.RunScheduleStep();
    // Three scheduling steps start neither task and add no notice.
    for (const auto &row : rows)
        QVERIFY2(failedForItsFolder(row.first), row.first.c_str());
    QCOMPARE(g_notices.count(reason), 2);
    // The user's retry, one row and all: refused again, with the reason.
    g_now += 10;
    // Ten seconds on each time, past the guard. The single retry adds a third notice, and start
    // all leaves both tasks failed with nothing running.
    w.onTaskOper(RowOf(w, "relative"), quol_downloader::DL_STATUS_FAILED);
    QCOMPARE(g_notices.count(reason), 3);
    g_now += 10;
    w.onStartAll();
    for (const auto &row : rows)
        QVERIFY2(failedForItsFolder(row.first), row.first.c_str());
    QCOMPARE(CDlTaskLayer::instance()->RunningCount(), 0);
    w.SaveAndCloseNow();
    // Kept for a later retry.
    OpenDatabases();
    QStringList stored;
    SqlMgr::getInstance()->selectAllDownloadData(stored);
    QCOMPARE(stored.size(), 2);
}

// The notice of a finished recording, with the program's translation: every
// text in Chinese, as the finished list says it, and the file's name whole
// or elided in the middle with the whole name in its tip.
void DownloaderTest::finishNoticeIsChineseAndShowsTheWholeName()
{
    const QString shots = qEnvironmentVariable("DL_SCREENSHOT_DIR", g_dir->path());
    QDir().mkpath(shots);
    ProgramLook look;
    QVERIFY(look.Loaded());
    // Made again under the translation.
    delete Pellix::CInfoDlg::CurrentNotice();
    // A long name with store, channel and range parts, and a thumbnail of the same base name saved
    // beside the video.
    const QString name = QStringLiteral("旗舰店_大门1_2026-12-14120000_2026-12-14120040.mp4");
    QImage thumbnail(320, 180, QImage::Format_RGB32);
    thumbnail.fill(QColor(40, 90, 160));
    QVERIFY(thumbnail.save(Folder() + "/" + QFileInfo(name).completeBaseName() + ".jpg"));
    Pellix::InfoTipsData tip;
    tip.strInfo = Folder() + "/" + name;
    tip.iType = 2;
    tip.bMark = true;
    Pellix::CInfoDlg::ShowInformationAtScreenRightBottom_V3(tip);
    Pellix::CInfoDlg *notice = Pellix::CInfoDlg::CurrentNotice();
    QVERIFY(notice);
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    QCoreApplication::processEvents();
    QCOMPARE(notice->findChild<QAbstractButton *>("m_pOpenBtn")->text(), QStringLiteral("打开文件夹"));
    QCOMPARE(notice->findChild<QAbstractButton *>("m_pCloseBtn")->toolTip(), QStringLiteral("关闭"));
    auto *text = notice->findChild<QTextBrowser *>("m_pLabelPath");
    const QString shown = text->toPlainText();
    // The name shows either whole, possibly broken over lines, or elided with an ellipsis, with
    // the whole name in the tooltip.
    if (text->toolTip().isEmpty())
        QCOMPARE(QString(shown).remove('\n'), name);
    else
        QVERIFY(text->toolTip() == name && shown.contains(QChar(0x2026)));
    // Lines break only after a part of the name: the channel's stays whole.
    QVERIFY2(shown.contains(QStringLiteral("大门1")), qPrintable(shown));
    // The text fits in the view without a scroll bar.
    QVERIFY(!text->verticalScrollBar()->isVisible());
    QVERIFY(text->document()->size().height() <= text->viewport()->height());
    QVERIFY(notice->grab().save(shots + "/downloader-finish-notice.png"));
    notice->findChild<QAbstractButton *>("m_pCloseBtn")->click();
    delete notice;
}
