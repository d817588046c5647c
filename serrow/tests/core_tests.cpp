// The watchdog's engine against stand-in programs, its settings and its
// installer hook.
#include "CInstallerHook.h"
#include "CSystemProcessControl.h"
#include "CWatchSettings.h"
#include "CWatchdog.h"
#include "RecordingControl.h"
#include "WatchFixture.h"

#include "suite/testing/ChildWait.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"
#include "win32/Process.h"

#include <QDir>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The state texts the records hold, as QString for comparing against Watch::State. They mean
// running, stopped, and unknown when the process list could not be read.
const QString kRunning = QString::fromUtf8("正在运行");
const QString kStopped = QString::fromUtf8("已停止");
const QString kUnknown = QString::fromUtf8("未知");

// Builds a watchdog whose control is a RecordingControl around the system control. The trace is
// shared with the test, so requested ends and starts can be inspected afterwards. The constructor
// calls Start, which arms the check timer but puts its first tick an interval away, so the tests
// drive checks by hand.
struct Watch {
    std::shared_ptr<ControlTrace> trace = std::make_shared<ControlTrace>();
    std::unique_ptr<CWatchdog> dog;

    Watch(const WatchFixture &f, const CWatchSettings &settings)
    {
        // The system control gets the settings' kill timeout, so its wait before SIGKILL matches
        // what the settings ask.
        auto control = std::make_unique<RecordingControl>(
            std::make_unique<CSystemProcessControl>(static_cast<uint32_t>(settings.killTimeoutMs)), trace);
        dog = std::make_unique<CWatchdog>(settings, f.AppDir(), std::move(control));
        dog->Start();
    }
    // at() throws when the key has no record.
    QString State(int key) const { return QString::fromStdString(dog->Records().at(key).state); }
    QString Name(int key) const { return QString::fromStdString(dog->Records().at(key).name); }
};

// The warnings a capture kept, as the checks below compare texts.
QStringList Warnings(const suite::LogCapture &log)
{
    QStringList texts;
    for (const std::string &text : log.Texts())
        texts << QString::fromStdString(text);
    return texts;
}

bool WriteFile(const QString &path, const QByteArray &bytes, QFile::Permissions perms)
{
    QFile f(path);
    // Succeeds only when every byte was written. The comma expression closes the file before its
    // permissions change.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && (f.close(), f.setPermissions(perms));
}

// Loads the settings in a child process and gives back the video program's
// name and the warnings, or "<hung>" when the load did not end in time (the
// child is killed then): a load that blocks must fail the test, not stall it.
QString LoadInChild(const QString &ini)
{
    return QString::fromStdString(suite::RunInChild([&ini] {
        // Only warnings raised during Load are captured; Stop ends the capture before Warnings
        // reads it.
        suite::LogCapture log(suite::LogCapture::AtLevel(TRESSIC_WARN));
        const CWatchSettings s = CWatchSettings::Load(ini);
        log.Stop();
        // The result is "<video name> | <warning> | ...", so exactly one warning yields exactly
        // one " | ".
        return (s.videoProgram + " | " + Warnings(log).join(" | ")).toStdString();
    }));
}

} // namespace

// Each private slot is a Qt Test case. Every watchdog case builds its own WatchFixture, so program
// names, folder and port differ between cases.
class WatchdogTest : public QObject {
    Q_OBJECT
private slots:
    void bothRunningFillsTheRecords();
    void videoDownSiblingUpChangesNothing();
    void siblingDownIsRestartedOnce();
    void siblingThatCannotStartIsRetriedBoundedly();
    void siblingNotInstalledLeavesTheVideoProgramAlone();
    void unreadableProcessListChangesNothing();
    void oneKeyRepairKeepsOrderAndStaysResponsive();
    void copiesInOtherFoldersAreLeftAlone();
    void checkIntervalHasAFloor();
    void retryPauseHasAFloor();
    void settingsOutOfBoundsAreCorrectedAndLogged();
    void folderRules_data();
    void folderRules();
    void retryDelaysGrowToTheCap();
    void settingsFromFile();
    void settingsFileThatIsNoPlainFileReadsAsAbsent_data();
    void settingsFileThatIsNoPlainFileReadsAsAbsent();
    void installerHook();
    void ourProgramsCarryTheirVersion_data();
    void ourProgramsCarryTheirVersion();
};

