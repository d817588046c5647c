// The video program's end of the host link against a host end built from the
// RPC framework alone, over a real pipe.
#include "hostlink/CommunicationWithOcx.h"
#include "suite/testing/ScopedEnvironment.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"
#include "hostlink/QProcessRquest2Web.h"

#include "ipc/CRpcCentreFrame.h"
#include "ipc/CRpcControllerEx.h"
#include "ipc/IRpcClient.h"
#include "ipc/IRpcService.h"
#include "ipc/MethodAdapter.h"
#include "proto/Tovric.pb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QWidget>
#include <gtest/gtest.h>

extern char **environ;

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

// A program of a sanitizer build ends several times slower (its leak check
// runs at exit): the bounds on how soon it ends get that room.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kSlowdown = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr qint64 kSlowdown = 3;
#else
constexpr qint64 kSlowdown = 1;
#endif
#else
constexpr qint64 kSlowdown = 1;
#endif

// The host's side: serves the pipe, records the program's notices and sends
// it commands.
class CTestHostEnd : public ocx::MainFrameService, public ipc::IRpcService {
public:
    CTestHostEnd() : m_stub(&m_client)
    {
        RegisterMethod("PostExeFireInfo", std::make_shared<ipc::MethodAdapterImp<ocx::FireReq, ocx::FireRsp>>(
                                              [this](google::protobuf::RpcController *, const ocx::FireReq *req,
                                                     ocx::FireRsp *, google::protobuf::Closure *) {
                                                  std::unique_lock<std::mutex> lock(m_mutex);
                                                  m_fires.push_back(*req);
                                                  // A host that stops answering.
                                                  m_cv.wait(lock, [this] { return !m_hold; });
                                              }));
    }
    ~CTestHostEnd() override
    {
        Hold(false);
        m_frame.Uninit();
    }

    // While held, every notice is recorded and left unanswered.
    void Hold(bool hold)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = hold;
        m_cv.notify_all();
    }

    bool Serve(const std::string &pipeId)
    {
        m_frame.SetConnectCallback([this](ipc::ConnHandle conn) { m_conn.store(conn); });
        bool ok = m_frame.Init(this, &m_client, nullptr, "\\\\.\\pipe\\" + pipeId, 5242880);
        m_frame.SetConnectCallback([this](ipc::ConnHandle conn) { m_conn.store(conn); });
        return ok;
    }
    bool Send(int cmd, const char *json, int intParam = -1)
    {
        ocx::MsgReq req;
        req.set_cmd(cmd);
        if (json)
            req.set_strjson(json);
        if (intParam != -1)
            req.set_intparam(intParam);
        ocx::MsgRsp rsp;
        ipc::CRpcControllerEx controller(m_conn.load());
        m_stub.PostMsgInfo(&controller, &req, &rsp, nullptr);
        return !controller.Failed() && rsp.cmd() == cmd;
    }
    std::vector<ocx::FireReq> Fires()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fires;
    }
    bool Connected() const { return m_conn.load() != nullptr; }

private:
    ipc::CRpcCentreFrame m_frame;
    ipc::IRpcClient m_client;
    ocx::MainFrameService_Stub m_stub;
    std::atomic<ipc::ConnHandle> m_conn{nullptr};
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_hold = false;
    std::vector<ocx::FireReq> m_fires;
};

bool SpinUntil(const std::function<bool()> &cond, int timeoutMs = 5000)
{
    return suite::SpinUntil(cond, timeoutMs);
}

std::string NewPipeId()
{
    return QUuid::createUuid().toString().toUpper().toStdString();
}

