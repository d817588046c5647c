// Runs draxel-host with a script and checks what the host printed and what
// the video program received.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CE2eHarness.h"
#include "win32/Profile.h"

namespace {

struct HostRun {
    int exitCode = -1;
    QList<QJsonObject> lines;
    QList<QByteArray> notJson; // non-empty stdout lines that are no JSON object
    QStringList commands;      // as the video program noted them
    QString stderrText;
};

// The programs run from an application folder of the test's own, so their
// settings stay out of the build's program folder. The program asks its sound
// question on a first start; answered before, so nothing waits for a click.
QString AppFolder(QTemporaryDir &dir)
{
    const QString app = dir.path() + "/app";
    if (!QFileInfo::exists(app + "/draxel-host")) {
        QDir().mkpath(app);
        QString why;
        if (!CE2eHarness::PlaceShippedFiles(qEnvironmentVariable("SUITE_BIN_DIR"), app, &why))
            ADD_FAILURE() << why.toStdString();
    }
    const std::string ini = (app + "/Vorla.ini").toStdString();
    if (!win32::HasProfileKey(ini, "Ability", "openSound"))
        win32::WritePrivateProfileString("Ability", "openSound", "1", ini.c_str());
    return app;
}

// What reads the host's standard error, which the program shares.
enum class StderrReader { kTest, kGoesAfterAFewLines };

// waitProgramEnd: also wait for the program's last note ("quit");
// withDisplay false: as from a terminal with no display (no DISPLAY, no
// QT_QPA_PLATFORM).
HostRun RunHost(const QByteArray &script, const QStringList &extraArgs, QTemporaryDir &dir, bool waitProgramEnd = false,
                StderrReader stderrReader = StderrReader::kTest, bool withDisplay = true)
{
    HostRun run;
    const QString bin = AppFolder(dir);
    const QString scriptPath = dir.path() + "/test.script";
    QFile file(scriptPath);
    file.open(QIODevice::WriteOnly);
    file.write(script);
    file.close();
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VORLA_COMMAND_LOG", dir.path() + "/commands.log");
    if (!withDisplay) {
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
    }
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(dir.path());
    const QStringList args =
        QStringList{bin + "/draxel-host", "--script", scriptPath, "--timeout", "40000"} + extraArgs;
    if (stderrReader == StderrReader::kGoesAfterAFewLines) {
        // A reader that takes the first 3000 bytes and leaves; the host's
        // exit code is the run's.
        host.start("bash", QStringList{"-c",
                                       R"(exec 3>&1; "$@" 2>&1 >&3 3>&- | head -c 3000 >/dev/null; )"
                                       R"(exit "${PIPESTATUS[0]}")",
                                       "bash"} +
                               args);
    } else {
        host.start(args.first(), args.mid(1));
    }
    if (!host.waitForFinished(60000)) {
        host.kill();
        host.waitForFinished();
    }
    run.exitCode = host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1;
    run.stderrText = QString::fromUtf8(host.readAllStandardError());
    for (const QByteArray &line : host.readAllStandardOutput().split('\n')) {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            run.lines.push_back(doc.object());
        else if (!line.trimmed().isEmpty())
            run.notJson.push_back(line);
    }
    // The control's release ends the program before the host exits; its
    // last note comes when its destructors have run (read again a while, as
    // a file has no signal to wait on).
    constexpr int kProgramEndMs = 20000;
    constexpr int kLookEveryMs = 20; // a file has no signal to wait on
    QDeadlineTimer deadline(kProgramEndMs);
    do {
        QFile log(dir.path() + "/commands.log");
        if (log.open(QIODevice::ReadOnly | QIODevice::Text))
            run.commands = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
        if (!waitProgramEnd || run.commands.value(run.commands.size() - 1) == "quit")
            break;
        QThread::msleep(kLookEveryMs);
    } while (!deadline.hasExpired());
    return run;
}

QJsonObject FindHostLine(const HostRun &run, const QString &kind)
{
    for (const QJsonObject &line : run.lines)
        if (line.value("host").toString() == kind)
            return line;
    return {};
}

TEST(DraxelHostEndToEnd, ProgramStartsEmbedsTakesCommandsInOrderReportsAndEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray script = R"(# queued before the program has announced itself
init {"response":{"data":{"quvexToken":"secret-token-value","userName":"u"}}}
preview {"response":{"data":{"deviceSerial":"D1","channelNo":1}}}
mode 2
request {"funcName":"Ping","arguments":"%7B%22n%22%3A1%7D"}
expect FireInitResult 20000
status
stoppreview
wait 300
quit
)";
    const HostRun run = RunHost(script, {"--screenshot", dir.path() + "/shot.png"}, dir, true);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    // Standard output is the host's JSON lines alone: no diagnostics of the
    // pipe link on either side.
    EXPECT_TRUE(run.notJson.isEmpty()) << run.notJson.value(0).toStdString();