void WatchdogTest::bothRunningFillsTheRecords()
{
    WatchFixture f;
    QVERIFY(f.IsValid());
    QVERIFY(f.StartVideo() > 0);
    QVERIFY(f.StartSibling() > 0);
    Watch w(f, f.Settings());
    QVERIFY(w.dog->SlotchechProcessExist());
    QCOMPARE(w.Name(CWatchdog::kVideoKey), f.Video());
    QCOMPARE(w.Name(CWatchdog::kSiblingKey), f.Sibling());
    QCOMPARE(w.State(CWatchdog::kVideoKey), kRunning);
    QCOMPARE(w.State(CWatchdog::kSiblingKey), kRunning);
    // Versions read from the program files carry the trailing newline that ReadProductVersion
    // adds.
    QCOMPARE(w.dog->Records().at(CWatchdog::kVideoKey).version, QString(PROJECT_VERSION_TEXT "\n"));
    QCOMPARE(w.dog->Records().at(CWatchdog::kSiblingKey).version, QString(PROJECT_VERSION_TEXT "\n"));
    QVERIFY(w.dog->PortInUse());
    QVERIFY(w.trace->events.isEmpty());
}

void WatchdogTest::videoDownSiblingUpChangesNothing()
{
    WatchFixture f;
    QVERIFY(f.IsValid());
    QVERIFY(f.StartSibling() > 0);
    Watch w(f, f.Settings());
    QVERIFY(w.dog->SlotchechProcessExist());
    QCOMPARE(w.State(CWatchdog::kVideoKey), kStopped);
    QCOMPARE(w.State(CWatchdog::kSiblingKey), kRunning);
    QVERIFY(w.trace->events.isEmpty());
    QCOMPARE(f.Count(f.SiblingPath(), "start"), 1);
    QVERIFY(w.dog->CheckTimer()->isActive());
    QCOMPARE(w.dog->CurrentPhase(), CWatchdog::Phase::Idle);
}

void WatchdogTest::siblingDownIsRestartedOnce()
{
    WatchFixture f;
    QVERIFY(f.IsValid());
    pid_t video = f.StartVideo();
    QVERIFY(video > 0);
    Watch w(f, f.Settings());
    QSignalSpy success(w.dog.get(), &CWatchdog::SigRestartSucceeded);
    QSignalSpy records(w.dog.get(), &CWatchdog::SigRecordsChanged);
    QVERIFY(w.dog->SlotchechProcessExist());
    QVERIFY(!w.dog->CheckTimer()->isActive()); // stopped while the restart runs
    QTRY_COMPARE(success.count(), 1);

    // The video program was asked to quit and did: no SIGKILL was needed.
    QCOMPARE(f.Log(f.VideoPath()).last(), QString("term %1").arg(video));
    // One EndResult shows one process got SIGTERM and none needed SIGKILL.
    QCOMPARE(w.trace->ends.size(), 1);
    QCOMPARE(w.trace->ends[0].terminated, 1);
    QCOMPARE(w.trace->ends[0].killed, 0);
    // The sibling came from the folder above, with its path as the only argument.
    QCOMPARE(w.trace->events, QStringList({"end " + f.Video(), "ended " + f.Video(), "start " + f.SiblingPath()}));
    QTRY_COMPARE(f.Count(f.SiblingPath(), "start"), 1);
    // The log line is "start <pid> <folder> <args...>". After mid(2) drops "start" and the pid,
    // what remains is the working folder Root, then argv[0] and the single argument, both the
    // sibling's path.
    QStringList start = f.Log(f.SiblingPath()).first().split(' ');
    QCOMPARE(start.mid(2), QStringList({f.Root(), f.SiblingPath(), f.SiblingPath()}));
    // Refreshed at once, then back to the ordinary check.
    QCOMPARE(records.count(), 2);
    QCOMPARE(w.State(CWatchdog::kSiblingKey), kRunning);
    QCOMPARE(w.State(CWatchdog::kVideoKey), kStopped);
    QVERIFY(w.dog->CheckTimer()->isActive());
    // 5000 is the default interval, since Settings leaves checkIntervalMs unset.
    QCOMPARE(w.dog->CheckTimer()->interval(), 5000);
    QCOMPARE(w.dog->CurrentPhase(), CWatchdog::Phase::Idle);
    // A depth of 1 means no StartDetached ran inside another one.
    QCOMPARE(w.trace->maxStartDepth, 1);
}