TEST(HostLinkCommandLine, PipeTextIsTheTextBeforeTheFirstColon)
{
    struct {
        const char *line;
        const char *pipe;
    } cases[] = {
        {"{6D1C3F52-8B0E-4A57-9C34-2F7E1B9A5D01}:", "{6D1C3F52-8B0E-4A57-9C34-2F7E1B9A5D01}"},
        {"{ABC}:extra:more", "{ABC}"},
        {"no-colon-at-all", "no-colon-at-all"},
        {":", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CommunicationWithOcx::PipeTextFromCommandLine(QString::fromUtf8(c.line)).toStdString(),
                  std::string(c.pipe))
            << c.line;
}

TEST(HostLink, WithoutAHostNothingIsAnnounced)
{
    QWidget window;
    CommunicationWithOcx link(&window, QString::fromStdString(NewPipeId() + ":"));
    EXPECT_FALSE(link.IsLinked());
    std::string error;
    EXPECT_FALSE(link.PostFireInfo(7, "{}", -1, &error));
    EXPECT_FALSE(error.empty());
}

class HostLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<std::string>("std::string");
        m_pipeId = NewPipeId();
        ASSERT_TRUE(m_host.Serve(m_pipeId));
    }
    // The host holds the window's announcement and nothing else yet.
    void AwaitAnnouncement(CommunicationWithOcx &link)
    {
        ASSERT_TRUE(link.IsLinked());
        link.WaitWindowIdSent();
        ASSERT_TRUE(SpinUntil([&] { return m_host.Fires().size() == 1; }));
    }

    CTestHostEnd m_host;
    std::string m_pipeId;
};

TEST_F(HostLinkTest, AnnouncesTheWindowAndTurnsCommandsIntoSignals)
{
    QWidget window;
    window.setAttribute(Qt::WA_NativeWindow);
    CommunicationWithOcx link(&window, QString::fromStdString(m_pipeId + ":"));
    ASSERT_TRUE(link.IsLinked());
    ASSERT_TRUE(SpinUntil([&] { return !m_host.Fires().empty(); }));
    const ocx::FireReq announce = m_host.Fires().front();
    EXPECT_EQ(announce.cmd(), 0);
    EXPECT_EQ(announce.intmsg(), static_cast<int>(window.winId()));
    EXPECT_FALSE(announce.has_strmsg());
    ASSERT_TRUE(m_host.Connected());

    std::vector<std::string> seen;
    QObject::connect(&link, &CommunicationWithOcx::SigShowWindow, [&] { seen.push_back("11"); });
    QObject::connect(&link, &CommunicationWithOcx::SigInitParam, [&](std::string s) { seen.push_back("12 " + s); });
    QObject::connect(&link, &CommunicationWithOcx::SigStartPreview, [&](std::string s) { seen.push_back("13 " + s); });
    QObject::connect(&link, &CommunicationWithOcx::SigStartPlayback, [&](std::string s) { seen.push_back("14 " + s); });
    QObject::connect(&link, &CommunicationWithOcx::SigStopAllPreview, [&] { seen.push_back("15"); });
    QObject::connect(&link, &CommunicationWithOcx::SigStopAllPlayback, [&] { seen.push_back("16"); });
    QObject::connect(&link, &CommunicationWithOcx::SigCaptureJPG, [&](std::string s) { seen.push_back("17 " + s); });
    QObject::connect(&link, &CommunicationWithOcx::SigChangeMode,
                     [&](int i) { seen.push_back("18 " + std::to_string(i)); });
    QObject::connect(&link, &CommunicationWithOcx::SigWebRequest, [&](std::string s) { seen.push_back("19 " + s); });

    // Signals are emitted on the pipe's thread; queue them back here.
    struct {
        int cmd;
        const char *json;
        int intParam;
    } commands[] = {{12, "{}", -1},        {13, nullptr, -1}, {15, nullptr, -1},  {18, nullptr, 2},
                    {18, nullptr, -1},     {20, "{}", -1},    {11, nullptr, -1},  {19, "{\"funcName\":\"x\"}", -1},
                    {14, "{\"a\":1}", -1}, {17, "{}", -1},    {16, "ignored", -1}};
    for (const auto &c : commands)
        EXPECT_TRUE(m_host.Send(c.cmd, c.json, c.intParam)) << c.cmd;
    const std::vector<std::string> expected = {"12 {}",        "15",    "18 2", "18 0", "11", "19 {\"funcName\":\"x\"}",
                                               "14 {\"a\":1}", "17 {}", "16"};
    // The signals are delivered directly on the pipe thread here (no receiver
    // thread affinity), so by the time each answer came the signal ran.
    EXPECT_EQ(seen, expected);
}

