// Real download programs started two and three at once from one application
// folder, below a home folder of 200 characters and without a runtime
// folder (so the lock and every socket live deep in the state folder):
// exactly one stays, the others bring it to the front and leave, a task
// handed over with dl-send reaches it, and after it quits every task handed
// over is in its databases in the user's state folder (read with dl-db).
#include "suite/testing/CopyTree.h"
#include "suite/testing/ScopedEnvironment.h"
#include "suite/testing/SpinUntil.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

// Long enough for a loaded machine to start the programs.
constexpr int kWaitMs = 60000;
constexpr int kHomeLength = 200;

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a tool of the build to its end.
ToolRun RunTool(const QString &tool, const QStringList &args)
{
    QProcess process;
    process.start(qEnvironmentVariable("SUITE_BIN_DIR") + "/" + tool, args);
    ToolRun run;
    if (!process.waitForFinished(kWaitMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        run.err = "did not end";
        return run;
    }
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

class DownloaderStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        const QString bin = qEnvironmentVariable("SUITE_BIN_DIR");
        ASSERT_TRUE(QFileInfo(bin + "/Downloader").isExecutable()) << "no Downloader in " << bin.toStdString();
        // The application folder as installed.
        ASSERT_TRUE(QDir().mkpath(AppDir() + "/videos"));
        ASSERT_TRUE(QFile::copy(bin + "/Downloader", AppDir() + "/Downloader"));
        for (const QString &library : QDir(bin).entryList({"*.so"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(bin + "/" + library, AppDir() + "/" + library)) << library.toStdString();
        for (const char *folder : {"skin", "language"})
            ASSERT_TRUE(suite::CopyTree(bin + "/" + folder, AppDir() + "/" + folder)) << folder;
        QFile ini(AppDir() + "/Vorla.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Switch]\ndebug=0\n[Record]\nstandartmp4=1\n");
        ini.close();
        // A home folder of 200 characters and no runtime folder: the lock and
        // the window's socket go below its state folder.
        const QString base = m_root.path();
        ASSERT_LT(base.size() + 1, kHomeLength) << base.toStdString();
        const QString home = base + "/" + QString(kHomeLength - base.size() - 1, QLatin1Char('h'));
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(base + "/tmp"));
        m_environment.Set("HOME", home);
        m_environment.Set("XDG_STATE_HOME", QString());
        m_environment.Set("XDG_RUNTIME_DIR", QString());
        m_environment.Set("TMPDIR", base + "/tmp");
        m_environment.Set("TRESSIC_LOG_DIR", base + "/logs");
        m_environment.Set("TRESSIC_CONSOLE", QStringLiteral("off"));
    }
    void TearDown() override
    {
        for (const std::unique_ptr<QProcess> &program : m_programs) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished();
            }
        }
        m_programs.clear();
    }
    QString AppDir() const { return m_root.path() + "/app"; }
    QString Home() const { return qEnvironmentVariable("HOME"); }
    QString StateDir() const { return Home() + "/.local/state/vorla-suite"; }
    // Lines of the programs' log holding `text`.
    int LogLinesWith(const QString &text) const
    {
        QFile log(m_root.path() + "/logs/Downloader.log");
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return QString::fromUtf8(log.readAll()).count(text);
    }
    // The end of the programs' log, for a failure's message.
    std::string ProgramLog() const
    {
        QFile log(m_root.path() + "/logs/Downloader.log");
        if (!log.open(QIODevice::ReadOnly))
            return "(no log of the download program)";
        return log.readAll().right(4000).toStdString();
    }

    // Starts `count` programs one right after the other; with `capture`
    // their output is kept for the test. A launcher (a command and its
    // arguments) runs each program, named last, when set.
    std::vector<QProcess *> StartAtOnce(int count, bool capture = false, const QStringList &launcher = {})
    {
        std::vector<QProcess *> started;
        for (int i = 0; i < count; ++i) {
            auto program = std::make_unique<QProcess>();
            program->setWorkingDirectory(QStringLiteral("/"));
            program->setProcessChannelMode(capture ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
            if (launcher.isEmpty())
                program->start(AppDir() + "/Downloader", QStringList());
            else
                program->start(launcher.first(), launcher.mid(1) + QStringList{AppDir() + "/Downloader"});
            started.push_back(program.get());
            m_programs.push_back(std::move(program));
        }
        return started;
    }
    static int CountRunning(const std::vector<QProcess *> &programs)
    {
        int running = 0;
        for (QProcess *program : programs)
            running += program->state() != QProcess::NotRunning ? 1 : 0;
        return running;
    }
    QString TaskFile(const QString &index)
    {
        const QString path = m_root.path() + "/" + index + ".json";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(QStringLiteral("{\"AppKey\":\"app-KEY-9876543210\",\"AccessToken\":\"tok-0123456789\","
                                  "\"strTaskIndex\":\"%1\",\"strStartTime\":\"%2 12:00:00\","
                                  "\"strEndTime\":\"%2 12:00:10\",\"strDeviceSerial\":\"HLVN00000001\","
                                  "\"iChannelNo\":1,\"strChannelName\":\"gate\",\"strStoreName\":\"store\","
                                  "\"strDownloadPath\":\"%3\",\"strUserName\":\"tester\",\"bOpenWater\":false}")
                       .arg(index, QDate::currentDate().addDays(-1).toString(Qt::ISODate), AppDir() + "/videos")
                       .toUtf8());
        return path;
    }
    // The task indexes of both databases.
    QSet<QString> StoredTasks()
    {
        QSet<QString> stored;
        for (const char *which : {"download", "finish"}) {
            const ToolRun run = RunTool(QStringLiteral("dl-db"), {StateDir(), QString::fromLatin1(which)});
            EXPECT_EQ(run.exitCode, 0) << which << ": " << run.err.toStdString();
            for (const QByteArray &line : run.out.split('\n'))
                if (!line.trimmed().isEmpty())
                    stored.insert(QString::fromUtf8(line.trimmed()));
        }
        return stored;
    }

    // Two programs started at once both leave for want of the lock, say why
    // on standard error and serve no window: a task handed over is refused
    // rather than taken and lost.
    void ExpectBothLeaveAndTheTaskIsRefused(const QStringList &launcher = {})
    {
        const std::vector<QProcess *> programs = StartAtOnce(2, true, launcher);
        for (QProcess *program : programs) {
            ASSERT_TRUE(program->waitForFinished(kWaitMs)) << "a start without the lock kept running\n" << ProgramLog();
            EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program->exitCode(), 2);
            const QByteArray err = program->readAllStandardError();
            EXPECT_TRUE(err.contains("no single-program lock")) << err.toStdString();
        }
        const ToolRun sent = RunTool("dl-send", {"--task", TaskFile(QStringLiteral("refused")), "--timeout", "2000"});
        EXPECT_EQ(sent.exitCode, 2) << "the task was not refused: " << sent.err.toStdString();
    }

    QTemporaryDir m_root;
    suite::ScopedEnvironment m_environment;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