    const QJsonObject control = FindHostLine(run, "control");
    const int wnd = control.value("wnd").toInt();
    ASSERT_NE(wnd, 0);

    // The event reached the host's callback with the control's window id.
    bool sawInit = false;
    for (const QJsonObject &line : run.lines)
        if (line.value("event").toObject().value("eventName").toString() == "FireInitResult") {
            sawInit = true;
            EXPECT_EQ(line.value("wnd").toInt(), wnd);
            EXPECT_TRUE(line.value("event").toObject().value("arguments").toObject().value("bSuccess").toBool());
        }
    EXPECT_TRUE(sawInit);

    // One window container, showing the program's window.
    const QJsonObject status = FindHostLine(run, "status");
    EXPECT_EQ(status.value("containers").toInt(), 1);
    EXPECT_TRUE(status.value("containerVisible").toBool());

    // Queued commands in order, the secret masked, then the command sent
    // after the announcement, then a clean quit of the program.
    ASSERT_GE(run.commands.size(), 7) << run.commands.join('|').toStdString();
    EXPECT_TRUE(run.commands[0].startsWith("12 "));
    EXPECT_FALSE(run.commands[0].contains("secret-token-value"));
    EXPECT_EQ(run.commands[1], "11 ");
    EXPECT_TRUE(run.commands[2].startsWith("13 "));
    EXPECT_EQ(run.commands[3], "18 2");
    EXPECT_TRUE(run.commands[4].startsWith("19 "));
    EXPECT_TRUE(run.commands[4].contains("\"n\": 1")) << run.commands[4].toStdString();
    EXPECT_EQ(run.commands[5], "15 ");
    EXPECT_EQ(run.commands.last(), "quit") << "the program ended through its destructors";

    const QJsonObject shot = FindHostLine(run, "screenshot");
    EXPECT_TRUE(shot.value("saved").toBool());
    EXPECT_FALSE(QImage(dir.path() + "/shot.png").isNull());
}

// A "wait" read from a script before any "expect" pauses the script.
TEST(DraxelHostEndToEnd, WaitBeforeAnyExpectWaits)
{
    QTemporaryDir dir;
    const HostRun run = RunHost("status\nwait 300\nstatus\nquit\n", {}, dir);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText.toStdString();
    QList<double> at;
    for (const QJsonObject &line : run.lines)
        if (line.value("host").toString() == "status")
            at.push_back(line.value("elapsedMs").toDouble());
    ASSERT_EQ(at.size(), 2);
    EXPECT_GE(at[1] - at[0], 300.0);
}