TEST_F(HostLinkTest, EventsArriveInOrderWithoutThrottling)
{
    QWidget window;
    CommunicationWithOcx link(&window, QString::fromStdString(m_pipeId + ":"));
    ASSERT_NO_FATAL_FAILURE(AwaitAnnouncement(link));

    QProcessRquest2Web sender;
    EXPECT_FALSE(sender.PushRequest(&link, "null"));
    EXPECT_FALSE(sender.PushRequest(&link, ""));
    sender.StartSendThread();
    // A burst far beyond what 20 events a second would carry in time.
    const int kBurst = 600;
    for (int i = 0; i < kBurst; ++i)
        ASSERT_TRUE(sender.PushRequest(&link, QStringLiteral("{\"eventName\":\"E\",\"n\":%1}").arg(i)));
    EXPECT_TRUE(sender.PushRequest(&link, "NULL"));
    ASSERT_TRUE(SpinUntil([&] { return sender.SentCount() == kBurst + 1; }, 20000));
    sender.StopSendThread();
    const std::vector<ocx::FireReq> fires = m_host.Fires();
    ASSERT_EQ(fires.size(), static_cast<size_t>(kBurst + 2));
    for (int i = 0; i < kBurst; ++i) {
        EXPECT_EQ(fires[i + 1].cmd(), 7);
        EXPECT_EQ(fires[i + 1].strmsg(), QStringLiteral("{\"eventName\":\"E\",\"n\":%1}").arg(i).toStdString());
        EXPECT_FALSE(fires[i + 1].has_intmsg());
    }
    EXPECT_EQ(fires.back().strmsg(), "NULL");
    EXPECT_EQ(sender.DroppedCount(), 0);
}

// A host slow to answer does not hold up the sends: events go out while the
// earlier ones wait for their answers, so a burst larger than the queue is
// kept, and the host gets every event in order. Events that trickle in do
// not wait behind the oldest answer either: the sender that ran dry goes on
// sending as soon as the next one comes.
TEST_F(HostLinkTest, BurstBeyondTheQueueIsKeptWhileTheHostIsSlowToAnswer)
{
    QWidget window;
    CommunicationWithOcx link(&window, QString::fromStdString(m_pipeId + ":"));
    ASSERT_NO_FATAL_FAILURE(AwaitAnnouncement(link));

    struct Case {
        const char *what;
        int pauseAfter; // events pushed before the queue runs dry; 0: none
    } cases[] = {{"one burst", 0}, {"the queue runs dry after the third event", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = m_host.Fires().size();
        m_host.Hold(true); // answers nothing until released
        QProcessRquest2Web sender;
        // A failed check releases the host before the sender is stopped.
        const std::unique_ptr<CTestHostEnd, void (*)(CTestHostEnd *)> release(&m_host,
                                                                              [](CTestHostEnd *h) { h->Hold(false); });
        sender.StartSendThread();
        auto event = [](int i) { return QStringLiteral("{\"eventName\":\"E\",\"n\":%1}").arg(i); };
        const int onTheWay = QProcessRquest2Web::kMaxInFlight;
        for (int i = 0; i < c.pauseAfter; ++i)
            ASSERT_TRUE(sender.PushRequest(&link, event(i)));
        if (c.pauseAfter > 0) {
            ASSERT_TRUE(SpinUntil([&] { return sender.InFlightCount() == c.pauseAfter; }));
            // The sender, out of events, settles into its wait; the outcome
            // does not hang on how long it takes to get there.
            QThread::msleep(50);
        }
        for (int i = c.pauseAfter; i < onTheWay; ++i)
            ASSERT_TRUE(sender.PushRequest(&link, event(i)));
        ASSERT_TRUE(SpinUntil([&] { return sender.InFlightCount() == onTheWay; }))
            << sender.InFlightCount() << " on the way while the host answers none";
        const int total = onTheWay + QProcessRquest2Web::kQueueCapacity;
        for (int i = onTheWay; i < total; ++i)
            ASSERT_TRUE(sender.PushRequest(&link, event(i))) << i;
        EXPECT_EQ(0, sender.SentCount());

        m_host.Hold(false);
        ASSERT_TRUE(SpinUntil([&] { return sender.SentCount() == total; }, 30000)) << sender.SentCount();
        sender.StopSendThread();
        EXPECT_EQ(0, sender.DroppedCount());
        EXPECT_EQ(0, sender.InFlightCount());
        const std::vector<ocx::FireReq> fires = m_host.Fires();
        ASSERT_EQ(fires.size(), before + size_t(total));
        for (int i = 0; i < total; ++i)
            ASSERT_EQ(fires[before + i].strmsg(), event(i).toStdString()) << i;
    }
}

// Once every event is sent and answered the sender sleeps: a stray wake-up
// left behind by a burst would have it spin on a core until the next event.
TEST_F(HostLinkTest, TheSenderSleepsOnceEveryEventIsAnswered)
{
    QWidget window;
    CommunicationWithOcx link(&window, QString::fromStdString(m_pipeId + ":"));
    ASSERT_NO_FATAL_FAILURE(AwaitAnnouncement(link));

    QProcessRquest2Web sender;
    sender.StartSendThread();
    struct Case {
        const char *what;
        int events;
        bool oneAtATime; // each pushed as the sender takes the one before
    } cases[] = {{"one event", 1, false}, {"a burst", 600, false}, {"events as they are taken", 300, true}};
    int sent = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.events; ++i) {
            ASSERT_TRUE(sender.PushRequest(&link, QStringLiteral("{\"eventName\":\"E\",\"n\":%1}").arg(i)));
            if (c.oneAtATime) {
                ASSERT_TRUE(SpinUntil([&] { return sender.SentCount() + sender.InFlightCount() == sent + i + 1; }));
            }
        }
        sent += c.events;
        ASSERT_TRUE(SpinUntil([&] { return sender.SentCount() == sent && sender.InFlightCount() == 0; }, 20000));
        // Two idle periods: at most one wake-up each, and one for the last answer.
        const int before = sender.WakeCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * QProcessRquest2Web::kIdleWaitMs));
        EXPECT_LE(sender.WakeCount() - before, 3);
    }
    sender.StopSendThread();
}