TEST_F(DownloaderStartTest, OfProgramsStartedAtOnceOneStaysAndKeepsEveryTaskHandedOver)
{
    QSet<QString> handedOver;
    for (int round = 0; round < 8; ++round) {
        const int count = 2 + round % 2;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(count) + " at once");
        const std::vector<QProcess *> programs = StartAtOnce(count);

        // The others bring the one that stays to the front and leave.
        ASSERT_TRUE(suite::SpinUntil([&] { return CountRunning(programs) == 1; }, kWaitMs))
            << CountRunning(programs) << " of " << count << " still running\n"
            << ProgramLog();
        QProcess *kept = nullptr;
        for (QProcess *program : programs) {
            if (program->state() != QProcess::NotRunning) {
                kept = program;
                continue;
            }
            EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(program->exitCode(), 0) << "a start that raised the first one\n" << ProgramLog();
        }
        ASSERT_NE(kept, nullptr);

        // Its window is found and takes a task.
        ASSERT_TRUE(suite::SpinUntil([&] { return RunTool("dl-send", {"--raise"}).exitCode == 0; }, kWaitMs))
            << ProgramLog();
        const QString index = QStringLiteral("start%1").arg(round);
        const ToolRun sent = RunTool("dl-send", {"--task", TaskFile(index)});
        ASSERT_EQ(sent.exitCode, 0) << sent.err.toStdString();
        handedOver.insert(index);
        EXPECT_EQ(CountRunning(programs), 1);

        // It saves its tasks when asked to quit; none handed over is lost.
        kept->terminate();
        ASSERT_TRUE(suite::SpinUntil([&] { return kept->state() == QProcess::NotRunning; }, kWaitMs));
        EXPECT_EQ(kept->exitCode(), 0);
        const QSet<QString> stored = StoredTasks();
        for (const QString &task : handedOver)
            EXPECT_TRUE(stored.contains(task)) << task.toStdString() << " lost";
    }
}