// Bad scripts and arguments end the run with a clear error, not a pass or a
// time-out.
TEST(DraxelHostEndToEnd, BadScriptLinesAndTimeoutAreClearErrors)
{
    struct Case {
        QByteArray script;
        QStringList args;
        QString message;
    } cases[] = {
        {"expect\nquit\n", {}, "needs an event name"},
        {"expect FireInitResult soon\nquit\n", {}, "time-out in milliseconds"},
        {"wait -5\nquit\n", {}, "needs a number"},
        {"delay GetAlarmTypes soon\nquit\n", {}, "callback name and milliseconds"},
        {"drop\nquit\n", {}, "needs a callback name"},
        {"error GetAlarmTypes\nquit\n", {}, "a code and a message"},
        {"empty A B\nquit\n", {}, "takes one callback name"},
        {"page maybe\nquit\n", {}, "takes on or off"},
        {"posinterval 0\nquit\n", {}, "seconds above 0"},
        {"pictures\nquit\n", {}, "number of play windows"},
        {"pictures 0\nquit\n", {}, "number of play windows"},
        {"pictures 4 soon\nquit\n", {}, "time-out in milliseconds"},
        {"quit\n", {"--catalogue", "/no/such/catalogue.json"}, "catalogue"},
        {"quit\n", {"--timeout", "abc"}, "--timeout needs a number"},
        {"quit\n", {"--timeout", "0"}, "--timeout needs a number"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const HostRun run = RunHost(c.script, c.args, dir);
        EXPECT_EQ(run.exitCode, 1) << c.script.constData();
        EXPECT_TRUE(FindHostLine(run, "error").value("message").toString().contains(c.message))
            << c.script.constData() << " " << c.args.join(' ').toStdString();
    }
}

// What the host says of itself: its usage also without a display, a
// screenshot it could not save as a failed run with the reason on standard
// error, and the file a saved one went to on its last line.
TEST(DraxelHostEndToEnd, TheHostSaysItsUsageWhereItsScreenshotWentAndWhyItFailed)
{
    struct Case {
        const char *what;
        QStringList args; // "@" stands for the run's folder
        bool withDisplay;
        bool passes;
        QString printed;        // on standard output, besides the JSON lines
        QString said;           // on standard error
        QString quitScreenshot; // the file the quit line names
    } cases[] = {
        {"usage without a display", {"--help"}, false, true, "--screenshot <FILE>", "", ""},
        {"screenshot into a missing folder",
         {"--screenshot", "@/missing/shot.png"},
         true,
         false,
         "",
         "the screenshot was not saved to @/missing/shot.png: Cannot open device for writing",
         ""},
        {"screenshot by a name in the current folder", {"--screenshot", "shot.png"}, true, true, "", "", "@/shot.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The current folder as the host sees it, links resolved.
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        QStringList args = c.args;
        args.replaceInStrings("@", folder);
        const HostRun run = RunHost("quit\n", args, dir, false, StderrReader::kTest, c.withDisplay);
        EXPECT_EQ(run.exitCode == 0, c.passes) << run.exitCode << " " << run.stderrText.toStdString();
        QStringList printed;
        for (const QByteArray &line : run.notJson)
            printed << QString::fromUtf8(line);
        EXPECT_TRUE(printed.join('\n').contains(c.printed)) << printed.join('\n').toStdString();
        EXPECT_TRUE(run.stderrText.contains(QString(c.said).replace("@", folder))) << run.stderrText.toStdString();
        const QString quitScreenshot = FindHostLine(run, "quit").value("screenshot").toString();
        EXPECT_EQ(quitScreenshot, QString(c.quitScreenshot).replace("@", folder));
    }
}

// Children of a process, from the kernel's list of each of its threads.
QList<qint64> Children(qint64 pid)
{
    QList<qint64> out;
    QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + "/children");
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &child : file.readAll().split(' '))
                if (!child.trimmed().isEmpty())
                    out.push_back(child.trimmed().toLongLong());
    }
    return out;
}

TEST(DraxelHostEndToEnd, VideoProgramLoadsNoGlDriver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile script(dir.path() + "/gl.script");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(R"(init {"response":{"data":{"quvexToken":"t","userName":"u"}}}
expect FireInitResult 20000
wait 500
quit
)");
    script.close();
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program itself must keep GL away, not the test's setting.
    env.remove("QT_XCB_GL_INTEGRATION");
    host.setProcessEnvironment(env);
    host.setWorkingDirectory(dir.path());
    host.start(AppFolder(dir) + "/draxel-host", QStringList{"--script", script.fileName(), "--timeout", "40000"});
    ASSERT_TRUE(host.waitForStarted());
    // Once the program has sent its first event it is up, window and all.
    QByteArray out;
    while (!out.contains("FireInitResult") && host.state() == QProcess::Running)
        if (host.waitForReadyRead(30000))
            out += host.readAllStandardOutput();
    QByteArray maps;
    for (qint64 child : Children(host.processId())) {
        QFile exe(QString("/proc/%1/comm").arg(child));
        if (exe.open(QIODevice::ReadOnly) && exe.readAll().trimmed() == "Vorla") {
            QFile file(QString("/proc/%1/maps").arg(child));
            if (file.open(QIODevice::ReadOnly))
                maps = file.readAll();
        }
    }
    host.waitForFinished(60000);
    ASSERT_TRUE(out.contains("FireInitResult")) << out.toStdString();
    ASSERT_FALSE(maps.isEmpty()) << "the video program was not found";
    EXPECT_TRUE(maps.contains("libqxcb.so")) << "not on the X platform";
    for (const char *driver : {"libqxcb-glx-integration", "swrast_dri", "libLLVM"})
        EXPECT_FALSE(maps.contains(driver)) << driver;
}

