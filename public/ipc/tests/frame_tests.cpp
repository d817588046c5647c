/*
 * Runs the client and server frames end to end over real pipes, within this process and against a
 * spawned helper process. The scenarios are calls in both directions, concurrent calls,
 * interleaved fragments from raw clients, refused processes, failure of pending calls when the
 * link ends, and large messages. A global environment gives all sockets a private runtime
 * directory. Each test takes a fresh pipe name from PipeText. HostEnd wraps the server frame and
 * ProgramEnd wraps the client frame; each carries a service and a stub caller. Waits poll with a
 * bound rather than sleeping a fixed time.
 */
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestServices.h"
#include "ipc/CIpcTransProtocol.h"
#include "ipc/CRpcCentreFrame.h"
#include "ipc/CRpcControllerEx.h"
#include "ipc/CRpcTerminalFrame.h"
#include "mossen/Transfer.h"
#include "proto/ipc.pb.h"
#include "suite/testing/TempName.h"

// Passed to posix_spawn so the helper inherits XDG_RUNTIME_DIR and finds the same sockets.
extern char **environ;

using namespace testsvc;
using ipc::ipc_transfer;

namespace {

// A private runtime directory for the sockets of this test process.
class RuntimeDirEnvironment : public ::testing::Environment {
public:
    // Runs once before any test. The directory is private to the user (0700), and setting
    // XDG_RUNTIME_DIR here makes both frames and the helper place their sockets in it.
    void SetUp() override
    {
        std::string tmpl = suite::TempName("ipc-frame-test");
        m_dir = mkdtemp(tmpl.data());
        chmod(m_dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    // Removes the directory and whatever sockets remain after all tests.
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + m_dir + "'";
        (void)!system(cmd.c_str());
    }

private:
    std::string m_dir;
};
// Registered during static initialization; gtest takes ownership of the environment.
const auto *g_env = ::testing::AddGlobalTestEnvironment(new RuntimeDirEnvironment);

// Unique within and across test processes: for pid 4100, the second call gives "{4100-2-5A3C}".
std::string PipeText()
{
    static std::atomic<int> n{0};
    return "{" + std::to_string(getpid()) + "-" + std::to_string(++n) + "-5A3C}";
}
std::string PipeName(const std::string &text)
{
    return "\\\\.\\pipe\\" + text;
}

// Polls every 5 ms for ms/5 rounds (2000 by default), then checks once more.
template <typename Pred> bool WaitUntil(Pred pred, int ms = 10000)
{
    for (int i = 0; i < ms / 5; ++i) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

// strjson is left unset when json is empty.
ocx::MsgReq Msg(int cmd, const std::string &json = std::string())
{
    ocx::MsgReq req;
    req.set_cmd(cmd);
    if (!json.empty())
        req.set_strjson(json);
    return req;
}

// Host end: server frame with the host's service and a caller.
struct HostEnd {
    HostService service;
    Caller caller;
    ipc::CRpcCentreFrame frame;
    std::mutex mutex;
    std::vector<ipc::ConnHandle> connected;
    // Records each accepted connection in order. The tests take connected[0] as the program's
    // connection.
    HostEnd()
    {
        frame.SetConnectCallback([this](ipc::ConnHandle h) {
            std::lock_guard<std::mutex> lock(mutex);
            connected.push_back(h);
        });
    }
    bool Start(const std::string &text)
    {
        return frame.Init(&service, &caller.Channel(), nullptr, PipeName(text), ipc::kPipeBufferSize);
    }
    size_t Connected()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return connected.size();
    }
};

// Program end in this process: client frame with the program's service.
struct ProgramEnd {
    ProgramService service;
    Caller caller;
    ipc::CRpcTerminalFrame frame;
    bool Connect(const std::string &text)
    {
        return frame.Init(&service, &caller.Channel(), nullptr, PipeName(text), ipc::kPipeBufferSize);
    }
};

// SUITE_BIN_DIR takes precedence. Otherwise the helper is looked for beside this executable.
// readlink does not terminate the buffer, so only n bytes are used.
std::string HelperPath()
{
    const char *bin = getenv("SUITE_BIN_DIR");
    if (bin)
        return std::string(bin) + "/ipc_test_peer";
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/')) + "/ipc_test_peer";
}

// The helper gets the pipe text and its call timeout as arguments. Returns -1 if the spawn fails.
pid_t SpawnHelper(const std::string &text, int callTimeoutMs)
{
    std::string exe = HelperPath();
    std::string timeout = std::to_string(callTimeoutMs);
    char *argv[] = {const_cast<char *>(exe.c_str()), const_cast<char *>(text.c_str()),
                    const_cast<char *>(timeout.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

// Serves the pipe first, starts the helper, then names the only process to
// accept; the helper's process id, or -1.
pid_t ServeForHelper(HostEnd &host, const std::string &text)
{
    // The pipe must be served before the helper connects, but its pid is known only after the
    // spawn. Awaiting mode is set first and the real pid is named afterwards.
    host.frame.SetAllowedProcessId(ipc::kAwaitProcessId);
    if (!host.Start(text))
        return -1;
    pid_t child = SpawnHelper(text, 5000);
    if (child > 0)
        host.frame.SetAllowedProcessId(child);
    return child;
}

// Waits up to 2000 × 10 ms. Returns the exit code, -1 if a signal ended the process, or -2 after
// killing it.
int WaitExit(pid_t pid)
{
    int status = 0;
    for (int i = 0; i < 2000; ++i) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -2;
}

} // namespace

// Covers refusals: an empty name and a zero size, then a pipe nobody serves. After the failed Init
// the caller's send fails at once. Uninit is then called twice.
TEST(RpcFrames, InitRefusalsAndRepeatedUninit)
{
    ProgramService service;
    Caller caller;
    ipc::CRpcTerminalFrame client;
    EXPECT_FALSE(client.Init(&service, &caller.Channel(), nullptr, "", ipc::kPipeBufferSize));
    EXPECT_FALSE(client.Init(&service, &caller.Channel(), nullptr, PipeName(PipeText()), 0));
    // The pipe is not served: Init fails and a later call fails with "Send failed!".
    EXPECT_FALSE(client.Init(&service, &caller.Channel(), nullptr, PipeName(PipeText()), ipc::kPipeBufferSize));
    ipc::CRpcControllerEx ctrl;
    ocx::FireReq fire;
    fire.set_cmd(0);
    ocx::FireRsp rsp;
    caller.PostExeFireInfo(&ctrl, &fire, &rsp, nullptr);
    EXPECT_EQ(ctrl.ErrorText(), "Send failed!");
    EXPECT_TRUE(client.Uninit());
    EXPECT_TRUE(client.Uninit());

    ipc::CRpcCentreFrame server;
    EXPECT_FALSE(server.Init(&service, nullptr, nullptr, "", ipc::kPipeBufferSize));
    EXPECT_FALSE(server.Init(&service, nullptr, nullptr, "not a pipe name", ipc::kPipeBufferSize));
    EXPECT_TRUE(server.Uninit());
    EXPECT_TRUE(server.Uninit());
}

TEST(RpcFrames, BothDirectionsOnOneLink)
{
    std::string text = PipeText();
    HostEnd host;
    ASSERT_TRUE(host.Start(text));
    ProgramEnd program;
    ASSERT_TRUE(program.Connect(text));
    ASSERT_TRUE(WaitUntil([&] { return host.Connected() == 1; }));

    // Program -> host: the announcement, with the connection it came on.
    ocx::FireReq fire;
    fire.set_cmd(0);
    fire.set_intmsg(4242);
    ocx::FireRsp frsp;
    ipc::CRpcControllerEx fctrl;
    program.caller.PostExeFireInfo(&fctrl, &fire, &frsp, nullptr);
    ASSERT_FALSE(fctrl.Failed()) << fctrl.ErrorText();
    ASSERT_EQ(host.service.fires.size(), 1u);
    EXPECT_EQ(host.service.fires[0].intmsg(), 4242);
    // The controller handed to the host's handler carries the connection the request arrived on.
    EXPECT_EQ(host.service.connection, host.connected[0]);

    // Host -> program on that connection; a null connection fails at once.
    ocx::MsgReq req = Msg(12, "{}");
    ocx::MsgRsp rsp;
    ipc::CRpcControllerEx ctrl(host.connected[0]);
    host.caller.PostMsgInfo(&ctrl, &req, &rsp, nullptr);
    ASSERT_FALSE(ctrl.Failed()) << ctrl.ErrorText();
    EXPECT_EQ(rsp.cmd(), 12);
    // The server cannot choose a client without a connection, so this call fails before sending.
    ipc::CRpcControllerEx noConn;
    host.caller.PostMsgInfo(&noConn, &req, &rsp, nullptr);
    EXPECT_EQ(noConn.ErrorText(), "Send failed!");
    EXPECT_FALSE(host.frame.SendData(nullptr, "x", 1));

    // An acknowledgement round: the server answers "<text>:ack".
    ipc_transfer ack;
    ack.set_sequence(0);
    ack.set_type(2);
    ack.set_method_name("");
    ack.set_message("hello");
    ack.set_user_data(0);
    std::string bytes = ack.SerializeAsString();
    ASSERT_TRUE(program.frame.SendData(nullptr, bytes.data(), uint32_t(bytes.size())));
    // The ack arrives on the receive thread; WaitForAck sees it and AckText returns the stored
    // text.
    ASSERT_TRUE(program.frame.WaitForAck(5000));
    EXPECT_EQ(program.frame.AckText(), "hello:ack");

    // An envelope of an unknown type is ignored; the link goes on.
    ack.set_type(5);
    bytes = ack.SerializeAsString();
    ASSERT_TRUE(program.frame.SendData(nullptr, bytes.data(), uint32_t(bytes.size())));
    host.caller.PostMsgInfo(&ctrl, &req, &rsp, nullptr);
    EXPECT_FALSE(ctrl.Failed());

    // After Uninit nothing of that pipe reaches the host.
    program.frame.Uninit();
    // The host must see the disconnect first. Once the host stops serving, connecting again fails.
    ASSERT_TRUE(WaitUntil([&] { return host.frame.ConnectionCount() == 0; }));
    host.frame.Uninit();
    EXPECT_FALSE(program.Connect(text));
}

// Two threads make 200 calls each, with a different command and a different json length per call.
// Every answer must echo its own command and length, so a mixed-up answer counts as wrong. All 400
// calls must reach the handler.
TEST(RpcFrames, TwoThreadsCallingAtOnceGetTheirOwnAnswers)
{
    std::string text = PipeText();
    HostEnd host;
    ASSERT_TRUE(host.Start(text));
    ProgramEnd program;
    ASSERT_TRUE(program.Connect(text));
    ASSERT_TRUE(WaitUntil([&] { return host.Connected() == 1; }));
    ipc::ConnHandle conn = host.connected[0];
    std::atomic<int> wrong{0};
    auto worker = [&](int cmd) {
        for (int i = 0; i < 200; ++i) {
            ocx::MsgReq req = Msg(cmd, std::string(size_t(i * (cmd == 13 ? 97 : 3)), 'j'));
            ocx::MsgRsp rsp;
            ipc::CRpcControllerEx ctrl(conn);
            host.caller.PostMsgInfo(&ctrl, &req, &rsp, nullptr);
            if (ctrl.Failed() || rsp.cmd() != cmd || rsp.strrsp() != std::to_string(req.strjson().size()))
                wrong++;
        }
    };
    std::thread a(worker, 13), b(worker, 14);
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(program.service.calls, 400);
}

TEST(RpcFrames, TwoClientsWithInterleavedFragmentsDoNotMix)
{
    std::string text = PipeText();
    HostEnd host;
    // The host serves PostMsgInfo here, so raw clients can call it.
    ProgramService served;
    // ProgramService serves PostMsgInfo, so the raw clients' requests are answered.
    ASSERT_TRUE(host.frame.Init(&served, nullptr, nullptr, PipeName(text), ipc::kPipeBufferSize));

    struct RawClient {
        ipc::ITransferClient *link = ipc::CreateTransferClient(0);
        ipc::CIpcTransProtocol packer; // both clients number their messages from 1
        ipc::CIpcTransProtocol reader;
        std::mutex mutex;
        std::vector<std::string> answers;
        // Each client's reader reassembles answers from its own stream and stores each complete
        // message.
        static void OnReceive(const char *d, unsigned n, void *user)
        {
            auto *self = static_cast<RawClient *>(user);
            self->reader.ParseStream(d, n, [self](const char *p, uint32_t len) {
                std::lock_guard<std::mutex> lock(self->mutex);
                self->answers.emplace_back(p, len);
            });
        }
        ~RawClient() { ipc::DestoryTransferClient(link); }
    } clients[2];

    std::vector<std::vector<std::string>> fragments(2);
    for (int c = 0; c < 2; ++c) {
        clients[c].link->SetReceiveCallback(RawClient::OnReceive, &clients[c]);
        ASSERT_TRUE(clients[c].link->Connect(PipeName(text).c_str(), ipc::kPipeBufferSize, 0));
        // Payloads of 20000 and 25000 bytes pack into several fragments; at least three are
        // asserted.
        ocx::MsgReq req = Msg(13 + c, std::string(20000 + c * 5000, char('a' + c)));
        ipc_transfer env;
        env.set_sequence(1);
        env.set_type(0);
        env.set_method_name("PostMsgInfo");
        env.set_user_data(100 + c);
        env.set_message(req.SerializeAsString());
        std::string bytes = env.SerializeAsString();
        std::vector<char> wire;
        ASSERT_TRUE(clients[c].packer.PackMessage(bytes.data(), uint32_t(bytes.size()), wire));
        // Cut into single fragments: 24 bytes of framing plus the payload length.
        for (size_t at = 0; at < wire.size();) {
            uint32_t len;
            // Each fragment's payload length is read at offset 16 of its 24-byte framing, so a
            // fragment with payload L occupies 24 + L bytes.
            memcpy(&len, wire.data() + at + 16, 4);
            fragments[c].emplace_back(wire.data() + at, 24 + len);
            at += 24 + len;
        }
        ASSERT_GE(fragments[c].size(), 3u);
    }
    ASSERT_TRUE(WaitUntil([&] { return host.frame.ConnectionCount() == 2; }));
    // Sends fragment i of client 0 and then of client 1 for up to four rounds. A client with fewer
    // fragments is skipped, so the server receives the two streams interleaved.
    for (size_t i = 0; i < 4; ++i) {
        for (int c = 0; c < 2; ++c) {
            if (i < fragments[c].size()) {
                ASSERT_TRUE(clients[c].link->Send(fragments[c][i].data(), unsigned(fragments[c][i].size()), 0));
            }
        }
    }

    for (int c = 0; c < 2; ++c) {
        ASSERT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> lock(clients[c].mutex);
            return clients[c].answers.size() == 1;
        }));
        ipc_transfer ans;
        // Each client must get exactly one answer, carrying its own user_data, command and length.
        // The server therefore kept the two streams apart, although both used sequence 1.
        ASSERT_TRUE(ans.ParseFromString(clients[c].answers[0]));
        EXPECT_EQ(ans.type(), 1);
        EXPECT_EQ(ans.user_data(), 100 + c);
        ocx::MsgRsp rsp;
        ASSERT_TRUE(rsp.ParseFromString(ans.message()));
        EXPECT_EQ(rsp.cmd(), 13 + c);
        EXPECT_EQ(rsp.strrsp(), std::to_string(20000 + c * 5000));
    }
    host.frame.Uninit();
}

TEST(RpcFrames, CallsAcrossTwoProcesses)
{
    std::string text = PipeText();
    HostEnd host;
    pid_t child = ServeForHelper(host, text);
    ASSERT_GT(child, 0);

    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(host.service.mutex);
        return !host.service.fires.empty();
    }));
    ipc::ConnHandle conn;
    {
        std::lock_guard<std::mutex> lock(host.service.mutex);
        EXPECT_EQ(host.service.fires[0].cmd(), 0);
        // The helper's announcement carries its own pid in intmsg.
        EXPECT_EQ(host.service.fires[0].intmsg(), int(child));
        conn = host.service.connection;
    }
    ASSERT_NE(conn, nullptr);

    // The 8 MB - 64 case stays just within the largest message. The failure case passes the
    // handler's text through as the error.
    struct Case {
        const char *name;
        int cmd;
        size_t jsonSize;
        std::string error;
    } cases[] = {
        {"small command", 13, 2, ""},
        {"8 MB command", 19, 8 * 1024 * 1024 - 64, ""},
        {"handler failure", kCmdFail, 0, "handler refused"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ocx::MsgReq req = Msg(c.cmd, std::string(c.jsonSize, '{'));
        ocx::MsgRsp rsp;
        ipc::CRpcControllerEx ctrl(conn);
        host.caller.PostMsgInfo(&ctrl, &req, &rsp, nullptr);
        EXPECT_EQ(ctrl.ErrorText(), c.error);
        if (c.error.empty()) {
            EXPECT_EQ(rsp.cmd(), c.cmd);
            EXPECT_EQ(rsp.strrsp(), std::to_string(c.jsonSize));
        }
    }
    // A method the program does not serve is answered with an error.
    {
        ocx::SizeChgReq req;
        req.set_left(0);
        req.set_top(0);
        req.set_width(1);
        req.set_height(1);
        ocx::SizeChgRsp rsp;
        ipc::CRpcControllerEx ctrl(conn);
        // ProgramService registers only PostMsgInfo, so this method is answered with an error.
        host.caller.PostSizeChgInfo(&ctrl, &req, &rsp, nullptr);
        EXPECT_EQ(ctrl.ErrorText(), "Method PostSizeChgInfo is not served!");
    }
    // A message over the largest size is refused before it is sent.
    {
        // One byte over 8 MiB of json pushes the message past the largest size.
        ocx::MsgReq req = Msg(19, std::string(8 * 1024 * 1024 + 1, 'x'));
        ocx::MsgRsp rsp;
        ipc::CRpcControllerEx ctrl(conn);
        host.caller.PostMsgInfo(&ctrl, &req, &rsp, nullptr);
        EXPECT_EQ(ctrl.ErrorText(), "Send failed!");
    }
    ocx::MsgReq quit = Msg(kCmdQuit);
    ocx::MsgRsp rsp;
    ipc::CRpcControllerEx ctrl(conn);
    // kCmdQuit makes the helper exit with code 0.
    host.caller.PostMsgInfo(&ctrl, &quit, &rsp, nullptr);
    EXPECT_EQ(WaitExit(child), 0);
    host.frame.Uninit();
}