// Without the lock no copy runs: in each of these states two programs
// started at once both leave, say why on standard error, and serve no
// window, so a task handed over is refused rather than taken and lost.
TEST_F(DownloaderStartTest, WithoutTheLockADoubleStartLeavesAndRefusesTheTask)
{
    struct Case {
        const char *name;
        std::function<bool()> arrange;
    } cases[] = {
        {"no HOME and no XDG_STATE_HOME",
         [this] {
             m_environment.Set("HOME", QString());
             return true;
         }},
        {"the lock file a symbolic link",
         [this] {
             return QDir().mkpath(StateDir()) &&
                    QFile::link(m_root.path() + "/elsewhere", StateDir() + "/Downloader.lock");
         }},
        {"the lock file a folder", [this] { return QDir().mkpath(StateDir() + "/Downloader.lock"); }},
    };
    const QString home = Home();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.arrange());
        ASSERT_NO_FATAL_FAILURE(ExpectBothLeaveAndTheTaskIsRefused());
        m_environment.Set("HOME", home);
        QDir(StateDir()).removeRecursively();
    }
}

// The same with a state folder of another user. Root gives the folder to
// another user; any other user runs the programs in a user namespace of
// their own, where a folder of root's, mounted over the state folder, is
// another user's as well (the program is root there, without power over
// what it does not own).
TEST_F(DownloaderStartTest, WithoutTheLockInAnotherUsersStateFolderADoubleStartLeavesAndRefusesTheTask)
{
    ASSERT_TRUE(QDir().mkpath(StateDir()));
    QStringList launcher;
    if (::geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        ASSERT_EQ(::chown(QFile::encodeName(StateDir()).constData(), kNobody, kNobody), 0);
    } else {
        // Root's folder, which nobody else may write.
        const QString othersFolder = QStringLiteral("/usr");
        launcher = QStringList{QStringLiteral("unshare"),
                               QStringLiteral("-Urm"),
                               QStringLiteral("sh"),
                               QStringLiteral("-c"),
                               QStringLiteral("mount --bind \"$1\" \"$2\" && exec \"$3\""),
                               QStringLiteral("sh"),
                               othersFolder,
                               StateDir()};
        QProcess probe;
        probe.start(launcher.first(), launcher.mid(1) + QStringList{QStringLiteral("/bin/true")});
        if (!probe.waitForFinished(kWaitMs) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            GTEST_SKIP() << "needs root, or a user namespace with its own mounts (unshare -Urm), to give the state "
                            "folder another owner: "
                         << probe.readAllStandardError().trimmed().toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(ExpectBothLeaveAndTheTaskIsRefused(launcher));
}

// The first program is stopped (SIGSTOP) with its window served: the link
// to it is then full of connections nobody takes. dl-send ends at its
// bound, a second start leaves at the raise's bound with a non-zero code
// and says why, a start still waiting ends at SIGTERM; the first one, let
// go on, still runs and quits cleanly.
TEST_F(DownloaderStartTest, StartsBehindAStoppedFirstCopyEndWithinTheirBound)
{
    QProcess *first = StartAtOnce(1).front();
    ASSERT_TRUE(suite::SpinUntil([&] { return RunTool("dl-send", {"--raise"}).exitCode == 0; }, kWaitMs))
        << ProgramLog();
    ASSERT_EQ(::kill(static_cast<pid_t>(first->processId()), SIGSTOP), 0);
    struct GoOn {
        QProcess *program;
        ~GoOn() { ::kill(static_cast<pid_t>(program->processId()), SIGCONT); }
    } goOn{first};

    // Enough look-ups and sends to fill the stopped program's queue.
    for (int i = 0; i < 8; ++i) {
        const ToolRun sent = RunTool("dl-send", {"--raise", "--timeout", "300"});
        ASSERT_EQ(sent.exitCode, 3) << "dl-send: " << sent.err.toStdString();
    }

    QProcess *second = StartAtOnce(1, true).front();
    ASSERT_TRUE(second->waitForFinished(kWaitMs)) << "the second start waited past its bound";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 1) << "a start that reached nobody said it raised the first one";
    EXPECT_TRUE(second->readAllStandardError().contains("did not answer"));

    const int asked = LogLinesWith(QStringLiteral("bringing its window to the front"));
    QProcess *third = StartAtOnce(1, true).front();
    ASSERT_TRUE(suite::SpinUntil(
        [&] { return LogLinesWith(QStringLiteral("bringing its window to the front")) > asked; }, kWaitMs));
    third->terminate();
    ASSERT_TRUE(third->waitForFinished(kWaitMs));
    EXPECT_EQ(third->exitStatus(), QProcess::CrashExit) << "ended by the signal, not by its own bound";

    ::kill(static_cast<pid_t>(first->processId()), SIGCONT);
    ASSERT_TRUE(suite::SpinUntil([&] { return RunTool("dl-send", {"--raise"}).exitCode == 0; }, kWaitMs))
        << ProgramLog();
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(kWaitMs));
    EXPECT_EQ(first->exitCode(), 0);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