TEST_F(HostLinkTest, QuittingWithTheNoticeAndAnEventInFlightToAHungHostDoesNotWait)
{
    struct Case {
        const char *name;
        bool withEvent; // the main window's order: close the link, stop the sender, destroy
    } cases[] = {{"destroying the link with the notice in flight", false},
                 {"the main window's quit with an event in flight too", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CTestHostEnd host;
        const std::string pipeId = NewPipeId();
        ASSERT_TRUE(host.Serve(pipeId));
        host.Hold(true);
        QWidget window;
        window.setAttribute(Qt::WA_NativeWindow);
        auto link = std::make_unique<CommunicationWithOcx>(&window, QString::fromStdString(pipeId + ":"));
        ASSERT_TRUE(link->IsLinked());
        ASSERT_TRUE(SpinUntil([&] { return host.Fires().size() == 1; })) << "the notice is held by the host";
        QProcessRquest2Web sender;
        if (c.withEvent) {
            sender.StartSendThread();
            ASSERT_TRUE(sender.PushRequest(link.get(), QStringLiteral("{\"eventName\":\"E\"}")));
        }
        // The calls' time-out is 30 s.
        QElapsedTimer timer;
        timer.start();
        if (c.withEvent) {
            link->CloseLink();
            sender.StopSendThread();
        }
        link.reset();
        EXPECT_LT(timer.elapsed(), 3000);
        EXPECT_EQ(sender.SentCount(), 0);
    }
}

// The video program itself, started as the host control starts it.
QString ProgramPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Vorla");
}