TEST(RpcFrames, ProcessOtherThanTheAllowedOneIsRefused)
{
    std::string text = PipeText();
    HostEnd host;
    // Only this test's own pid is allowed, so the helper's connection is refused. With a 300 ms
    // call timeout its announcement fails quickly. The test expects exit code 3, with nothing
    // connected or fired.
    host.frame.SetAllowedProcessId(getpid()); // not the helper
    ASSERT_TRUE(host.Start(text));
    pid_t child = SpawnHelper(text, 300);
    ASSERT_GT(child, 0);
    // Its announcement never gets through.
    EXPECT_EQ(WaitExit(child), 3);
    EXPECT_EQ(host.Connected(), 0u);
    EXPECT_TRUE(host.service.fires.empty());
    host.frame.Uninit();
}

namespace {

// Sends one call (its request is on the wire once this returns) and waits
// for its answer on a thread of its own, noting when the wait ended.
struct TimedCall {
    // The constructor sends the request through BeginCall before returning. The thread waits for
    // the answer and notes when the wait ended. If the send failed, the thread only notes the time
    // and the controller keeps the error from BeginCall.
    ipc::CRpcControllerEx ctrl;
    ocx::MsgReq req;
    ocx::MsgRsp rsp;
    ipc::CRpcChannel::CallTicket ticket;
    std::chrono::steady_clock::time_point ended;
    std::thread thread;
    TimedCall(Caller &caller, ipc::ConnHandle conn, int cmd) : ctrl(conn), req(Msg(cmd))
    {
        const auto *method = ocx::MainFrameService::descriptor()->FindMethodByName("PostMsgInfo");
        const bool sent = caller.Channel().BeginCall(method, &ctrl, &req, &ticket);
        thread = std::thread([this, &caller, sent] {
            if (sent)
                caller.Channel().FinishCall(ticket, &ctrl, &rsp);
            ended = std::chrono::steady_clock::now();
        });
    }
};

long long MsSince(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// Far beyond the bound the tests check, so only a link end can end the calls.
constexpr uint32_t kLongCallTimeoutMs = 60000;
// The bound for "at once". It is far below the 60-second call timeout, so passing shows the link
// end failed the calls, not the timer.
constexpr long long kPromptMs = 5000;

} // namespace

// Three calls hang in the helper's handler while the caller waits with a 60-second timeout. After
// SIGKILL each must fail with "Wait for response failed!" within 5 s, and no calls may remain
// pending.
TEST(RpcFrames, CallsPendingWhenThePeerProcessIsKilledFailAtOnce)
{
    std::string text = PipeText();
    HostEnd host;
    host.caller.Channel().SetCallTimeout(kLongCallTimeoutMs);
    pid_t child = ServeForHelper(host, text);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(host.service.mutex);
        return host.service.connection != nullptr;
    }));
    ipc::ConnHandle conn;
    {
        std::lock_guard<std::mutex> lock(host.service.mutex);
        conn = host.service.connection;
    }

    // Three threads wait for answers the program never gives.
    std::vector<std::unique_ptr<TimedCall>> calls;
    for (int i = 0; i < 3; ++i)
        calls.push_back(std::make_unique<TimedCall>(host.caller, conn, kCmdHang));
    ASSERT_EQ(host.caller.Channel().PendingCalls(), 3u);
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(child, SIGKILL), 0);
    for (auto &call : calls) {
        call->thread.join();
        EXPECT_EQ(call->ctrl.ErrorText(), "Wait for response failed!");
        EXPECT_LT(MsSince(killed, call->ended), kPromptMs);
    }
    EXPECT_EQ(host.caller.Channel().PendingCalls(), 0u);

    // The link is gone: a later call fails without waiting.
    TimedCall later(host.caller, conn, 13);
    const auto start = std::chrono::steady_clock::now();
    later.thread.join();
    EXPECT_EQ(later.ctrl.ErrorText(), "Send failed!");
    EXPECT_LT(MsSince(start, later.ended), kPromptMs);
    int status = 0;
    // Reaps the killed helper.
    waitpid(child, &status, 0);
    host.frame.Uninit();
}

