// The dispatcher with the real video program (it lands beside this test in
// the build's bin folder) on the offscreen platform.
#include "CDispatchExe.h"

#include "SpinUntil.h"

#include "ipc/CRpcControllerEx.h"
#include "ipc/CRpcTerminalFrame.h"
#include "ipc/IRpcClient.h"
#include "proto/Tovric.pb.h"
#include "suite/testing/ScopedEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/wait.h>
#include <tuple>
#include <vector>

namespace {

QStringList ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

bool ProcessGone(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) != 0 && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// kill(SIGSTOP) returns before every thread of the target has stopped; a
// thread still running could answer a command sent right after it.
bool AllThreadsStopped(pid_t pid)
{
    const QString taskDir = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList tasks = QDir(taskDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (tasks.isEmpty())
        return false;
    for (const QString &task : tasks) {
        QFile stat(taskDir + QLatin1Char('/') + task + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        if (close < 0 || close + 2 >= line.size())
            return false;
        const char state = line.at(close + 2);
        if (state != 'T' && state != 't')
            return false;
    }
    return true;
}

int ThreadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_log = m_dir.path() + "/commands.log";
        m_environment.Set("VORLA_COMMAND_LOG", m_log.toUtf8().constData());
    }

    // A shell script in the test folder standing in for the video program.
    void WriteStandIn(const char *script)
    {
        const QString path = m_dir.path() + "/Vorla";
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(script);
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_dir;
    QString m_log;
    suite::ScopedEnvironment m_environment;
};

TEST_F(DispatchTest, QueuedCommandsLeaveInOrderAfterTheAnnouncementAndReleaseEndsTheProgram)
{
    CDispatchExe dispatch;
    ASSERT_TRUE(QFile::exists(dispatch.ProgramFolder() + "/Vorla")) << dispatch.ProgramFolder().toStdString();
    int announcedWid = 0;
    int announcements = 0;
    QObject::connect(&dispatch, &CDispatchExe::SigSetChildWndParent, [&](int type, int wid) {
        EXPECT_EQ(type, 1);
        announcedWid = wid;
        ++announcements;
        dispatch.DoSendExeInfo();
    });

    // Started without a parent: it runs and announces itself, nothing is embedded.
    dispatch.LoadExe(EXE_TYPE_PLAY, nullptr);
    const pid_t pid = dispatch.ExePid(EXE_TYPE_PLAY);
    ASSERT_GT(pid, 0);
    dispatch.LoadExe(EXE_TYPE_PLAY, nullptr);
    EXPECT_EQ(dispatch.ExePid(EXE_TYPE_PLAY), pid) << "one program per type";

    dispatch.PostCmdToExe(12, R"({"appKey":"k"})", "", -1);
    dispatch.PostCmdToExe(13, R"({"deviceSerial":"D1"})", "", -1);
    dispatch.PostCmdToExe(18, "", "", 2);
    dispatch.PostCmdToExe(15, "", "", -1);
    EXPECT_EQ(dispatch.PendingCount(), 4);
    EXPECT_FALSE(dispatch.IsReady());

    ASSERT_TRUE(SpinUntil([&] { return announcements == 1; }));
    EXPECT_EQ(announcedWid, -1);
    EXPECT_TRUE(dispatch.IsReady());
    dispatch.PostCmdToExe(16, "", "", -1);
    ASSERT_TRUE(SpinUntil([&] { return ReadLines(m_log).size() >= 5; }));
    const QStringList lines = ReadLines(m_log);
    ASSERT_EQ(lines.size(), 5) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[0].startsWith("12 ")) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains("\"k\"")) << "the key is masked in the program's log";
    EXPECT_EQ(lines[1], R"(13 {"deviceSerial":"D1"})");
    EXPECT_EQ(lines[2], "18 2");
    EXPECT_EQ(lines[3], "15 ");
    EXPECT_EQ(lines[4], "16 ");

    // Release: the program is asked to quit and leaves through its destructors.
    dispatch.ReleaseAllExe();
    EXPECT_FALSE(dispatch.IsReady());
    EXPECT_EQ(dispatch.ExePid(EXE_TYPE_PLAY), -1);
    dispatch.PostCmdToExe(15, "", "", -1);
    EXPECT_EQ(dispatch.PendingCount(), 0) << "commands after a release are dropped";
    ASSERT_TRUE(SpinUntil([&] { return ReadLines(m_log).contains("quit"); }));
    EXPECT_FALSE(ReadLines(m_log).contains("15 ") && ReadLines(m_log).count("15 ") > 1);