void WatchdogTest::siblingThatCannotStartIsRetriedBoundedly()
{
    WatchFixture f;
    QVERIFY(f.IsValid());
    QVERIFY(f.MakeSiblingEndAtOnce());
    Watch w(f, f.Settings());
    QSignalSpy success(w.dog.get(), &CWatchdog::SigRestartSucceeded);
    QSignalSpy failed(w.dog.get(), &CWatchdog::SigRestartFailed);
    QVERIFY(w.dog->SlotchechProcessExist());
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 4, 30000);
    QList<int> delays;
    for (const auto &args : failed)
        delays << args.at(1).toInt();
    const int base = CWatchSettings::kMinRetryMs;
    // Base is kMinRetryMs and the cap is 2*base. Attempt 1 waits base and attempt 2 waits 2*base.
    // Attempt 3 would wait 4*base but is capped at 2*base. The fourth failure reports 0 because
    // the watchdog stops retrying.
    QCOMPARE(delays, QList<int>({base, 2 * base, 2 * base, 0})); // the last one gives up
    // Four attempts mean four starts, none of them nested.
    QCOMPARE(w.trace->events.filter("start ").size(), 4);
    QCOMPARE(w.trace->maxStartDepth, 1);
    QCOMPARE(success.count(), 0);
    // After giving up, the ordinary timed check resumes.
    QVERIFY(w.dog->CheckTimer()->isActive());
    QCOMPARE(w.dog->CurrentPhase(), CWatchdog::Phase::Idle);
}