// A pending call must fail promptly however the link ends, whether the server stops or this client
// frame is uninitialized. A later call must fail at send.
TEST(RpcFrames, ClientCallsFailAtOnceWhenTheLinkEnds)
{
    struct Case {
        const char *name;
        bool serverEnds; // else the client frame is uninitialised
    } cases[] = {{"the server stops serving", true}, {"the client frame is uninitialised", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = PipeText();
        // A server without a service: requests reach it and are never answered.
        ipc::CRpcCentreFrame server;
        // With no service, requests are received and dropped, so the call stays pending until the
        // link ends.
        ASSERT_TRUE(server.Init(nullptr, nullptr, nullptr, PipeName(text), ipc::kPipeBufferSize));
        ProgramEnd program;
        program.caller.Channel().SetCallTimeout(kLongCallTimeoutMs);
        ASSERT_TRUE(program.Connect(text));
        ASSERT_TRUE(WaitUntil([&] { return server.ConnectionCount() == 1; }));

        // The client frame ignores the connection, so null is used here.
        TimedCall call(program.caller, nullptr, 13);
        ASSERT_EQ(program.caller.Channel().PendingCalls(), 1u);
        const auto ended = std::chrono::steady_clock::now();
        if (c.serverEnds)
            server.Uninit();
        else
            program.frame.Uninit();
        call.thread.join();
        EXPECT_EQ(call.ctrl.ErrorText(), "Wait for response failed!");
        EXPECT_LT(MsSince(ended, call.ended), kPromptMs);

        TimedCall later(program.caller, nullptr, 14);
        const auto start = std::chrono::steady_clock::now();
        later.thread.join();
        EXPECT_EQ(later.ctrl.ErrorText(), "Send failed!");
        EXPECT_LT(MsSince(start, later.ended), kPromptMs);
        // A second Uninit on either side only repeats the teardown.
        program.frame.Uninit();
        server.Uninit();
    }
}

TEST(RpcFrames, LargeRequestsArriveWholeInEitherDirection)
{
    std::string text = PipeText();
    HostEnd host;
    ASSERT_TRUE(host.Start(text));
    ProgramEnd program;
    ASSERT_TRUE(program.Connect(text));
    ASSERT_TRUE(WaitUntil([&] { return host.Connected() == 1; }));
    // Deterministic bytes covering all 256 values: byte i is (i*131 + seed*7) & 0xff. With seed 3
    // and i 1, that is 152.
    const auto pattern = [](size_t n, int seed) {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i)
            s[i] = char((i * 131 + size_t(seed) * 7) & 0xff);
        return s;
    };
    struct Case {
        const char *name;
        size_t json, param;
    } cases[] = {
        {"large field", 300000, 0},
        {"largest message", 8 * 1024 * 1024 - 64, 0},
        {"a smaller one after it", 1000000, 0},
        {"two large fields", 100000, 200000},
        {"large field after a small one", 10, 500000},
        {"small message", 100, 0},
        {"large field again", 2000000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Different sizes follow one another on the same link, including the largest message, two
        // large fields, and a large field after a small one.
        ocx::MsgReq req = Msg(20, pattern(c.json, int(c.json % 13)));
        if (c.param)
            req.set_strparam(pattern(c.param, 3));
        req.set_intparam(int(c.param));
        ocx::MsgRsp rsp;
        ipc::CRpcControllerEx ctrl(host.connected[0]);
        host.caller.PostMsgInfo(&ctrl, &req, &rsp, nullptr);
        ASSERT_FALSE(ctrl.Failed()) << ctrl.ErrorText();
        EXPECT_EQ(rsp.strrsp(), std::to_string(c.json));
        {
            std::lock_guard<std::mutex> lock(program.service.mutex);
            // Comparing the serialized bytes requires every field to arrive unchanged, not only
            // those the answer echoes.
            EXPECT_TRUE(program.service.last.SerializeAsString() == req.SerializeAsString());
        }

        // And from the program to the host.
        ocx::FireReq fire;
        fire.set_cmd(1);
        fire.set_strmsg(pattern(c.json + c.param, 5));
        ocx::FireRsp frsp;
        ipc::CRpcControllerEx fctrl;
        program.caller.PostExeFireInfo(&fctrl, &fire, &frsp, nullptr);
        ASSERT_FALSE(fctrl.Failed()) << fctrl.ErrorText();
        // The lock is held to the end of the iteration, while the stored fire is read.
        std::lock_guard<std::mutex> lock(host.service.mutex);
        ASSERT_FALSE(host.service.fires.empty());
        EXPECT_TRUE(host.service.fires.back().SerializeAsString() == fire.SerializeAsString());
    }
    program.frame.Uninit();
    host.frame.Uninit();
}