    // A new start gets a new process and none of the old commands.
    dispatch.LoadExe(EXE_TYPE_PLAY, nullptr);
    const pid_t second = dispatch.ExePid(EXE_TYPE_PLAY);
    ASSERT_GT(second, 0);
    EXPECT_NE(second, pid);
    ASSERT_TRUE(SpinUntil([&] { return announcements == 2; }));
    dispatch.ReleaseAllExe();
    ASSERT_TRUE(SpinUntil([&] { return ReadLines(m_log).count("quit") == 2; }));
}

TEST_F(DispatchTest, MissingProgramLeavesNoRecordBehind)
{
    CDispatchExe dispatch;
    dispatch.SetProgramFolder(m_dir.path());
    dispatch.LoadExe(EXE_TYPE_PLAY, nullptr);
    EXPECT_EQ(dispatch.ExePid(EXE_TYPE_PLAY), -1);
    dispatch.PostCmdToExe(11, "", "", -1);
    EXPECT_EQ(dispatch.PendingCount(), 0);
    // The next start is not held up by the failed one.
    dispatch.SetProgramFolder(CDispatchExe::LibraryFolder());
    QElapsedTimer timer;
    timer.start();
    dispatch.LoadExe(EXE_TYPE_PLAY, nullptr);
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_GT(dispatch.ExePid(EXE_TYPE_PLAY), 0);
}

TEST_F(DispatchTest, ProgramThatIgnoresTheQuitRequestIsKilled)
{
    ASSERT_NO_FATAL_FAILURE(
        WriteStandIn("#!/bin/sh\ntrap '' TERM\n: > \"$(dirname \"$0\")/started\"\nwhile :; do sleep 0.05; done\n"));
    pid_t pid = -1;
    {
        CDispatchExe dispatch;
        dispatch.SetProgramFolder(m_dir.path());
        dispatch.SetQuitTimeoutMs(300);
        dispatch.LoadExe(EXE_TYPE_PLAY, nullptr);
        pid = dispatch.ExePid(EXE_TYPE_PLAY);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(SpinUntil([&] { return QFile::exists(m_dir.path() + "/started"); }));
        // Destroying the dispatcher ends the program on a worker, killing it after the time-out.
    }
    EXPECT_TRUE(SpinUntil([&] { return ProcessGone(pid); }));
}

// A host goes on (or exits, and its X server with it) once the control is
// released or destroyed: by then the program has ended, its quit finished,
// and a program that ignores the request has been killed.
TEST_F(DispatchTest, ReleaseAndDestructionReturnOnceTheProgramHasEnded)
{
    // Slow to quit: the quit's last step comes a second after the request
    // (in short sleeps, so a kill leaves none running long).
    ASSERT_NO_FATAL_FAILURE(WriteStandIn("#!/bin/sh\n"
                                         "dir=$(dirname \"$0\")\n"
                                         "quit() {\n"
                                         "  n=0; while [ $n -lt 20 ]; do sleep 0.05; n=$((n + 1)); done\n"
                                         "  : > \"$dir/quit\"; exit 0\n"
                                         "}\n"
                                         "trap quit TERM\n"
                                         ": > \"$dir/started\"\n"
                                         "while :; do sleep 0.05; done\n"));
    struct Case {
        const char *name;
        bool destroy; // else ReleaseAllExe, the control's OCX_Release
        int graceMs;  // what a release gives the program to quit
        bool quits;   // else killed after the grace
    } cases[] = {{"release", false, 5000, true},
                 {"destruction", true, 5000, true},
                 {"release, too slow", false, 300, false},
                 {"destruction, too slow", true, 300, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_dir.path() + "/started");
        QFile::remove(m_dir.path() + "/quit");
        auto dispatch = std::make_unique<CDispatchExe>();
        dispatch->SetProgramFolder(m_dir.path());
        dispatch->SetQuitTimeoutMs(5000);
        dispatch->SetReleaseGraceMs(c.graceMs);
        int endings = 0;
        bool killed = false;
        QObject::connect(dispatch.get(), &CDispatchExe::SigReleaseEnded, [&](qint64, int, bool bKilled) {
            ++endings;
            killed = bKilled;
        });
        dispatch->LoadExe(EXE_TYPE_PLAY, nullptr);
        const pid_t pid = dispatch->ExePid(EXE_TYPE_PLAY);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(SpinUntil([&] { return QFile::exists(m_dir.path() + "/started"); }));
        if (c.destroy)
            dispatch.reset();
        else
            dispatch->ReleaseAllExe();
        EXPECT_TRUE(ProcessGone(pid)) << "the program outlived its release";
        EXPECT_EQ(c.quits, QFile::exists(m_dir.path() + "/quit"));
        EXPECT_EQ(endings, 1);
        EXPECT_EQ(killed, !c.quits);
        EXPECT_TRUE(SpinUntil([&] { return ProcessGone(pid); }));
    }
}