void WatchdogTest::siblingNotInstalledLeavesTheVideoProgramAlone()
{
    // No file, or a file that cannot be run: nothing to start, so nothing
    // is ended, neither by the check nor by the repair.
    const std::function<bool(WatchFixture &)> layouts[] = {
        [](WatchFixture &f) {
            f.RemoveSibling();
            return true;
        },
        [](WatchFixture &f) { return QFile::setPermissions(f.SiblingPath(), QFile::ReadOwner | QFile::WriteOwner); },
        [](WatchFixture &f) {
            f.RemoveSibling();
            return QDir().mkpath(f.SiblingPath());
        },
    };
    for (const auto &layout : layouts) {
        WatchFixture f;
        QVERIFY(f.IsValid());
        QVERIFY(layout(f));
        const pid_t video = f.StartVideo();
        QVERIFY(video > 0);
        Watch w(f, f.Settings());
        QVERIFY(!w.dog->SiblingInstalled());
        QSignalSpy failed(w.dog.get(), &CWatchdog::SigRestartFailed);
        QSignalSpy refused(w.dog.get(), &CWatchdog::SigRepairRefused);
        QVERIFY(w.dog->SlotchechProcessExist());
        // The sibling row shows the not-installed text rather than stopped, and the video program
        // is still seen running.
        QCOMPARE(w.State(CWatchdog::kSiblingKey), QString::fromUtf8("未安装"));
        QCOMPARE(w.State(CWatchdog::kVideoKey), kRunning);
        QCOMPARE(refused.count(), 0); // the row says it; only the user's repair is answered
        w.dog->SlotoneKeyRecover();
        QCOMPARE(refused.count(), 1);
        QCOMPARE(w.dog->CurrentPhase(), CWatchdog::Phase::Idle);
        QVERIFY(w.dog->CheckTimer()->isActive());
        QCOMPARE(w.State(CWatchdog::kSiblingKey), QString::fromUtf8("未安装"));
        QVERIFY2(w.trace->events.isEmpty(), qPrintable(w.trace->events.join(", ")));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(f.Count(f.VideoPath(), "term"), 0);
        // Signal 0 only tests that the pid still exists: the video program was never ended.
        QCOMPARE(::kill(video, 0), 0);

        // Installed again, the next check restarts it as before.
        QVERIFY(QDir().rmpath(f.SiblingPath()) || !QFileInfo(f.SiblingPath()).isDir());
        QFile::remove(f.SiblingPath());
        // A fresh executable copy makes the sibling installed again, and the same watchdog picks
        // it up on its next check.
        QVERIFY(QFile::copy(WatchFixture::BinPath("serrow-standin"), f.SiblingPath()));
        QVERIFY(QFile::setPermissions(f.SiblingPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QSignalSpy success(w.dog.get(), &CWatchdog::SigRestartSucceeded);
        QVERIFY(w.dog->SlotchechProcessExist());
        QTRY_COMPARE(success.count(), 1);
        // This restart ended the video program that survived the earlier refusals.
        QCOMPARE(f.Log(f.VideoPath()).last(), QString("term %1").arg(video));

        // Gone while the repair waits: it starts nothing and says so.
        const int starts = w.trace->events.filter("start ").size();
        w.dog->SlotoneKeyRecover();
        // The repair has ended programs and is pausing repairDelayMs (200 ms here). Removing the
        // file during that pause means the later start step finds nothing to run.
        QCOMPARE(w.dog->CurrentPhase(), CWatchdog::Phase::Repairing);
        QVERIFY(QFile::remove(f.SiblingPath()));
        // The second refusal comes from the repair's start step, after the pause has elapsed.
        QTRY_COMPARE(refused.count(), 2);
        QCOMPARE(w.dog->CurrentPhase(), CWatchdog::Phase::Idle);
        QCOMPARE(w.trace->events.filter("start ").size(), starts);
        QCOMPARE(success.count(), 1);
    }
}

void WatchdogTest::unreadableProcessListChangesNothing()
{
    WatchFixture f;
    QVERIFY(f.IsValid());
    pid_t video = f.StartVideo();
    QVERIFY(video > 0);
    Watch w(f, f.Settings());
    // The real process root is restored right after the check, so the steps and cases that follow
    // read the real list.
    win32::SetProcRootForTest((f.Root() + "/no-proc").toStdString());
    QVERIFY(w.dog->SlotchechProcessExist());
    win32::SetProcRootForTest("");
    QCOMPARE(w.State(CWatchdog::kVideoKey), kUnknown);
    // The name keeps the unknown text too, since it is set only once the list could be read.
    QCOMPARE(w.Name(CWatchdog::kSiblingKey), kUnknown);
    QCOMPARE(w.State(CWatchdog::kSiblingKey), kUnknown);
    QVERIFY(w.trace->events.isEmpty());
    QCOMPARE(f.Count(f.VideoPath(), "term"), 0);
    QCOMPARE(f.Count(f.SiblingPath(), "start"), 0);
    QVERIFY(w.dog->CheckTimer()->isActive());
}

void WatchdogTest::oneKeyRepairKeepsOrderAndStaysResponsive()
{
    WatchFixture f;
    QVERIFY(f.IsValid());
    pid_t video = f.StartVideo();
    pid_t sibling = f.StartSibling();
    QVERIFY(video > 0 && sibling > 0);
    Watch w(f, f.Settings());
    QSignalSpy success(w.dog.get(), &CWatchdog::SigRestartSucceeded);

    // A tick counter proves the event loop runs during the pause.
    int ticks = 0;
    int ticksAtSecondEnd = -1;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        ++ticks;
        // Notes the tick at which an end of the video program is first seen finished.
        if (ticksAtSecondEnd < 0 && w.trace->events.contains("ended " + f.Video()))
            ticksAtSecondEnd = ticks;
    });
    ticker.start(10);
    w.dog->SlotoneKeyRecover();
    QCOMPARE(w.dog->CurrentPhase(), CWatchdog::Phase::Repairing);
    QVERIFY(!w.dog->CheckTimer()->isActive());
    w.dog->SlotoneKeyRecover(); // a second request while one runs is ignored
    QTRY_COMPARE(success.count(), 1);

    // The exact order: the sibling ends before the video program, each end finishes before the
    // next is requested, the video program is ended twice, and the single start comes last.
    QCOMPARE(w.trace->events,
             QStringList({"end " + f.Sibling(), "ended " + f.Sibling(), "end " + f.Video(), "ended " + f.Video(),
                          "end " + f.Video(), "ended " + f.Video(), "start " + f.SiblingPath()}));
    // At least 5 ticks (about 50 ms at 10 ms each) must pass after that end, so the pause let the
    // ticker fire instead of blocking the thread.
    QVERIFY2(ticksAtSecondEnd > 0 && ticks - ticksAtSecondEnd >= 5, qPrintable(QString::number(ticks)));
    // Two sibling start lines: the fixture's own start and the repair's.
    QTRY_COMPARE(f.Count(f.SiblingPath(), "start"), 2);
    // The second log line is the first sibling's term, so it quit on SIGTERM before the new start.
    QCOMPARE(f.Log(f.SiblingPath()).at(1), QString("term %1").arg(sibling));
    QCOMPARE(f.Log(f.VideoPath()).last(), QString("term %1").arg(video));
    QCOMPARE(w.State(CWatchdog::kSiblingKey), kRunning);
    QVERIFY(w.dog->CheckTimer()->isActive());
}

