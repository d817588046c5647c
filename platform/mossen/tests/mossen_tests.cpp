/*
 * Tests the pipe transfer layer end to end over real sockets. It covers how pipe names map to
 * socket paths and which folders are refused, the peer check, single and gathered sends in both
 * directions, and stopping or disconnecting from inside callbacks. It also covers callers that
 * read their own answers, and how the frame readers batch frames and place large ones. Each test
 * points the runtime or home folder at a fresh temporary folder through scoped environment
 * changes, so sockets from different tests never meet. ServerEvents and ClientEvents record
 * callbacks under a mutex and let a test wait up to ten seconds for a count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "FrameSocket.h"
#include "SharedReader.h"
#include "mossen/Transfer.h"
#include "suite/UniqueFd.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/ScopedEnvironment.h"
#include "suite/testing/SpinUntil.h"
#include "tressic/PrivateDir.h"
#include "tressic/Tressic.h"

#include <cstring>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include "suite/testing/TempName.h"

using namespace ipc;

namespace {

// A fresh folder in the test's temporary folder ($TMPDIR).
std::string MakeTempFolder(const char *prefix)
{
    // mkdtemp fills in the template in place, so the string's own buffer is passed; an empty
    // result means no folder was made.
    std::string tmpl = suite::TempName(prefix);
    return mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// Every test gets its own private runtime directory.
class TempRuntimeDir {
public:
    TempRuntimeDir()
    {
        m_dir = MakeTempFolder("mossen-test");
        // Owner-only, because a runtime folder others can enter is not used, as
        // SharedOrMissingRuntimeFolderGivesPrivateStateFolder checks.
        chmod(m_dir.c_str(), 0700);
        // Set through a member, so the variable is restored when the object is destroyed.
        m_environment.Set("XDG_RUNTIME_DIR", m_dir);
    }
    ~TempRuntimeDir()
    {
        // Removes the folder along with every socket and lock file the test left in it.
        std::string cmd = "rm -rf '" + m_dir + "'";
        (void)!system(cmd.c_str());
    }
    const std::string &dir() const { return m_dir; }

private:
    std::string m_dir;
    suite::ScopedEnvironment m_environment;
};

// Owners of what the tests create: a failed assertion leaves no server running.
using ServerPtr = std::unique_ptr<ITransferServer, void (*)(ITransferServer *)>;
using ClientPtr = std::unique_ptr<ITransferClient, void (*)(ITransferClient *)>;

ServerPtr MakeServer()
{
    // Each owner frees through the factory's matching Destory function, never plain delete.
    return ServerPtr(CreateTransferServer(0), DestoryTransferServer);
}

ClientPtr MakeClient()
{
    return ClientPtr(CreateTransferClient(0), DestoryTransferClient);
}

// The pipe most tests serve; since each test has its own runtime folder, tests sharing this name
// do not collide.
const char kPipe[] = "\\\\.\\pipe\\{6F1C2A4E-0000-4000-8000-00000000AB01}";

// Collects what a server's callbacks see.
struct ServerEvents {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<ConnHandle> connected, disconnected;
    std::vector<std::pair<ConnHandle, std::string>> received;
    // Used by OnReceive to echo or to stop; Register sets it.
    ITransferServer *server = nullptr;
    bool stopInCallback = false;
    bool echo = false;

    template <typename Pred> bool WaitFor(Pred pred)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Returns the predicate's last value, which is false if ten seconds pass first.
        return cv.wait_for(lock, std::chrono::seconds(10), pred);
    }
    static void OnConnect(ConnHandle h, void *user)
    {
        auto *self = static_cast<ServerEvents *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->connected.push_back(h);
        self->cv.notify_all();
    }
    static void OnReceive(ConnHandle h, const char *data, unsigned int len, void *user)
    {
        auto *self = static_cast<ServerEvents *>(user);
        // The echo and the stop come before the record, so a waiter woken by the record knows both
        // have already been done.
        if (self->echo)
            self->server->Send(h, data, len, 0);
        if (self->stopInCallback)
            self->server->Stop(0);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->received.emplace_back(h, std::string(data, len));
        self->cv.notify_all();
    }
    static void OnDisconnect(ConnHandle h, void *user)
    {
        auto *self = static_cast<ServerEvents *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->disconnected.push_back(h);
        self->cv.notify_all();
    }
    void Register(ITransferServer *s)
    {
        server = s;
        s->SetConnectCallback(OnConnect, this);
        s->SetReceiveCallback(OnReceive, this);
        s->SetDisconnectCallback(OnDisconnect, this);
    }
};

struct ClientEvents {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> received;
    // The thread of each delivery, which tells deliveries on a ReadFor caller's thread apart from
    // those on the receiving thread.
    std::vector<std::thread::id> threads;
    static void OnReceive(const char *data, unsigned int len, void *user)
    {
        auto *self = static_cast<ClientEvents *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->received.emplace_back(data, len);
        self->threads.push_back(std::this_thread::get_id());
        self->cv.notify_all();
    }
    bool WaitCount(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // True once at least n messages are recorded; false after ten seconds.
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return received.size() >= n; });
    }
};

} // namespace

TEST(MossenPipePath, MapsOnlySafeNamesIntoThePrivateDirectory)
{
    TempRuntimeDir rt;
    struct Case {
        std::string name;
        bool ok;
    } cases[] = {
        {"\\\\.\\pipe\\{0A1B2C3D-1111-2222-3333-444455556666}", true},
        {"\\\\.\\pipe\\plain_name-1.2", true},
        {"{0A1B2C3D-1111-2222-3333-444455556666}", false}, // no prefix
        {"\\\\.\\pipe\\", false},
        {"\\\\.\\pipe\\..", false},
        {"\\\\.\\pipe\\../../etc/x", false},
        {"\\\\.\\pipe\\a/b", false},
        {"\\\\.\\pipe\\" + std::string(81, 'a'), false},
    };
    for (const Case &c : cases) {
        std::string path = SocketPathForPipe(c.name);
        EXPECT_EQ(!path.empty(), c.ok) << c.name;
        if (c.ok) {
            // rfind from position 0 tests for a prefix: every accepted path lies directly inside
            // the test's runtime folder.
            EXPECT_EQ(path.rfind(rt.dir() + "/", 0), 0u) << path;
        }
    }
}

// A home of its own and no private runtime folder: the state folder is used.
class PipeFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = MakeTempFolder("mossen-home");
        m_env = std::make_unique<suite::ScopedEnvironment>();
        // HOME goes to a fresh folder and both XDG variables are unset, so SocketDirectory falls
        // back to the state folder under HOME.
        m_env->Set("HOME", m_home).Set("XDG_STATE_HOME", nullptr).Set("XDG_RUNTIME_DIR", nullptr);
    }
    void TearDown() override
    {
        // Resets any owner override a case set, before the home is removed.
        tressic::SetExpectedOwnerForTest(0);
        m_env.reset();
        std::string cmd = "rm -rf '" + m_home + "'";
        (void)!system(cmd.c_str());
    }
    std::string runDir() const { return m_home + "/.local/state/vorla-suite/run"; }
    std::string m_home;
    std::unique_ptr<suite::ScopedEnvironment> m_env;
};

mode_t ModeOf(const std::string &path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST_F(PipeFolderTest, SharedOrMissingRuntimeFolderGivesPrivateStateFolder)
{
    // With no runtime folder, the state folder is made owner-only and used.
    EXPECT_EQ(SocketDirectory(), runDir());
    EXPECT_EQ(ModeOf(runDir()), 0700u);
    // A runtime folder others can enter is not used.
    std::string shared = MakeTempFolder("mossen-rt");
    // 0755 lets others enter, so the next call still gives the state folder; after chmod 0700, the
    // runtime folder is used.
    chmod(shared.c_str(), 0755);
    {
        suite::ScopedEnvironment rt("XDG_RUNTIME_DIR", shared.c_str());
        EXPECT_EQ(SocketDirectory(), runDir());
        chmod(shared.c_str(), 0700);
        EXPECT_EQ(SocketDirectory(), shared + "/vorla-suite");
        // Other per-user sockets live in a subfolder of the same folder.
        std::string error;
        EXPECT_EQ(SocketDirectory("dlwnd", &error), shared + "/vorla-suite/dlwnd");
        // A subfolder name that climbs out is refused with an empty result.
        EXPECT_EQ(SocketDirectory("../x", &error), "");
    }
    // Removed innermost first, because rmdir only removes empty folders.
    rmdir((shared + "/vorla-suite/dlwnd").c_str());
    rmdir((shared + "/vorla-suite").c_str());
    rmdir(shared.c_str());
}

// What another user or an old install may have left in the folder's place:
// a clear error, never a hang and never a folder others control.
TEST_F(PipeFolderTest, FolderOfAnotherUserLinkOrFileIsRefused)
{
    const std::string state = m_home + "/.local/state/vorla-suite";
    struct Case {
        const char *what;
        std::function<void()> plant;
        const char *reason;
    } cases[] = {
        {"another user's folder",
         [&] {
             mkdir(runDir().c_str(), 0700);
             // Only root can give the folder to uid 4242. Otherwise the check is told to expect an
             // owner other than this user, so the test's own folder looks foreign.
             if (geteuid() == 0)
                 ASSERT_EQ(chown(runDir().c_str(), 4242, 4242), 0);
             else
                 tressic::SetExpectedOwnerForTest(geteuid() + 4242);
         },
         "owned by another user"},
        {"symbolic link",
         [&] {
             // A folder outside the state folder, removed with the test's home.
             const std::string elsewhere = m_home + "/elsewhere";
             mkdir(elsewhere.c_str(), 0700);
             ASSERT_EQ(symlink(elsewhere.c_str(), runDir().c_str()), 0);
         },
         "symbolic link"},
        {"regular file", [&] { fclose(fopen(runDir().c_str(), "w")); }, "not a folder"},
    };
    for (const Case &c : cases) {
        (void)!system(("rm -rf '" + state + "'").c_str());
        ASSERT_EQ(system(("mkdir -p '" + state + "'").c_str()), 0);
        c.plant();
        std::string error;
        EXPECT_EQ(SocketDirectory(std::string(), &error), "") << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // The same refusal reaches pipe paths and server start, not just SocketDirectory.
        EXPECT_EQ(SocketPathForPipe(kPipe, &error), "") << c.what;
        ServerPtr server = MakeServer();
        EXPECT_FALSE(server->Start(kPipe, 4096, 0)) << c.what;
        server.reset();
        // Also reset inside the loop, so the next case sees the real owner.
        tressic::SetExpectedOwnerForTest(0);
    }
}

TEST_F(PipeFolderTest, NoHomeIsAClearError)
{
    std::string error;
    suite::ScopedEnvironment home("HOME", nullptr);
    EXPECT_EQ(SocketPathForPipe(kPipe, &error), "");
    EXPECT_NE(error.find("HOME"), std::string::npos) << error;
}

// A socket address holds 107 bytes of path; the pipe's path below a deep
// home folder is longer, yet the pipe is served, reached and carries data,
// and its socket lies in the private folder all the same. Where a path
// cannot be used, the log says which and why.
TEST_F(PipeFolderTest, DeepHomeFolderServesThePipe)
{
    // 200 bytes is well beyond the 108 bytes a socket address holds.
    const size_t kHomeLength = 200;
    ASSERT_LT(m_home.size() + 1, kHomeLength) << m_home;
    // Padding with 'h' makes the deep home exactly 200 bytes long.
    const std::string deep = m_home + "/" + std::string(kHomeLength - m_home.size() - 1, 'h');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    suite::ScopedEnvironment home("HOME", deep.c_str());
    const std::string path = SocketPathForPipe(kPipe);
    ASSERT_EQ(path, deep + "/.local/state/vorla-suite/run/{6F1C2A4E-0000-4000-8000-00000000AB01}");
    // Confirms the path cannot go into a socket address as is, so the route through the folder is
    // what gets tested.
    ASSERT_GT(path.size(), sizeof(sockaddr_un{}.sun_path));

    ServerEvents se;
    se.echo = true;
    ServerPtr server = MakeServer();
    se.Register(server.get());
    ASSERT_TRUE(server->Start(kPipe, 4096, 0));
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(ModeOf(deep + "/.local/state/vorla-suite/run"), 0700u);

    ClientEvents ce;
    ClientPtr client = MakeClient();
    client->SetReceiveCallback(ClientEvents::OnReceive, &ce);
    ASSERT_TRUE(client->Connect(kPipe, 4096, 0));
    ASSERT_TRUE(client->Send("ping", 4, 0));
    ASSERT_TRUE(ce.WaitCount(1));
    EXPECT_EQ(ce.received[0], "ping");
    // Both are closed before the failure cases, so nothing serves the pipe when they run.
    client.reset();
    server.reset();

    struct Case {
        const char *what;
        std::function<void()> plant;
        bool serve; // else connect
        const char *said;
    } cases[] = {
        {"nobody serves the pipe", [] {}, false, "No such file or directory"},
        {"a file in the socket's place", [&] { fclose(fopen(path.c_str(), "w")); }, true, "not a socket"},
    };
    for (const Case &c : cases) {
        // Each case starts with no socket file, then plants its own.
        unlink(path.c_str());
        c.plant();
        suite::LogCapture log;
        if (c.serve) {
            EXPECT_FALSE(MakeServer()->Start(kPipe, 4096, 0)) << c.what;
        } else {
            EXPECT_FALSE(MakeClient()->Connect(kPipe, 4096, 0)) << c.what;
        }
        const std::string said = log.Text();
        // The log must name the full, overlong path, not just the short /proc route.
        EXPECT_NE(said.find(path), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
    }
    unlink(path.c_str());
}

// Socket and lock files of a dead server are cleared when a pipe is served;
// those of a live server stay.
TEST_F(PipeFolderTest, ServingRemovesStaleSocketsOfDeadServers)
{
    const std::string dir = SocketDirectory();
    ASSERT_FALSE(dir.empty());
    // A dead server: a socket file and a lock file nobody holds.
    const std::string stale = dir + "/{DEAD0000-0000-4000-8000-000000000001}";
    {
        // Bound through its folder: a deep test home makes the whole path
        // longer than a socket address.
        const suite::UniqueFd folder(open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_GE(folder.Get(), 0);
        const std::string route = "/proc/self/fd/" + std::to_string(folder.Get()) + stale.substr(dir.size());
        const suite::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Leaves room for the zero that strcpy writes.
        ASSERT_LT(route.size(), sizeof addr.sun_path);
        std::strcpy(addr.sun_path, route.c_str());
        // bind leaves a socket file behind; when fd closes at the end of the block, nobody listens
        // on it.
        ASSERT_EQ(bind(fd.Get(), reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        // A lock file that nobody holds a lock on, as a dead server would leave.
        fclose(fopen((stale + ".lock").c_str(), "w"));
    }
    const char kLive[] = "\\\\.\\pipe\\{11110000-0000-4000-8000-000000000002}";
    ServerPtr live = MakeServer();
    // Starting any pipe clears dead servers' files in the shared folder.
    ASSERT_TRUE(live->Start(kLive, 4096, 0));
    struct stat st {};
    EXPECT_NE(lstat(stale.c_str(), &st), 0);
    EXPECT_NE(lstat((stale + ".lock").c_str(), &st), 0);

    // Another server start leaves the live one alone.
    ServerPtr other = MakeServer();
    // The live server's lock is held, so its socket and lock files survive and the client below
    // still reaches it.
    ASSERT_TRUE(other->Start(kPipe, 4096, 0));
    const std::string livePath = SocketPathForPipe(kLive);
    EXPECT_EQ(lstat(livePath.c_str(), &st), 0);
    EXPECT_EQ(lstat((livePath + ".lock").c_str(), &st), 0);
    ClientPtr client = MakeClient();
    EXPECT_TRUE(client->Connect(kLive, 4096, 0));
}

TEST(MossenPeerCheck, SameUserAndAllowedProcessOnly)
{
    struct Case {
        PeerCredentials peer;
        uid_t own;
        pid_t allowed;
        bool ok;
    } cases[] = {
        {{100, 1000, 1000}, 1000, 0, true},   {{100, 1001, 1000}, 1000, 0, false}, // another user
        {{100, 0, 0}, 1000, 0, false},                                             // root is another user too
        {{100, 1000, 1000}, 1000, 100, true}, {{101, 1000, 1000}, 1000, 100, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsPeerAllowed(c.peer, c.own, c.allowed), c.ok) << c.peer.pid << " " << c.peer.uid;
}

TEST(MossenTransfer, OnlyKindZeroExists)
{
    EXPECT_EQ(CreateTransferClient(1), nullptr);
    EXPECT_EQ(CreateTransferServer(7), nullptr);
}

TEST(MossenTransfer, ConnectToAbsentPipeFails)
{
    TempRuntimeDir rt;
    ClientPtr client = MakeClient();
    EXPECT_FALSE(client->Connect(kPipe, 5242880, 0));
    // A send on a client that never connected fails.
    EXPECT_FALSE(client->Send("x", 1, 0));
}

TEST(MossenTransfer, EachSendArrivesAsOneCallbackWhateverItsSize)
{
    TempRuntimeDir rt;
    ServerEvents se;
    se.echo = true;
    ServerPtr server = MakeServer();
    se.Register(server.get());
    ASSERT_TRUE(server->Start(kPipe, 5242880, 0));
    // A second server on the same pipe is refused.
    ServerPtr other = MakeServer();
    EXPECT_FALSE(other->Start(kPipe, 5242880, 0));
    other.reset();

    ClientEvents ce;
    ClientPtr client = MakeClient();
    client->SetReceiveCallback(ClientEvents::OnReceive, &ce);
    ASSERT_TRUE(client->Connect(kPipe, 5242880, 0));
    ASSERT_TRUE(se.WaitFor([&] { return se.connected.size() == 1; }));
    EXPECT_NE(se.connected[0], nullptr);

    std::vector<std::string> sent;
    // Sizes run up to kMaxTransferSize, and bytes made from i * 31 + size make each message
    // different; the echo brings each one back to the client.
    for (size_t size : {size_t(1), size_t(128), size_t(65536), size_t(kMaxTransferSize)}) {
        std::string msg(size, '\0');
        for (size_t i = 0; i < size; ++i)
            msg[i] = char(i * 31 + size);
        ASSERT_TRUE(client->Send(msg.data(), unsigned(msg.size()), 0));
        sent.push_back(msg);
    }
    // One byte over the limit, and a null buffer with a non-zero length, are both refused.
    std::string tooBig(kMaxTransferSize + 1, 'x');
    EXPECT_FALSE(client->Send(tooBig.data(), unsigned(tooBig.size()), 0));
    EXPECT_FALSE(client->Send(nullptr, 3, 0));

    ASSERT_TRUE(ce.WaitCount(sent.size()));
    ASSERT_EQ(ce.received.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(ce.received[i] == sent[i]) << "message " << i;
    {
        std::lock_guard<std::mutex> lock(se.mutex);
        ASSERT_EQ(se.received.size(), sent.size());
        for (auto &r : se.received)
            EXPECT_EQ(r.first, se.connected[0]);
    }

    // An unknown id and a null handle both fail.
    EXPECT_FALSE(server->Send(reinterpret_cast<ConnHandle>(uintptr_t(999)), "x", 1, 0));
    EXPECT_FALSE(server->Send(nullptr, "x", 1, 0));

    client->Disconnect(0);
    EXPECT_FALSE(client->IsConnected());
    ASSERT_TRUE(se.WaitFor([&] { return se.disconnected.size() == 1; }));
    EXPECT_EQ(se.disconnected[0], se.connected[0]);
    // Once the disconnect is seen, the old handle no longer sends.
    EXPECT_FALSE(server->Send(se.connected[0], "x", 1, 0));

    server->Stop(0);
    // Stop removes the socket file, so a new connect finds nothing.
    EXPECT_FALSE(client->Connect(kPipe, 5242880, 0)); // socket file removed
}

// A gathered send arrives as one chunk of the joined pieces, in both
// directions; bad piece lists are refused and send nothing.
TEST(MossenTransfer, SendPartsArrivesJoined)
{
    TempRuntimeDir rt;
    ServerEvents se;
    ServerPtr server = MakeServer();
    se.Register(server.get());
    ASSERT_TRUE(server->Start(kPipe, 5242880, 0));
    ClientEvents ce;
    ClientPtr client = MakeClient();
    client->SetReceiveCallback(ClientEvents::OnReceive, &ce);
    ASSERT_TRUE(client->Connect(kPipe, 5242880, 0));
    ASSERT_TRUE(se.WaitFor([&] { return se.connected.size() == 1; }));
    ConnHandle conn = se.connected[0];

    // More pieces than one sendmsg takes, empty pieces among them.
    std::vector<std::string> pieces;
    // i % 7 == 3 makes every seventh piece empty; the others are 1 to 50 bytes, repeating through
    // the letters.
    for (int i = 0; i < 2500; ++i)
        pieces.push_back(i % 7 == 3 ? std::string() : std::string(size_t(i % 50 + 1), char('a' + i % 26)));
    std::vector<TransferPart> parts;
    std::string joined;
    for (auto &p : pieces) {
        parts.push_back(TransferPart{const_cast<char *>(p.data()), p.size()});
        joined += p;
    }
    ASSERT_TRUE(client->SendParts(parts.data(), unsigned(parts.size()), 0));
    ASSERT_TRUE(server->SendParts(conn, parts.data(), unsigned(parts.size()), 0));

    std::string big(kMaxTransferSize, 'b');
    // The two halves add up to exactly kMaxTransferSize, which is allowed.
    TransferPart halves[2] = {{&big[0], 100}, {&big[100], kMaxTransferSize - 100}};
    TransferPart empty[2] = {{&big[0], 0}, {nullptr, 0}};
    TransferPart nullPiece[1] = {{nullptr, 3}};
    std::string over(kMaxTransferSize + 1, 'o');
    TransferPart tooBig[2] = {{&over[0], 1}, {&over[1], kMaxTransferSize}};
    // Refused: zero pieces, a null array, a total of zero bytes, a null piece with a length, a
    // total one over the limit, and a null connection.
    EXPECT_FALSE(client->SendParts(halves, 0, 0));
    EXPECT_FALSE(client->SendParts(nullptr, 2, 0));
    EXPECT_FALSE(client->SendParts(empty, 2, 0));
    EXPECT_FALSE(client->SendParts(nullPiece, 1, 0));
    EXPECT_FALSE(client->SendParts(tooBig, 2, 0));
    EXPECT_FALSE(server->SendParts(nullptr, halves, 2, 0));
    ASSERT_TRUE(client->SendParts(halves, 2, 0));

    // The server gets the joined pieces and then the big message; the client gets only the joined
    // pieces the server sent back.
    ASSERT_TRUE(se.WaitFor([&] { return se.received.size() == 2; }));
    ASSERT_TRUE(ce.WaitCount(1));
    EXPECT_TRUE(se.received[0].second == joined);
    EXPECT_TRUE(se.received[1].second == big);
    EXPECT_TRUE(ce.received[0] == joined);
    client->Disconnect(0);
    server->Stop(0);
}

TEST(MossenTransfer, DisallowedProcessIsRefused)
{
    TempRuntimeDir rt;
    for (bool allowSelf : {false, true}) {
        ServerEvents se;
        ServerPtr server = MakeServer();
        se.Register(server.get());
        // getpid() + 100000 is taken as a pid other than this process's.
        server->SetAllowedProcessId(allowSelf ? getpid() : getpid() + 100000);
        ASSERT_TRUE(server->Start(kPipe, 0, 0));
        ClientPtr client = MakeClient();
        // The connect itself succeeds; the refusal comes after that, from the server's side.
        ASSERT_TRUE(client->Connect(kPipe, 0, 0));
        if (allowSelf) {
            ASSERT_TRUE(se.WaitFor([&] { return se.connected.size() == 1; }));
        } else {
            // The server closes the socket at once: the client sees the end.
            EXPECT_TRUE(suite::SpinUntil([&] { return !client->IsConnected(); }));
            EXPECT_TRUE(se.connected.empty());
        }
    }
}

TEST(MossenTransfer, StopFromInsideACallbackDoesNotDeadlock)
{
    TempRuntimeDir rt;
    ServerEvents se;
    se.stopInCallback = true;
    ServerPtr server = MakeServer();
    se.Register(server.get());
    ASSERT_TRUE(server->Start(kPipe, 0, 0));
    ClientPtr client = MakeClient();
    ASSERT_TRUE(client->Connect(kPipe, 0, 0));
    ASSERT_TRUE(client->Send("stop", 4, 0));
    ASSERT_TRUE(se.WaitFor([&] { return se.received.size() == 1; }));
    // Stopped: later sends reach no callback. The server's threads end with
    // it, so the count is final.
    client->Send("more", 4, 0);
    client.reset();
    // Destroying the server ends its threads, so no late delivery can change the count.
    server.reset();
    EXPECT_EQ(se.received.size(), 1u);
}

// A thread waiting for an answer reads it itself when nobody else reads;
// the answer already taken by the receiving thread ends its wait at once; a
// stop made inside a delivery on a caller's thread does not deadlock.
TEST(MossenTransfer, ACallerReadsItsOwnAnswer)
{
    TempRuntimeDir rt;
    ServerEvents se;
    // Raw pointers, freed by their Destory functions at the end.
    ITransferServer *server = CreateTransferServer(0);
    se.Register(server);
    ASSERT_TRUE(server->Start(kPipe, 0, 0));
    ClientEvents ce;
    ITransferClient *client = CreateTransferClient(0);
    client->SetReceiveCallback(ClientEvents::OnReceive, &ce);
    ASSERT_TRUE(client->Connect(kPipe, 0, 0));
    ASSERT_TRUE(se.WaitFor([&] { return se.connected.size() == 1; }));
    ConnHandle conn = se.connected[0];

    // Sent once the caller holds the connection: only it can read them. The
    // one behind the answer goes too, not left in the buffer where the
    // receiving thread would never look.
    EXPECT_EQ(client->ReadFor(10000,
                              [&] { return !server->Send(conn, "answer", 6, 0) || !server->Send(conn, "next", 4, 0); }),
              1);
    ASSERT_EQ(ce.received.size(), 2u);
    EXPECT_EQ(ce.received[0], "answer");
    EXPECT_EQ(ce.received[1], "next");
    EXPECT_EQ(ce.threads[0], std::this_thread::get_id());
    EXPECT_EQ(ce.threads[1], std::this_thread::get_id());

    // The answer came through the receiving thread before the caller took
    // over: nothing more to read, no wait for the time-out.
    ASSERT_TRUE(server->Send(conn, "early", 5, 0));
    ASSERT_TRUE(ce.WaitCount(3));
    // (-1 while the receiving thread still holds the connection after its
    // delivery: it gives it back at once.)
    const auto before = std::chrono::steady_clock::now();
    int r;
    // Tries again for up to ten seconds while ReadFor gives -1. The time-out of 60 s must not be
    // waited out, so the result is 0 and the time stays well under 30 s.
    while ((r = client->ReadFor(60000, [] { return true; })) == -1 &&
           std::chrono::steady_clock::now() - before < std::chrono::seconds(10))
        std::this_thread::yield();
    EXPECT_EQ(r, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    // The early frame was delivered by the receiving thread, not by this caller.
    EXPECT_NE(ce.threads[2], std::this_thread::get_id());

    // The server's side, stopping from inside the delivery.
    se.stopInCallback = true;
    // OnReceive stops the server during this caller's own delivery; ReadFor still returns 1 with
    // the single frame.
    EXPECT_EQ(server->ReadFor(conn, 10000, [&] { return !client->Send("bye", 3, 0); }), 1);
    ASSERT_EQ(se.received.size(), 1u);
    EXPECT_EQ(se.received[0].second, "bye");
    // Once stopped, the connection is gone and ReadFor gives -1 without waiting.
    EXPECT_EQ(server->ReadFor(conn, 10, nullptr), -1);
    DestoryTransferClient(client);
    DestoryTransferServer(server);
}

TEST(MossenTransfer, StopClosesConnectionsAndJoins)
{
    TempRuntimeDir rt;
    ServerEvents se;
    ServerPtr server = MakeServer();
    se.Register(server.get());
    ASSERT_TRUE(server->Start(kPipe, 0, 0));
    std::vector<ClientPtr> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(MakeClient());
        ASSERT_TRUE(clients.back()->Connect(kPipe, 0, 0));
    }
    ASSERT_TRUE(se.WaitFor([&] { return se.connected.size() == 3; }));
    // The first Stop ends a run; the second finds nothing to stop and gives false.
    EXPECT_TRUE(server->Stop(0));
    EXPECT_FALSE(server->Stop(0));
    for (auto &c : clients) {
        EXPECT_TRUE(suite::SpinUntil([&] { return !c->IsConnected(); }));
        c.reset();
    }
    // A stopped server can serve again.
    EXPECT_TRUE(server->Start(kPipe, 0, 0));
}

TEST(MossenTransfer, ClientDisconnectFromInsideItsCallback)
{
    TempRuntimeDir rt;
    ServerEvents se;
    se.echo = true;
    ServerPtr server = MakeServer();
    se.Register(server.get());
    ASSERT_TRUE(server->Start(kPipe, 0, 0));
    struct State {
        ClientPtr client = MakeClient();
        std::atomic<int> calls{0};
    } st;
    st.client->SetReceiveCallback(
        [](const char *, unsigned int, void *user) {
            auto *s = static_cast<State *>(user);
            s->calls++;
            // Disconnect from inside the client's own receive callback; the echo of "a" is the
            // only delivery, so it runs once.
            s->client->Disconnect(0);
        },
        &st);
    ASSERT_TRUE(st.client->Connect(kPipe, 0, 0));
    ASSERT_TRUE(st.client->Send("a", 1, 0));
    ASSERT_TRUE(suite::SpinUntil([&] { return st.calls > 0; }));
    EXPECT_EQ(st.calls, 1);
    EXPECT_FALSE(st.client->IsConnected());
    // A send after the disconnect fails.
    EXPECT_FALSE(st.client->Send("b", 1, 0));
}

TEST(MossenTransfer, ClientHearsTheServerEndButNotItsOwnDisconnect)
{
    struct Case {
        const char *name;
        bool serverStops; // else the client disconnects itself
        int heard;
    } cases[] = {{"server stops", true, 1}, {"client disconnects", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempRuntimeDir rt;
        ServerEvents se;
        ServerPtr server = MakeServer();
        se.Register(server.get());
        ASSERT_TRUE(server->Start(kPipe, 0, 0));
        ClientPtr client = MakeClient();
        struct Heard {
            std::atomic<int> count{0};
            std::atomic<bool> connectedWhenHeard{true};
            ITransferClient *client = nullptr;
        } heard;
        heard.client = client.get();
        client->SetDisconnectCallback(
            [](void *user) {
                auto *h = static_cast<Heard *>(user);
                // Records whether the client still counted as connected when the end was heard.
                h->connectedWhenHeard = h->client->IsConnected();
                h->count++;
            },
            &heard);
        ASSERT_TRUE(client->Connect(kPipe, 0, 0));
        ASSERT_TRUE(se.WaitFor([&] { return se.connected.size() == 1; }));
        if (c.serverStops) {
            server->Stop(0);
            EXPECT_TRUE(suite::SpinUntil([&] { return heard.count > 0; }));
            EXPECT_FALSE(heard.connectedWhenHeard) << "sends already fail when the end is heard";
            EXPECT_FALSE(client->Send("x", 1, 0));
        }
        // Needed in both cases: with the receiving thread joined, the count can no longer change.
        client->Disconnect(0); // joins the receiving thread: the count is final
        EXPECT_EQ(heard.count, c.heard);
    }
}

// Frames that arrive together are all delivered in order from one wake-up,
// and a frame cut by the end of what arrived is finished by the next one.
TEST(MossenSharedReader, ManyFramesInOneWakeUpAllArriveInOrder)
{
    int sv[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sv));
    suite::UniqueFd reading(sv[0]), writing(sv[1]);
    ipc::SharedReader reader(reading.Get(), 1u << 20);
    std::vector<std::string> got;
    const auto deliver = [&](const char *data, uint32_t length) { got.emplace_back(data, length); };
    const auto frame = [](const std::string &text) {
        const uint32_t n = uint32_t(text.size());
        // A little-endian 4-byte length header, followed by the bytes.
        const char header[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
        return std::string(header, 4) + text;
    };
    std::string bytes;
    std::vector<std::string> sent;
    for (int i = 0; i < 50; ++i) {
        // Fifty frames whose lengths grow by 7 bytes each, so they differ in size and in content.
        sent.push_back("frame " + std::to_string(i) + std::string(size_t(i) * 7, char('a' + i % 26)));
        bytes += frame(sent.back());
    }
    const std::string last = frame(std::string(3000, 'z'));
    // Only the first 100 bytes of the last frame are written: its 4-byte header and 96 of its 3000
    // bytes.
    bytes += last.substr(0, 100);
    ASSERT_EQ(ssize_t(bytes.size()), write(writing.Get(), bytes.data(), bytes.size()));
    std::atomic<bool> stopping{false};
    // One Serve call delivers all fifty whole frames and holds the cut one back.
    ASSERT_TRUE(reader.Serve(deliver, stopping));
    EXPECT_EQ(sent, got);
    ASSERT_EQ(ssize_t(last.size() - 100), write(writing.Get(), last.data() + 100, last.size() - 100));
    // The rest of the cut frame arrives, and the next Serve finishes it.
    ASSERT_TRUE(reader.Serve(deliver, stopping));
    ASSERT_EQ(sent.size() + 1, got.size());
    EXPECT_EQ(std::string(3000, 'z'), got.back());
    // A caller waiting for the next frame gets it, and nothing is left over.
    ASSERT_EQ(ssize_t(last.size()), write(writing.Get(), last.data(), last.size()));
    // A whole frame written at once: ReadFor gives 1 with it, and a second ReadFor with no time
    // gives 0, since nothing is left.
    EXPECT_EQ(1, reader.ReadFor(5000, nullptr, deliver));
    EXPECT_EQ(sent.size() + 2, got.size());
    EXPECT_EQ(0, reader.ReadFor(0, nullptr, deliver));
    writing.Reset();
    // After the writer closes, Serve reports the end with false.
    EXPECT_FALSE(reader.Serve(deliver, stopping));
}

namespace {
// Takes large frames into a buffer of its own, in three pieces, or declines
// them, or gives a plan of the wrong size (which the reader must refuse).
class TestPlacement : public FramePlacement {
public:
    enum Mode { Take, Decline, ShortPlan };
    explicit TestPlacement(Mode mode) : m_mode(mode) {}
    bool Place(ConnHandle, const char *, size_t headLength, uint32_t length, std::vector<iovec> *rest) override
    {
        ++offered;
        largestHead = std::max(largestHead, headLength);
        if (m_mode == Decline)
            return false;
        // The bytes after the head; ShortPlan plans one byte fewer, which the reader must refuse.
        const size_t n = length - headLength - (m_mode == ShortPlan ? 1 : 0);
        m_rest.assign(n, '\0');
        *rest = {iovec{&m_rest[0], 1}, iovec{&m_rest[1], n / 2 - 1}, iovec{&m_rest[n / 2], n - n / 2}};
        return true;
    }
    void Placed(ConnHandle, const char *head, size_t headLength, uint32_t length) override
    {
        // The frame is rebuilt as the head followed by the placed rest, and must be the announced
        // length.
        frames.push_back(std::string(head, headLength) + m_rest);
        EXPECT_EQ(size_t(length), frames.back().size());
    }
    int offered = 0;
    size_t largestHead = 0;
    std::vector<std::string> frames;

private:
    Mode m_mode;
    std::string m_rest;
};
} // namespace

TEST(MossenFrameReader, LargeFramesGoWhereThePlacementSays)
{
    const size_t large = FrameReader::kPlaceFrom;
    std::vector<std::string> sent;
    // Only large + 300 KiB and large itself reach kPlaceFrom, so two placements are offered in
    // each case, and large - 1 is not.
    for (size_t size : {size_t(5), large + 300 * 1024, size_t(7), large, large - 1, size_t(1)}) {
        std::string text(size, '\0');
        for (size_t i = 0; i < size; ++i)
            text[i] = char((i * 131 + size) & 0xff);
        sent.push_back(text);
    }
    struct Case {
        TestPlacement::Mode mode;
        int placed;
    } cases[] = {{TestPlacement::Take, 2}, {TestPlacement::Decline, 0}, {TestPlacement::ShortPlan, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        int sv[2];
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, sv));
        suite::UniqueFd reading(sv[0]), writing(sv[1]);
        std::string bytes;
        for (const std::string &text : sent) {
            const uint32_t n = uint32_t(text.size());
            const char header[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
            bytes += std::string(header, 4) + text;
        }
        // Written in uneven pieces while the reader reads, so frames and
        // plans are cut across receives and time-outs.
        std::thread writer([&] {
            // Pieces start at 1000 bytes and follow piece * 3 % 150001 + 1, so their sizes jump
            // around and cut across headers and plans.
            for (size_t at = 0, piece = 1000; at < bytes.size(); at += piece, piece = piece * 3 % 150001 + 1)
                if (write(writing.Get(), bytes.data() + at, std::min(piece, bytes.size() - at)) <= 0)
                    return;
        });
        TestPlacement placement(c.mode);
        FrameReader reader(reading.Get(), 8u << 20);
        reader.SetPlacement(&placement, nullptr);
        std::vector<std::string> got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (got.size() < sent.size() && std::chrono::steady_clock::now() < deadline) {
            const char *data = nullptr;
            uint32_t length = 0;
            // A 20 ms wait per call; any result other than Frame is tried again, but Ended fails
            // the test.
            const FrameReader::Result r = reader.Read(&data, &length, 20);
            ASSERT_NE(FrameReader::Result::Ended, r);
            if (r != FrameReader::Result::Frame)
                continue;
            // No frame sent is empty, so a length of 0 can only mean the frame went to the
            // placement.
            if (length > 0)
                got.emplace_back(data, length);
            else
                got.push_back(placement.frames.back());
        }
        writer.join();
        EXPECT_EQ(sent, got);
        EXPECT_EQ(c.placed, int(placement.frames.size()));
        EXPECT_EQ(2, placement.offered);
        // The head given to the placement never exceeds kPlaceHead.
        EXPECT_LE(placement.largestHead, FrameReader::kPlaceHead);
    }
}