// A hung program holds the host's page thread only for the short grace of a
// release, not for the quit time-out of a program ended in the background:
// it is killed, and gone when the release returns.
TEST_F(DispatchTest, ReleaseAndDestructionKillAHungProgramAfterAShortGrace)
{
    ASSERT_NO_FATAL_FAILURE(WriteStandIn("#!/bin/sh\n"
                                         ": > \"$(dirname \"$0\")/started\"\n"
                                         "while :; do sleep 0.05; done\n"));
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destruction" : "release");
        QFile::remove(m_dir.path() + "/started");
        auto dispatch = std::make_unique<CDispatchExe>();
        dispatch->SetProgramFolder(m_dir.path());
        dispatch->SetQuitTimeoutMs(5000);
        const int graceMs = dispatch->ReleaseGraceMs();
        EXPECT_GT(graceMs, 0) << "a program at rest gets its clean quit";
        EXPECT_LE(graceMs, 1000) << "a release returns within about a second";
        std::vector<std::tuple<qint64, int, bool>> endings;
        QObject::connect(dispatch.get(), &CDispatchExe::SigReleaseEnded,
                         [&](qint64 pid, int grace, bool killed) { endings.emplace_back(pid, grace, killed); });
        dispatch->LoadExe(EXE_TYPE_PLAY, nullptr);
        const pid_t pid = dispatch->ExePid(EXE_TYPE_PLAY);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(SpinUntil([&] { return QFile::exists(m_dir.path() + "/started"); }));
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        ASSERT_TRUE(SpinUntil([&] { return AllThreadsStopped(pid); }));
        if (destroy)
            dispatch.reset();
        else
            dispatch->ReleaseAllExe();
        EXPECT_TRUE(ProcessGone(pid)) << "the program outlived its release";
        ASSERT_EQ(endings.size(), 1u);
        EXPECT_EQ(std::get<0>(endings[0]), pid);
        EXPECT_EQ(std::get<1>(endings[0]), graceMs) << "given the release's grace, not the quit time-out";
        EXPECT_TRUE(std::get<2>(endings[0])) << "killed";
    }
}

TEST_F(DispatchTest, ReleaseWithACommandInFlightToAStoppedProgramDoesNotWaitForIt)
{
    // A call time-out far beyond the bound checked, so only the link's drop
    // can end the call. DRAXEL_RELEASE_TRIES repeats each case (measuring).
    const int tries = std::max(1, qEnvironmentVariableIntValue("DRAXEL_RELEASE_TRIES"));
    struct Case {
        const char *name;
        bool destroy; // else ReleaseAllExe, the control's OCX_Release
    } cases[] = {{"release", false}, {"destruction", true}};
    double longestMs = 0;
    for (const Case &c : cases) {
        for (int i = 0; i < tries; ++i) {
            SCOPED_TRACE(c.name);
            const int threadsBefore = ThreadCount();
            auto dispatch = std::make_unique<CDispatchExe>();
            dispatch->SetCallTimeoutMs(60000);
            dispatch->SetQuitTimeoutMs(500);
            int announcements = 0;
            QObject::connect(dispatch.get(), &CDispatchExe::SigSetChildWndParent, [&](int, int) {
                ++announcements;
                dispatch->DoSendExeInfo();
            });
            dispatch->LoadExe(EXE_TYPE_PLAY, nullptr);
            const pid_t pid = dispatch->ExePid(EXE_TYPE_PLAY);
            ASSERT_GT(pid, 0);
            ASSERT_TRUE(SpinUntil([&] { return announcements == 1; }));
            ASSERT_EQ(::kill(pid, SIGSTOP), 0);
            ASSERT_TRUE(SpinUntil([&] { return AllThreadsStopped(pid); }));
            dispatch->PostCmdToExe(13, R"({"deviceSerial":"D1"})", "", -1);
            ASSERT_TRUE(SpinUntil([&] { return dispatch->SendsInFlight() == 1; }));

            QElapsedTimer timer;
            timer.start();
            if (c.destroy)
                dispatch.reset();
            else
                dispatch->ReleaseAllExe();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            longestMs = std::max(longestMs, ms);
            EXPECT_LT(ms, 1000) << "the GUI thread waited for the stopped program";

            // The program is killed after the quit time-out and its call ends with the link.
            EXPECT_TRUE(SpinUntil([&] { return ProcessGone(pid); }));
            if (dispatch) {
                EXPECT_TRUE(SpinUntil([&] { return dispatch->SendsInFlight() == 0; }));
                dispatch.reset();
            }
            EXPECT_TRUE(SpinUntil([&] { return ThreadCount() <= threadsBefore; }))
                << ThreadCount() << " threads, " << threadsBefore << " before";
        }
    }
    std::printf("longest release with a stopped program: %.2f ms in %d tries\n", longestMs, 2 * tries);
}