void WatchdogTest::copiesInOtherFoldersAreLeftAlone()
{
    WatchFixture f;
    QVERIFY(f.IsValid());
    // Same names, another folder: another session's programs.
    const QString other = f.Root() + "/other";
    const QString decoyVideo = other + "/" + f.Video();
    const QString decoySibling = other + "/" + f.Sibling();
    QVERIFY(QDir().mkpath(other));
    for (const QString &copy : {decoyVideo, decoySibling}) {
        QVERIFY(QFile::copy(WatchFixture::BinPath("serrow-standin"), copy));
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const std::string dv = decoyVideo.toStdString();
    const std::string ds = decoySibling.toStdString();
    // The decoys are started directly, so their readiness is awaited through their own logs.
    const pid_t decoys[] = {win32::StartProcess(dv, {dv}), win32::StartProcess(ds, {ds})};
    QTRY_COMPARE(f.Count(decoyVideo, "start"), 1);
    QTRY_COMPARE(f.Count(decoySibling, "start"), 1);
    const pid_t video = f.StartVideo();
    QVERIFY(video > 0);
    QVERIFY(f.StartSibling() > 0);

    // Only the decoys run: the watched programs count as stopped.
    Watch w(f, f.Settings());
    // The test itself ends the watched video program, leaving only its decoy running under that
    // name.
    QVERIFY(::kill(video, SIGTERM) == 0);
    QTRY_COMPARE(f.Count(f.VideoPath(), "term"), 1);
    // Its log line comes before its exit, which a slow build takes a while for.
    QTRY_VERIFY(::kill(video, 0) != 0);
    // The video row reads stopped although a process of that name still runs, because queries
    // match the full program path.
    w.dog->SlotchechProcessExist();
    QCOMPARE(w.State(CWatchdog::kVideoKey), kStopped);
    QCOMPARE(w.State(CWatchdog::kSiblingKey), kRunning);

    // The repair ends the watched sibling, never the copies elsewhere.
    QVERIFY(f.StartVideo() > 0);
    QSignalSpy success(w.dog.get(), &CWatchdog::SigRestartSucceeded);
    w.dog->SlotoneKeyRecover();
    QTRY_COMPARE(success.count(), 1);
    // Two terms for the video program (the test's SIGTERM and the repair's end) and one for the
    // watched sibling.
    QCOMPARE(f.Count(f.VideoPath(), "term"), 2);
    QCOMPARE(f.Count(f.SiblingPath(), "term"), 1);
    QCOMPARE(f.Count(decoyVideo, "term"), 0);
    QCOMPARE(f.Count(decoySibling, "term"), 0);
    // The decoys were started outside the fixture, so the test ends each one and checks that the
    // end succeeded.
    for (pid_t pid : decoys)
        QVERIFY(win32::EndProcess(pid, 2000));
}

void WatchdogTest::checkIntervalHasAFloor()
{
    QTemporaryDir dir;
    const QString ini = dir.path() + "/Serrow.ini";
    struct Case {
        const char *value;
        int expected;
    } cases[] = {{"1", CWatchSettings::kMinCheckIntervalMs},
                 {"499", CWatchSettings::kMinCheckIntervalMs},
                 {"500", 500},
                 {"2000", 2000},
                 {"0", 5000}};
    for (const Case &c : cases) {
        QVERIFY(WriteFile(ini, QByteArray("[Watch]\nCheckIntervalMs=") + c.value + "\n",
                          QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(CWatchSettings::Load(ini).checkIntervalMs, c.expected);
    }
    // Settings made in code get the same floor when the check starts.
    CWatchSettings s;
    s.checkIntervalMs = 1;
    // The folder is never looked at: after Start the test reads only the timer's interval.
    CWatchdog dog(s, "/nowhere", std::make_unique<CSystemProcessControl>(100));
    dog.Start();
    QCOMPARE(dog.CheckTimer()->interval(), CWatchSettings::kMinCheckIntervalMs);
}

void WatchdogTest::retryPauseHasAFloor()
{
    // A sibling that ends at once would otherwise be started again, and the
    // video program ended, as fast as the process list can be read.
    QTemporaryDir dir;
    const QString ini = dir.path() + "/Serrow.ini";
    const int floor = CWatchSettings::kMinRetryMs;
    // Each case gives text under [Watch] and the base and cap Load must produce. A base below the
    // floor is raised to it, and a cap below the floor ends at the floor too: base 1 with cap 300
    // gives floor and floor. An absent RetryMaxMs keeps its 60000 default.
    struct Case {
        const char *text;
        int base;
        int max;
    } cases[] = {{"RetryBaseMs=1\nRetryMaxMs=1\n", floor, floor},
                 {"RetryBaseMs=499\n", floor, 60000},
                 {"RetryBaseMs=1\nRetryMaxMs=300\n", floor, floor},
                 {"RetryBaseMs=500\nRetryMaxMs=500\n", 500, 500},
                 {"RetryBaseMs=2000\nRetryMaxMs=8000\n", 2000, 8000}};
    for (const Case &c : cases) {
        QVERIFY(WriteFile(ini, QByteArray("[Watch]\n") + c.text, QFile::ReadOwner | QFile::WriteOwner));
        const CWatchSettings s = CWatchSettings::Load(ini);
        QVERIFY2(s.retryBaseMs == c.base && s.retryMaxMs == c.max,
                 qPrintable(QString("%1: %2, %3").arg(c.text).arg(s.retryBaseMs).arg(s.retryMaxMs)));
    }
    // Settings made in code get the same floor when a restart waits.
    CWatchSettings s;
    s.retryBaseMs = 1;
    s.retryMaxMs = 1;
    CWatchdog dog(s, "/nowhere", std::make_unique<CSystemProcessControl>(100));
    // Each attempt gets exactly the floor, because the raised base is also where the cap ends.
    for (int attempt = 1; attempt <= 3; ++attempt)
        QCOMPARE(dog.RetryDelayMs(attempt), floor);
}

void WatchdogTest::settingsOutOfBoundsAreCorrectedAndLogged()
{
    QTemporaryDir dir;
    const QString ini = dir.path() + "/Serrow.ini";
    // A name of exactly kMaxNameBytes bytes is kept; one byte more falls back to the default.
    const QByteArray longest(CWatchSettings::kMaxNameBytes, 'a');
    // This character takes 3 bytes in UTF-8, so the kept name and the rejected one (with "a"
    // added) show the limit counts bytes, not characters.
    const QByteArray wide = QString(CWatchSettings::kMaxNameBytes / 3, QChar(0x95e8)).toUtf8();
    const auto video = [](const CWatchSettings &s) { return s.videoProgram; };
    const auto sibling = [](const CWatchSettings &s) { return s.siblingProgram; };
    const auto installer = [](const CWatchSettings &s) { return s.installerFileName; };
    const auto sha = [](const CWatchSettings &s) { return s.installerSha256; };
    const auto port = [](const CWatchSettings &s) { return QString::number(s.port); };
    const auto check = [](const CWatchSettings &s) { return QString::number(s.checkIntervalMs); };
    // Bad values revert to defaults: a name that is too long or holds a path, an installer name
    // that is too long, and port 70000, which is above 65535. A 65-character hash becomes empty,
    // and values below a floor rise to 500. A file over kMaxFileBytes is skipped whole, so even
    // its valid VideoProgram is ignored, and the warning names the file.
    struct Case {
        QByteArray text;
        std::function<QString(const CWatchSettings &)> field;
        QString expected;
        const char *logged; // part of the warning, or null for none
    } cases[] = {
        {"[Watch]\nVideoProgram=" + longest + "\n", video, longest, nullptr},
        {"[Watch]\nVideoProgram=" + longest + "a\n", video, "Vorla", "VideoProgram"},
        {"[Watch]\nSiblingProgram=" + wide + "\n", sibling, QString::fromUtf8(wide), nullptr},
        {"[Watch]\nSiblingProgram=" + wide + "a\n", sibling, "Dunmere", "SiblingProgram"},
        {"[Watch]\nSiblingProgram=../evil\n", sibling, "Dunmere", "SiblingProgram"},
        {"[Installer]\nFileName=" + longest + "a\n", installer, "VelTenvossSetup.exe", "FileName"},
        {"[Installer]\nSha256=" + QByteArray(65, 'f') + "\n", sha, QString(), "Sha256"},
        {"[Watch]\nPort=70000\n", port, "14510", "Port"},
        {"[Watch]\nCheckIntervalMs=1\n", check, "500", "CheckIntervalMs"},
        {"[Watch]\nRetryBaseMs=1\n", [](const CWatchSettings &s) { return QString::number(s.retryBaseMs); }, "500",
         "RetryBaseMs"},
        {"[Watch]\nCheckIntervalMs=800\nPort=15000\n", port, "15000", nullptr},
        // A file far larger than settings ever are is not read at all.
        {"[Watch]\nVideoProgram=MyVideo\n; " + QByteArray(CWatchSettings::kMaxFileBytes, 'x') + "\n", video, "Vorla",
         "Serrow.ini"},
    };
    for (const Case &c : cases) {
        // The file's first 40 bytes label the case in failure messages.
        const QString name = QString::fromUtf8(c.text.left(40));
        suite::LogCapture log(suite::LogCapture::AtLevel(TRESSIC_WARN));
        QVERIFY(WriteFile(ini, c.text, QFile::ReadOwner | QFile::WriteOwner));
        const CWatchSettings s = CWatchSettings::Load(ini);
        log.Stop();
        const QStringList warnings = Warnings(log);
        QVERIFY2(c.field(s) == c.expected, qPrintable(name + ": " + c.field(s).left(40)));
        if (!c.logged) {
            QVERIFY2(warnings.isEmpty(), qPrintable(name + ": " + warnings.join(" | ")));
            continue;
        }
        // Exactly one warning, and it contains the name of the corrected key.
        QVERIFY2(warnings.size() == 1 && warnings[0].contains(c.logged),
                 qPrintable(name + ": " + warnings.join(" | ")));
        // The line names what was wrong, never the text itself.
        QVERIFY2(warnings[0].size() < 300, qPrintable(name));
    }
}

void WatchdogTest::folderRules_data()
{
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QString>("startPath");
    QTest::addColumn<QString>("siblingVersionPath");
    QTest::newRow("under vashe") << "/opt/suite/vashe"
                                 << "/opt/suite/Dunmere"
                                 << "/opt/suite/vashe/../Dunmere";
    QTest::newRow("no vashe") << "/opt/suite"
                              << "/opt/suite/Dunmere"
                              << "/opt/suite/../Dunmere";
    QTest::newRow("vashe inside another name") << "/opt/vashe-old/vashe"
                                               << "/opt/vashe-old/Dunmere"
                                               << "/opt/vashe-old/vashe/../Dunmere";
    QTest::newRow("vashe not last") << "/opt/vashe/bin"
                                    << "/opt/vashe/bin/Dunmere"
                                    << "/opt/vashe/bin/../Dunmere";
}

void WatchdogTest::folderRules()
{
    QFETCH(QString, appDir);
    QFETCH(QString, startPath);
    QFETCH(QString, siblingVersionPath);
    // Default settings, so the program names compared are the defaults.
    CWatchSettings s;
    CWatchdog dog(s, appDir, std::make_unique<CSystemProcessControl>(100));
    QCOMPARE(dog.SiblingStartPath(), startPath);
    QCOMPARE(dog.VersionPath(CWatchdog::kSiblingKey), siblingVersionPath);
    QCOMPARE(dog.VersionPath(CWatchdog::kVideoKey), appDir + "/Vorla");
}

void WatchdogTest::retryDelaysGrowToTheCap()
{
    CWatchSettings s;
    CWatchdog dog(s, "/nowhere", std::make_unique<CSystemProcessControl>(100));
    QList<int> delays;
    for (int attempt = 1; attempt <= 6; ++attempt)
        delays << dog.RetryDelayMs(attempt);
    QCOMPARE(delays, QList<int>({5000, 10000, 20000, 40000, 60000, 60000}));
}

void WatchdogTest::settingsFromFile()
{
    QTemporaryDir dir;
    const QString ini = dir.path() + "/Serrow.ini";
    CWatchSettings defaults = CWatchSettings::Load(ini);
    QCOMPARE(defaults.videoProgram, QString("Vorla"));
    QCOMPARE(defaults.siblingProgram, QString("Dunmere"));
    QCOMPARE(defaults.port, uint16_t(14510));
    QCOMPARE(defaults.killTimeoutMs, 3000);
    QVERIFY(!defaults.installerEnabled);
    QCOMPARE(defaults.installerFileName, QString("VelTenvossSetup.exe"));

    QVERIFY(WriteFile(ini,
                      "[Watch]\nVideoProgram=MyVideo\nSiblingProgram=../evil\nPort=70000\nKillTimeoutMs=500\n"
                      "[Installer]\nEnabled=1\nSha256=ABCDEF\nFileName=sub/x.exe\n",
                      QFile::ReadOwner | QFile::WriteOwner));
    CWatchSettings s = CWatchSettings::Load(ini);
    QCOMPARE(s.videoProgram, QString("MyVideo"));
    QCOMPARE(s.siblingProgram, QString("Dunmere")); // a path is no program name
    QCOMPARE(s.port, uint16_t(14510));              // out of range
    QCOMPARE(s.killTimeoutMs, 500);
    QVERIFY(s.installerEnabled);
    QCOMPARE(s.installerSha256, QString("abcdef"));
    QCOMPARE(s.installerFileName, QString("VelTenvossSetup.exe"));
}

void WatchdogTest::settingsFileThatIsNoPlainFileReadsAsAbsent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("folder") << "folder";
}

// A FIFO would hang the start, /dev/zero would be read until memory runs out:
// each reads as no file, promptly, with a line that names it.
void WatchdogTest::settingsFileThatIsNoPlainFileReadsAsAbsent()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString ini = dir.path() + "/Serrow.ini";
    // mkfifo needs the name in the file system's encoding.
    const QByteArray native = QFile::encodeName(ini);
    if (kind == "fifo")
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", ini));
    else
        QVERIFY(QDir().mkdir(ini));
    const QString seen = LoadInChild(ini);
    // Expects the default video name, exactly one warning, and the file's path in that warning.
    QVERIFY2(seen.startsWith("Vorla | ") && seen.count(" | ") == 1 && seen.contains(ini), qPrintable(seen));
    QVERIFY2(seen.contains(kind == "folder" ? "is a folder" : "not a regular file"), qPrintable(seen));
}

void WatchdogTest::installerHook()
{
    QTemporaryDir dir;
    const QString script = "#!/bin/sh\necho ran > \"$(dirname \"$1\")/marker\"\n";
    const QString path = dir.path() + "/VelTenvossSetup.exe";
    const QFile::Permissions mine = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QVERIFY(WriteFile(path, script.toUtf8(), mine));
    const QString digest = QCryptographicHash::hash(script.toUtf8(), QCryptographicHash::Sha256).toHex();

    CWatchSettings s;
    s.installerFolder = dir.path();
    s.installerSha256 = digest;
    int starts = 0;
    // Counts and reports success; starts staying 0 proves no case reached the launcher.
    auto counting = [&](const QString &, const QString &) { return ++starts > 0; };

    struct Case {
        const char *what;
        bool enabled;
        QString sha;
        QFile::Permissions perms;
        CInstallerHook::Outcome outcome;
    } cases[] = {
        {"off by default", false, digest, mine, CInstallerHook::Outcome::Disabled},
        {"wrong hash", true, QString(64, 'a'), mine, CInstallerHook::Outcome::Refused},
        {"no hash set", true, QString(), mine, CInstallerHook::Outcome::Refused},
        {"writable by others", true, digest, mine | QFile::WriteOther, CInstallerHook::Outcome::Refused},
        {"writable by its group", true, digest, mine | QFile::WriteGroup, CInstallerHook::Outcome::Refused},
    };
    // Each case differs in one thing: disabled, a wrong hash, no hash, or a file writable by
    // others or by its group. Each must end Disabled or Refused without launching.
    for (const Case &c : cases) {
        s.installerEnabled = c.enabled;
        s.installerSha256 = c.sha;
        QVERIFY(QFile::setPermissions(path, c.perms));
        QCOMPARE(CInstallerHook(s, counting).LaunchDownloadedInstaller(), c.outcome);
    }
    QCOMPARE(starts, 0);

    // A link to the file is not the file, and the refusal is logged.
    s.installerSha256 = digest;
    QVERIFY(QFile::setPermissions(path, mine));
    // The link points to the right file with the right hash, and is still refused because it is a
    // link.
    QVERIFY(QFile::link(path, dir.path() + "/link.exe"));
    s.installerFileName = "link.exe";
    suite::LogCapture log(suite::LogCapture::AtLevel(TRESSIC_WARN));
    const CInstallerHook::Outcome linked = CInstallerHook(s, counting).LaunchDownloadedInstaller();
    log.Stop();
    const QStringList warnings = Warnings(log);
    QCOMPARE(linked, CInstallerHook::Outcome::Refused);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].contains("symbolic link") && warnings[0].contains("link.exe"), qPrintable(warnings[0]));
    s.installerFileName = "missing.exe";
    // A file that does not exist gives NoFile, not Refused.
    QCOMPARE(CInstallerHook(s, counting).LaunchDownloadedInstaller(), CInstallerHook::Outcome::NoFile);
    s.installerFileName = "VelTenvossSetup.exe";
    QCOMPARE(starts, 0);

    // The right file really runs, with its path as the argument.
    QCOMPARE(CInstallerHook(s).LaunchDownloadedInstaller(), CInstallerHook::Outcome::Started);
    QTRY_VERIFY(QFile::exists(dir.path() + "/marker"));
}

void WatchdogTest::ourProgramsCarryTheirVersion_data()
{
    // Every named program in the build's bin folder must carry the project's version text in its
    // version section.
    QTest::addColumn<QString>("program");
    for (const char *name : {"Vorla", "Serrow", "Orlune", "serrow-standin"})
        QTest::newRow(name) << name;
}

void WatchdogTest::ourProgramsCarryTheirVersion()
{
    QFETCH(QString, program);
    QCOMPARE(CWatchdog::ReadProductVersion(WatchFixture::BinPath(program)), QString(PROJECT_VERSION_TEXT "\n"));
}

// An event loop and timers are all the watchdog needs, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(WatchdogTest)
#include "core_tests.moc"