TEST_F(HostLinkTest, ProgramEndsCleanlyOnSigtermWhileTheHostHangs)
{
    ASSERT_TRUE(QFileInfo::exists(ProgramPath())) << ProgramPath().toStdString();
    m_host.Hold(true);
    const std::string exe = ProgramPath().toStdString();
    const std::string arg = m_pipeId + ":";
    char *argv[] = {const_cast<char *>(exe.c_str()), const_cast<char *>(arg.c_str()), nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    // The window-id notice reaches the host and is never answered.
    const bool held = SpinUntil([&] { return m_host.Fires().size() == 1; }, 20000);
    EXPECT_TRUE(held);

    QElapsedTimer timer;
    timer.start();
    ::kill(pid, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    // Well within the 5 s a host gives before it kills.
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && timer.elapsed() < 3000 * kSlowdown)
        QThread::msleep(5);
    const qint64 ms = timer.elapsed();
    if (ended != pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_EQ(ended, pid) << "still running " << ms << " ms after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_LT(ms, 3000 * kSlowdown);
}

std::string ReadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

// The host is killed while the program runs: the program notices the pipe
// closing (and its parent going) and quits through its normal path, also from
// inside the first-start question's modal loop.
TEST(HostLinkHostKilled, ProgramQuitsSoonAfterItsHostDies)
{
    const QString hostExe = QCoreApplication::applicationDirPath() + QStringLiteral("/vorla_test_host");
    ASSERT_TRUE(QFileInfo::exists(ProgramPath())) << ProgramPath().toStdString();
    ASSERT_TRUE(QFileInfo::exists(hostExe)) << hostExe.toStdString();
    // The cases' variables are put back for the tests after them: a log
    // folder left named here would be made again by the next program started.
    const auto saved = suite::ScopedEnvironment::Keeping(
        {"HOME", "TRESSIC_LOG_DIR", "TRESSIC_CONSOLE", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_STATE_HOME"});
    // The program outlives the host: adopt it so it can be waited for.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct {
        const char *what;
        int signal;
        bool question; // the host sends show-window: a fresh home asks about sound
        const char *waitFor;
    } cases[] = {
        {"SIGKILL", SIGKILL, false, "main window waits for its host"},
        {"SIGTERM", SIGTERM, false, "main window waits for its host"},
        {"SIGKILL during the sound question", SIGKILL, true, "sound question shown"},
    };
    for (const auto &c : cases) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString logPath = home.path() + QStringLiteral("/logs/Vorla.log");
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("TRESSIC_LOG_DIR", (home.path() + QStringLiteral("/logs")).toLocal8Bit());
        qputenv("TRESSIC_CONSOLE", "off");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_STATE_HOME");

        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string host = hostExe.toStdString();
        const std::string program = ProgramPath().toStdString();
        const std::string pipeId = NewPipeId();
        std::vector<char *> argv{const_cast<char *>(host.c_str()), const_cast<char *>(program.c_str()),
                                 const_cast<char *>(pipeId.c_str())};
        if (c.question)
            argv.push_back(const_cast<char *>("show"));
        argv.push_back(nullptr);
        pid_t hostPid = 0;
        ASSERT_EQ(posix_spawn(&hostPid, host.c_str(), &actions, nullptr, argv.data(), environ), 0) << c.what;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char ch = 0;
        while (::read(out[0], &ch, 1) == 1 && ch != '\n')
            line += ch;
        ::close(out[0]);
        const pid_t programPid = static_cast<pid_t>(std::atoi(line.c_str()));
        ASSERT_GT(programPid, 0) << c.what << ": host wrote \"" << line << "\"";

        EXPECT_TRUE(SpinUntil([&] { return ReadText(logPath).find(c.waitFor) != std::string::npos; }, 30000)) << c.what;
        ::kill(hostPid, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(hostPid, &status, 0), hostPid) << c.what;

        QElapsedTimer timer;
        timer.start();
        pid_t ended = 0;
        while ((ended = ::waitpid(programPid, &status, WNOHANG)) == 0 && timer.elapsed() < 10000 * kSlowdown)
            QThread::msleep(5);
        const qint64 ms = timer.elapsed();
        if (ended != programPid) {
            ::kill(programPid, SIGKILL);
            ::waitpid(programPid, &status, 0);
        }
        EXPECT_EQ(ended, programPid) << c.what << ": still running " << ms << " ms after the host died";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << " status " << status;
        // Only a program that never quits fails here; how soon it quits
        // depends on the machine's load and is printed, not asserted.
        std::printf("%s: quit %lld ms after the host died\n", c.what, static_cast<long long>(ms));
        const std::string log = ReadText(logPath);
        EXPECT_NE(log.find("host link ended"), std::string::npos) << c.what;
        EXPECT_NE(log.find("event loop left"), std::string::npos) << c.what;
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(HostLinkQueue, OverflowIsCountedNotSilent)
{
    QProcessRquest2Web sender;
    // Without the sender thread the queue has no room: every push is dropped
    // and counted.
    EXPECT_FALSE(sender.PushRequest(nullptr, "{\"eventName\":\"E\"}"));
    EXPECT_EQ(sender.DroppedCount(), 1);

    // The log shows a dropped event's start, masked, never a picture of
    // megabytes or its token.
    suite::LogCapture log;
    const QString big = "{\"accessToken\":\"TOKEN-PLAIN-77\",\"data\":\"" + QString(2 * 1024 * 1024, 'Q') + "\"}";
    EXPECT_FALSE(sender.PushRequest(nullptr, big));
    log.Stop();
    const std::vector<std::string> lines = log.Texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].size(), 2048u);
    EXPECT_EQ(lines[0].find("TOKEN-PLAIN-77"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("bytes)"), std::string::npos) << "the whole length is told";
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