TEST_F(DispatchTest, ProgramThatEndsByItselfIsNoticed)
{
    CDispatchExe dispatch;
    int announcements = 0;
    int gone = 0;
    QObject::connect(&dispatch, &CDispatchExe::SigSetChildWndParent, [&](int, int) { ++announcements; });
    QObject::connect(&dispatch, &CDispatchExe::SigExeGone, [&](int type) {
        EXPECT_EQ(type, EXE_TYPE_PLAY);
        ++gone;
    });
    dispatch.LoadExe(EXE_TYPE_PLAY, nullptr);
    const pid_t pid = dispatch.ExePid(EXE_TYPE_PLAY);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(SpinUntil([&] { return announcements == 1; }));
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(SpinUntil([&] { return gone == 1; }));
    EXPECT_FALSE(dispatch.IsReady());
    EXPECT_EQ(dispatch.ExePid(EXE_TYPE_PLAY), -1);
    dispatch.PostCmdToExe(13, "{}", "", -1);
    EXPECT_EQ(dispatch.PendingCount(), 0) << "nothing waits for a program that is gone";
    EXPECT_TRUE(ProcessGone(pid));
}

TEST_F(DispatchTest, ImpostorConnectingFirstIsRefused)
{
    // A stand-in program that never connects, so the pipe is open and waiting.
    ASSERT_NO_FATAL_FAILURE(WriteStandIn("#!/bin/sh\nexec sleep 30\n"));
    CDispatchExe dispatch;
    dispatch.SetProgramFolder(m_dir.path());
    dispatch.SetQuitTimeoutMs(2000);
    int announcements = 0;
    QObject::connect(&dispatch, &CDispatchExe::SigSetChildWndParent, [&](int, int) { ++announcements; });
    QString fired;
    QObject::connect(&dispatch, &CDispatchExe::SigFireEvent, [&](QString text, int) { fired = text; });
    dispatch.LoadExe(EXE_TYPE_PLAY, nullptr);
    ASSERT_GT(dispatch.ExePid(EXE_TYPE_PLAY), 0);
    const QString pipeId = dispatch.PipeId(EXE_TYPE_PLAY);
    ASSERT_FALSE(pipeId.isEmpty());

    // This test process is not the started program: same user, wrong process.
    ipc::IRpcClient client;
    ocx::MainFrameService_Stub stub(&client);
    ipc::CRpcTerminalFrame frame;
    frame.Init(nullptr, &client, nullptr, "\\\\.\\pipe\\" + pipeId.toStdString(), 5242880);
    client.SetCallTimeout(1000);
    ocx::FireReq announce;
    announce.set_cmd(0);
    announce.set_intmsg(1234);
    ocx::FireRsp rsp;
    ipc::CRpcControllerEx controller(nullptr);
    stub.PostExeFireInfo(&controller, &announce, &rsp, nullptr);
    EXPECT_TRUE(controller.Failed());
    ocx::FireReq event;
    event.set_cmd(7);
    event.set_strmsg(R"({"eventName":"FireOcxVersion","arguments":{"pubkey":"forged"}})");
    ipc::CRpcControllerEx controller2(nullptr);
    stub.PostExeFireInfo(&controller2, &event, &rsp, nullptr);
    EXPECT_TRUE(controller2.Failed());
    frame.Uninit();

    SpinUntil([] { return false; }, 300);
    EXPECT_EQ(announcements, 0);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_FALSE(dispatch.IsReady());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