// A standard error whose reader has gone ends neither the host nor the
// program that shares it: their console lines are dropped, the run goes on.
TEST(DraxelHostEndToEnd, AStandardErrorWhoseReaderLeftEndsNeitherHostNorProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray script = R"(init {"response":{"data":{"quvexToken":"t","userName":"u"}}}
expect FireInitResult 30000
preview {"response":{"data":{"deviceSerial":"D1","channelNo":1}}}
wait 500
status
quit
)";
    const HostRun run = RunHost(script, {}, dir, true, StderrReader::kGoesAfterAFewLines);
    EXPECT_EQ(run.exitCode, 0) << "exit code 141 is SIGPIPE";
    EXPECT_FALSE(FindHostLine(run, "status").isEmpty());
    ASSERT_FALSE(run.commands.isEmpty());
    EXPECT_TRUE(run.commands.first().startsWith("12 "));
    EXPECT_EQ(run.commands.last(), "quit") << "the program ended through its destructors";
}

TEST(DraxelHostEndToEnd, MissingEventFailsTheRun)
{
    QTemporaryDir dir;
    // Once the program is up (a loaded machine may take its time to start
    // it), so that it ends through its destructors, not by a signal's
    // default action.
    const HostRun run = RunHost("init {}\nexpect FireInitResult 30000\nexpect NoSuchEvent 1500\n", {}, dir, true);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.commands.value(run.commands.size() - 1), "quit");
}

// A "pictures" line holds the script until that many play windows show a
// picture on the screen, not their black surface: one camera started, one
// window shows its picture and the other three of the grid stay black, so a
// line that waits for two fails the run once its bound has passed.
TEST(DraxelHostEndToEnd, PicturesHoldTheScriptUntilThePlayWindowsShowThem)
{
    const QByteArray script =
        R"(init {"layout":2,"response":{"data":{"appKey":"demo-app-key","quvexToken":"t","userName":"u"}}}
expect FireInitResult 30000
wait 1000
request {"funcName":"OPen_SetLayout","arguments":{"Layout":2}}
preview {"response":{"data":{"storeName":"S","storeId":"S001","deviceSerial":"HLVN00000001","channelNo":1,"channelName":"C1","channelId":"HLVN00000001-1","deviceType":"2"}}}
pictures 1 20000
status
pictures 2 1500
status
quit
)";
    QTemporaryDir dir;
    const HostRun run = RunHost(script, {}, dir, true);
    EXPECT_EQ(run.exitCode, 2) << run.stderrText.toStdString();
    const QJsonObject pictures = FindHostLine(run, "pictures");
    EXPECT_EQ(pictures.value("shown").toInt(), 1);
    EXPECT_EQ(pictures.value("windows").toInt(), 4) << "the grid's four play windows";
    int statusLines = 0;
    for (const QJsonObject &line : run.lines)
        statusLines += line.value("host").toString() == "status";
    EXPECT_EQ(statusLines, 1) << "the script went on past the second line";
    EXPECT_TRUE(FindHostLine(run, "error")
                    .value("message")
                    .toString()
                    .contains("1 of 2 play windows show a picture in time (4 windows seen)"))
        << FindHostLine(run, "error").value("message").toString().toStdString();
    EXPECT_EQ(run.commands.value(run.commands.size() - 1), "quit");
}

} // namespace
