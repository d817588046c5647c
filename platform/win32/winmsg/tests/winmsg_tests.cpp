// The window-message link end to end: a receiving widget in this process,
// senders in this process (raw sockets and the send calls) and in another
// (dl-send).
#include "suite/UniqueFd.h"
#include "suite/testing/BusyMachine.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/ScopedEnvironment.h"
#include "suite/testing/SpinUntil.h"
#include "win32/WindowMessage.h"
#include "win32/WindowMessageReceiver.h"
#include "win32/WindowMessageWire.h"

#include "mossen/UnixSocket.h"
#include "tressic/PrivateDir.h"
#include "tressic/Tressic.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Title shared by most tests; its encoded name keeps the socket path short enough for SocketPath.
const QString kTitle = QStringLiteral("下载中心");

// Records what its nativeEvent gets and answers a set result.
class ReceivingWidget : public QWidget {
public:
    // One record per call. payloadNull tells a null lpData from an empty buffer, and onGuiThread
    // checks that the handler runs on the application's thread.
    struct Seen {
        QByteArray eventType;
        win32::HWND hwnd = nullptr;
        win32::UINT message = 0;
        win32::WPARAM wParam = 0;
        quint64 code = 0;
        QByteArray payload;
        bool payloadNull = false;
        bool onGuiThread = false;
    };
    QList<Seen> seen;
    long answer = 0;

protected:
    // Other event types are left unhandled. A null lpData with cbData 0 becomes an empty
    // QByteArray.
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        auto *msg = static_cast<win32::MSG *>(message);
        auto *data = reinterpret_cast<win32::COPYDATASTRUCT *>(msg->lParam);
        Seen s;
        s.eventType = eventType;
        s.hwnd = msg->hwnd;
        s.message = msg->message;
        s.wParam = msg->wParam;
        s.code = data->dwData;
        s.payloadNull = data->lpData == nullptr;
        s.payload = QByteArray(static_cast<const char *>(data->lpData), static_cast<int>(data->cbData));
        s.onGuiThread = QThread::currentThread() == qApp->thread();
        seen.append(s);
        *result = answer;
        return true;
    }
};

// Runs `work` on another thread while this one serves the event loop.
template <typename Fn> auto WhileServing(Fn work) -> decltype(work())
{
    auto future = std::async(std::launch::async, work);
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.get();
}

// Writes `bytes` (then shuts the writing side) and returns all that comes
// back before the receiver closes.
std::string RawExchange(const std::string &path, const std::string &bytes)
{
    suite::UniqueFd fd(ipc::ConnectUnixSocket(path));
    if (!fd.IsValid())
        return "<no connection>";
    // With no bytes the exchange is a probe: connect and close.
    if (!bytes.empty())
        ::send(fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::shutdown(fd.Get(), SHUT_WR);
    std::string answer;
    char buffer[64];
    ssize_t n;
    while ((n = ::recv(fd.Get(), buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, static_cast<size_t>(n));
    return answer;
}

// wParam 42 is what RequestTableAgainstTheReceiver checks on the widget's side.
std::string RequestBytes(uint32_t message, uint64_t code, const std::string &payload)
{
    win32::WindowMessageRequest r;
    r.message = message;
    r.wParam = 42;
    r.dwData = code;
    r.payload.assign(payload.begin(), payload.end());
    return win32::EncodeWindowMessageRequest(r);
}

// Looks the window up by class "QWidget" and the title.
win32::HWND FindTitle(const QString &title)
{
    const std::wstring wide = title.toStdWString();
    return win32::FindWindowW(L"QWidget", wide.c_str());
}

class WindowMessageLink : public ::testing::Test {
protected:
    // Mode 0700 matters because the directory checks refuse a folder open to others, as
    // UnsafeFolderIsRefused shows for 0755. Each test starts with the 30 s send time-out.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ::chmod(m_dir.path().toUtf8().constData(), 0700);
        win32::SetWindowMessageDirectoryForTest(m_dir.path().toStdString());
        win32::SetSendMessageTimeout(std::chrono::seconds(30));
    }
    // Tests change the folder override and the expected owner; both are reset so later tests see
    // the defaults.
    void TearDown() override
    {
        win32::SetWindowMessageDirectoryForTest(std::string());
        tressic::SetExpectedOwnerForTest(0);
    }
    // Valid only for titles whose encoded name fits a socket address; long titles use their digest
    // name instead.
    std::string SocketPath(const QString &title) const
    {
        return m_dir.path().toStdString() + "/" + win32::EncodeWindowTitle(title.toStdString());
    }

    QTemporaryDir m_dir;
};

// Only the well-formed request gets the 12-byte reply carrying answer 7. Every other case, the
// probe included, must be closed unanswered without reaching nativeEvent.
TEST_F(WindowMessageLink, RequestTableAgainstTheReceiver)
{
    ReceivingWidget widget;
    widget.setWindowTitle(kTitle);
    widget.answer = 7;
    win32::WindowMessageReceiver *receiver = win32::WindowMessageReceiver::Attach(&widget);
    ASSERT_TRUE(receiver->IsServing());
    const std::string good = RequestBytes(0x4A, 19801, "{\"strIndex\":\"1\"}");
    std::string oversize = RequestBytes(0x4A, 19801, "");
    const uint32_t tooLarge = (4u << 20) + 1;
    // Overwrites the size field at offset 24 with 4 MiB + 1, the first size the reader refuses.
    std::memcpy(&oversize[24], &tooLarge, 4);
    struct Case {
        const char *name;
        std::string bytes;
        bool replied;
    } cases[] = {
        {"good", good, true},
        {"bad magic", "WMCX" + good.substr(4), false},
        {"wrong message", RequestBytes(0x4B, 19801, ""), false},
        {"over 4 MiB", oversize, false},
        {"truncated header", good.substr(0, 10), false},
        {"closed before the payload", good.substr(0, win32::kWindowMessageHeaderSize + 2), false},
        {"probe without bytes", std::string(), false},
    };
    const std::string path = SocketPath(kTitle);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        widget.seen.clear();
        // Each case opens its own connection, and RawExchange returns once the receiver has closed
        // it.
        const std::string answer = WhileServing([&] { return RawExchange(path, c.bytes); });
        if (c.replied) {
            EXPECT_EQ(answer, win32::EncodeWindowMessageReply(7));
            ASSERT_EQ(widget.seen.size(), 1);
            EXPECT_EQ(widget.seen[0].payload, QByteArray("{\"strIndex\":\"1\"}"));
            EXPECT_EQ(widget.seen[0].wParam, 42u);
            EXPECT_EQ(widget.seen[0].hwnd, reinterpret_cast<win32::HWND>(widget.winId()));
            EXPECT_EQ(widget.seen[0].message, win32::WM_COPYDATA);
        } else {
            EXPECT_EQ(answer, std::string());
            EXPECT_TRUE(widget.seen.isEmpty());
        }
    }
}

// Exercises the Win32-style calls on one receiver. Looking up the window and IsWindow must not
// deliver anything, and a raise with no data arrives with a null lpData.
TEST_F(WindowMessageLink, SendCallsRoundTripInProcessAndTheEmptyForm)
{
    ReceivingWidget widget;
    widget.setWindowTitle(kTitle);
    widget.answer = -3;
    win32::WindowMessageReceiver::Attach(&widget);
    win32::HWND window = WhileServing([] { return FindTitle(kTitle); });
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(WhileServing([&] { return win32::IsWindow(window); }));
    EXPECT_TRUE(widget.seen.isEmpty()) << "finding is not a message";

    win32::COPYDATASTRUCT raise{19801, 0, nullptr};
    // SendMessageW returns the handler's answer (-3) directly.
    win32::LRESULT result = WhileServing(
        [&] { return win32::SendMessageW(window, win32::WM_COPYDATA, 5, reinterpret_cast<win32::LPARAM>(&raise)); });
    EXPECT_EQ(result, -3);
    ASSERT_EQ(widget.seen.size(), 1);
    EXPECT_EQ(widget.seen[0].code, 19801u);
    EXPECT_TRUE(widget.seen[0].payloadNull);
    EXPECT_TRUE(widget.seen[0].onGuiThread);

    std::string close;
    win32::COPYDATASTRUCT closeData{19802, 0, nullptr};
    win32::DWORD_PTR answer = 0;
    // SendMessageTimeoutW returns non-zero on success and writes the handler's result through its
    // last argument.
    EXPECT_NE(WhileServing([&] {
                  return win32::SendMessageTimeoutW(window, win32::WM_COPYDATA, 0,
                                                    reinterpret_cast<win32::LPARAM>(&closeData), win32::SMTO_NORMAL,
                                                    2000, &answer);
              }),
              0);
    EXPECT_EQ(static_cast<win32::LRESULT>(answer), -3);
    EXPECT_EQ(widget.seen.last().code, 19802u);
}

// dl-send, run as a separate process, finds the receiver through the normal folder rule. The test
// also checks that a title change re-serves under the new title before the send.
TEST_F(WindowMessageLink, RoundTripBetweenTwoProcesses)
{
    QTemporaryDir work;
    const QString task = work.filePath("task.json");
    QFile file(task);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"AccessToken\":\"t\",\"strIndex\":\"9\"}");
    file.close();
    // The other process finds the folder through the normal rule, here below
    // a private runtime folder of the test's own.
    const suite::ScopedEnvironment runtime("XDG_RUNTIME_DIR", m_dir.path().toUtf8().constData());
    // An empty override makes this process derive the folder from XDG_RUNTIME_DIR too, so both
    // sides agree.
    win32::SetWindowMessageDirectoryForTest(std::string());
    ReceivingWidget widget;
    widget.setWindowTitle(QStringLiteral("dl-send test"));
    win32::WindowMessageReceiver *receiver = win32::WindowMessageReceiver::Attach(&widget);
    // Served again under a new title.
    widget.setWindowTitle(QStringLiteral("dl-send test 2"));
    ASSERT_TRUE(receiver->IsServing());
    EXPECT_EQ(receiver->ServedTitle(), QStringLiteral("dl-send test 2"));

    // QSignalSpy on QProcess::finished needs the exit-status type registered.
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    QProcess sender;
    sender.start(qEnvironmentVariable("SUITE_BIN_DIR") + "/dl-send",
                 {"--title", "dl-send test 2", "--task", task, "--timeout", "10000"});
    ASSERT_TRUE(sender.waitForStarted());
    QSignalSpy finished(&sender, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    // widget.answer is left at 0, so dl-send reports result 0.
    EXPECT_EQ(sender.readAllStandardOutput().trimmed(), QByteArray("result 0"));
    ASSERT_EQ(widget.seen.size(), 1);
    EXPECT_TRUE(widget.seen[0].onGuiThread);
    EXPECT_EQ(widget.seen[0].payload, QByteArray("{\"AccessToken\":\"t\",\"strIndex\":\"9\"}"));
}

// The look-up, SendMessageW and SendMessageTimeoutW each connect, hence three accepts. The server
// thread holds all three open until done, so neither send sees its connection closed and both must
// end by their time-outs.
TEST_F(WindowMessageLink, TimeOutAgainstAPeerThatNeverReplies)
{
    // A server that accepts and reads but never answers.
    int lock = -1;
    suite::UniqueFd server(ipc::ListenUnixSocket(SocketPath(QStringLiteral("mute")), &lock));
    suite::UniqueFd lockFd(lock);
    ASSERT_TRUE(server.IsValid());
    std::promise<void> done;
    std::thread acceptor([&] {
        suite::UniqueFd peer(::accept(server.Get(), nullptr, nullptr));
        suite::UniqueFd peer2(::accept(server.Get(), nullptr, nullptr));
        suite::UniqueFd peer3(::accept(server.Get(), nullptr, nullptr));
        done.get_future().wait();
    });
    win32::HWND window = FindTitle(QStringLiteral("mute"));
    ASSERT_NE(window, nullptr);
    win32::COPYDATASTRUCT raise{19801, 0, nullptr};
    // SendMessageW has no time-out argument; this setting bounds it.
    win32::SetSendMessageTimeout(std::chrono::milliseconds(100));
    EXPECT_EQ(win32::SendMessageW(window, win32::WM_COPYDATA, 0, reinterpret_cast<win32::LPARAM>(&raise)), 0);
    EXPECT_EQ(win32::GetLastError(), win32::ERROR_TIMEOUT);
    win32::SetSendMessageTimeout(std::chrono::seconds(30));
    win32::DWORD_PTR result = 99;
    EXPECT_EQ(win32::SendMessageTimeoutW(window, win32::WM_COPYDATA, 0, reinterpret_cast<win32::LPARAM>(&raise),
                                         win32::SMTO_NORMAL, 50, &result),
              0);
    EXPECT_EQ(win32::GetLastError(), win32::ERROR_TIMEOUT);
    // On a time-out the result argument is left untouched, still 99.
    EXPECT_EQ(result, 99u);
    done.set_value();
    acceptor.join();
}

// A receiver that never accepts (a stopped program): with room in its queue
// a connect succeeds and the reply never comes; with the queue full a
// connect would wait for ever. Either way the look-up answers at once (the
// window is there, hung), every send ends at its bound with ERROR_TIMEOUT,
// in this process and in dl-send. Each call is timed against its promise
// plus a busy machine's lateness.
TEST_F(WindowMessageLink, AReceiverThatNeverAcceptsCostsOnlyTheBound)
{
    using std::chrono::milliseconds;
    // Each case runs the look-up, SendMessageTimeoutW, SendMessageW and dl-send against a
    // listening socket that never accepts. The lock stays held throughout, so the socket looks
    // served.
    const milliseconds sendBound(200);
    for (const bool fillQueue : {false, true}) {
        SCOPED_TRACE(fillQueue ? "queue full" : "room in the queue");
        const QString title = fillQueue ? QStringLiteral("stopped full") : QStringLiteral("stopped");
        int lock = -1;
        suite::UniqueFd server(ipc::ListenUnixSocket(SocketPath(title), &lock));
        const suite::UniqueFd lockFd(lock);
        ASSERT_TRUE(server.IsValid());
        std::vector<suite::UniqueFd> queued;
        // Zero-wait connects until busy reports the backlog full, with 1000 as a ceiling.
        for (bool busy = false; fillQueue && !busy && queued.size() < 1000;)
            queued.emplace_back(ipc::ConnectUnixSocketWithin(SocketPath(title), 0, nullptr, &busy));
        // Whether the call ended within the bound (plus a busy machine's
        // lateness), and its result. A call that waits on is freed by
        // closing the server, so that a failure cannot hang the test.
        const auto withinBound = [&](milliseconds bound, auto call) {
            // The call runs on its own thread with a 20 s ceiling. If it is still running, closing
            // the server makes its connect or receive fail so get() returns. The pair's first
            // member is true only when the call ended by itself within bound plus lateness.
            const auto started = std::chrono::steady_clock::now();
            auto future = std::async(std::launch::async, call);
            const bool freed = future.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
            if (freed)
                server.Reset();
            auto result = future.get();
            const auto took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
            EXPECT_LE(took.count(), (bound + suite::kBusyMachineLateness).count()) << "ms the call took";
            return std::make_pair(!freed && took <= bound + suite::kBusyMachineLateness, result);
        };
        // A bound of 0 means the look-up may take only a busy machine's lateness.
        const auto found = withinBound(milliseconds(0), [&] {
            win32::HWND window = FindTitle(title);
            return std::make_pair(window, window && win32::IsWindow(window));
        });
        ASSERT_TRUE(found.first) << "the look-up waited for the receiver";
        ASSERT_NE(found.second.first, nullptr) << win32::GetLastError();
        EXPECT_TRUE(found.second.second);
        win32::HWND window = found.second.first;

        win32::COPYDATASTRUCT raise{19801, 0, nullptr};
        const auto timed = withinBound(sendBound, [&] {
            win32::DWORD_PTR result = 99;
            const win32::LRESULT sent =
                win32::SendMessageTimeoutW(window, win32::WM_COPYDATA, 0, reinterpret_cast<win32::LPARAM>(&raise),
                                           win32::SMTO_NORMAL, static_cast<win32::UINT>(sendBound.count()), &result);
            return std::make_pair(sent, win32::GetLastError());
        });
        ASSERT_TRUE(timed.first) << "the send waited past its bound";
        EXPECT_EQ(timed.second.first, 0);
        EXPECT_EQ(timed.second.second, win32::ERROR_TIMEOUT);

        // Shortens the plain send's bound to 200 ms and restores 30 s right after.
        win32::SetSendMessageTimeout(sendBound);
        const auto plain = withinBound(sendBound, [&] {
            const win32::LRESULT sent =
                win32::SendMessageW(window, win32::WM_COPYDATA, 0, reinterpret_cast<win32::LPARAM>(&raise));
            return std::make_pair(sent, win32::GetLastError());
        });
        win32::SetSendMessageTimeout(std::chrono::seconds(30));
        ASSERT_TRUE(plain.first) << "the send waited past its bound";
        EXPECT_EQ(plain.second.first, 0);
        EXPECT_EQ(plain.second.second, win32::ERROR_TIMEOUT);

        // dl-send finds the folder through the runtime folder.
        const auto environment = suite::ScopedEnvironment::Keeping({"XDG_RUNTIME_DIR"});
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        ::chmod(runtime.path().toUtf8().constData(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);
        win32::SetWindowMessageDirectoryForTest(std::string());
        // The folder is computed with the override cleared, the same way dl-send will derive it.
        // The override is then put back so SocketPath still points into m_dir.
        const std::string folder = win32::WindowMessageDirectory();
        win32::SetWindowMessageDirectoryForTest(m_dir.path().toStdString());
        ASSERT_FALSE(folder.empty());
        const std::string linked = folder + "/" + win32::EncodeWindowTitle(title.toStdString());
        // A hard link gives dl-send the same never-accepting socket under its own folder.
        ASSERT_EQ(::link(SocketPath(title).c_str(), linked.c_str()), 0) << std::strerror(errno);
        QProcess sender;
        sender.start(qEnvironmentVariable("SUITE_BIN_DIR") + "/dl-send",
                     {"--title", title, "--raise", "--timeout", "300"});
        ASSERT_TRUE(sender.waitForStarted());
        const bool ended = sender.waitForFinished(20000);
        if (!ended) {
            server.Reset();
            sender.kill();
            sender.waitForFinished();
        }
        EXPECT_TRUE(ended) << "dl-send waited past its bound";
        // 3 is the exit status this test expects from dl-send when its send runs out of time.
        EXPECT_EQ(sender.exitCode(), 3) << sender.readAllStandardError().toStdString();
        ::unlink(linked.c_str());
    }
}

// A sender that stopped waiting has reported its message as not delivered:
// the receiver, busy meanwhile, does not act on it afterwards; a sender
// that still waits is answered as before.
TEST_F(WindowMessageLink, AMessageWhoseSenderGaveUpIsDropped)
{
    // The first send runs on this thread with no events processed, so the receiver cannot read it
    // before its 100 ms ends. When events run later, the late request is read whole, SenderGaveUp
    // sees the closed connection, and it is dropped.
    ReceivingWidget widget;
    widget.setWindowTitle(kTitle);
    widget.answer = 4;
    ASSERT_TRUE(win32::WindowMessageReceiver::Attach(&widget)->IsServing());
    win32::HWND window = WhileServing([] { return FindTitle(kTitle); });
    ASSERT_NE(window, nullptr);
    // The receiver's thread is busy (no events served) while the send runs
    // out of time.
    win32::COPYDATASTRUCT task{19801, 4, const_cast<char *>("late")};
    win32::DWORD_PTR result = 0;
    EXPECT_EQ(win32::SendMessageTimeoutW(window, win32::WM_COPYDATA, 0, reinterpret_cast<win32::LPARAM>(&task),
                                         win32::SMTO_NORMAL, 100, &result),
              0);
    EXPECT_EQ(win32::GetLastError(), win32::ERROR_TIMEOUT);
    // Attach returns the receiver made earlier, so the spy watches the one serving the widget.
    QSignalSpy handled(win32::WindowMessageReceiver::Attach(&widget), &win32::WindowMessageReceiver::messageHandled);
    const win32::LRESULT answered = WhileServing([&] {
        win32::COPYDATASTRUCT next{19801, 4, const_cast<char *>("next")};
        return win32::SendMessageW(window, win32::WM_COPYDATA, 0, reinterpret_cast<win32::LPARAM>(&next));
    });
    EXPECT_EQ(answered, 4);
    ASSERT_EQ(widget.seen.size(), 1) << "the message given up was acted on";
    EXPECT_EQ(widget.seen[0].payload, QByteArray("next"));
    // messageHandled fired once: the dropped message was not dispatched.
    EXPECT_EQ(handled.size(), 1);
}

// A send that another thread cancels ends at once with ERROR_CANCELLED,
// wherever it waits: to connect to a receiver whose queue is full, for the
// reply of one that has read the message, or not at all when cancelled
// before it began. Its connection is closed unanswered, which the receiver
// reads as a sender that gave up (and drops what it has not acted on).
TEST_F(WindowMessageLink, ACancelledSendEndsAtOnceAndClosesItsConnection)
{
    using std::chrono::milliseconds;
    // Three points at which a send can be cancelled. farBound is 20 s, so any quick end comes from
    // the cancel, not the time-out.
    enum class Peer { QueueFull, ReadsAndHolds, CancelledBefore };
    const struct Case {
        const char *name;
        Peer peer;
    } cases[] = {{"queue full", Peer::QueueFull},
                 {"message read, no reply", Peer::ReadsAndHolds},
                 {"cancelled before the send", Peer::CancelledBefore}};
    const milliseconds farBound(20000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = QString::fromLatin1(c.name);
        int lock = -1;
        suite::UniqueFd server(ipc::ListenUnixSocket(SocketPath(title), &lock));
        const suite::UniqueFd lockFd(lock);
        ASSERT_TRUE(server.IsValid());
        std::vector<suite::UniqueFd> queued;
        for (bool busy = false; c.peer == Peer::QueueFull && !busy && queued.size() < 1000;)
            queued.emplace_back(ipc::ConnectUnixSocketWithin(SocketPath(title), 0, nullptr, &busy));
        win32::HWND window = FindTitle(title);
        ASSERT_NE(window, nullptr);

        // In the CancelledBefore case the cancel is already set before the send starts.
        win32::SendCancel cancel;
        if (c.peer == Peer::CancelledBefore)
            cancel.Cancel();
        std::atomic<bool> ended{false};
        auto send = std::async(std::launch::async, [&] {
            win32::COPYDATASTRUCT task{19801, 4, const_cast<char *>("task")};
            win32::DWORD_PTR result = 0;
            const win32::LRESULT sent = win32::SendMessageTimeoutW(
                window, win32::WM_COPYDATA, 0, reinterpret_cast<win32::LPARAM>(&task), win32::SMTO_NORMAL,
                static_cast<win32::UINT>(farBound.count()), &result, &cancel);
            // Read by the ReadsAndHolds case to show the send was still waiting for a reply.
            ended = true;
            return std::make_pair(sent, win32::GetLastError());
        });
        ::fcntl(server.Get(), F_SETFL, ::fcntl(server.Get(), F_GETFL) | O_NONBLOCK);
        suite::UniqueFd peer;
        // Accepts until a connection delivers the whole request. A connection that ends with no
        // bytes (the look-up's probe) is dropped and the next one accepted. The listener is
        // non-blocking so each spin returns.
        if (c.peer == Peer::ReadsAndHolds) {
            // The whole request has arrived: the send now waits for the reply.
            // The look-up's probe came first and closed without a byte.
            const size_t size = RequestBytes(win32::WM_COPYDATA, 19801, "task").size();
            std::string got;
            ASSERT_TRUE(suite::SpinUntil([&] {
                if (!peer.IsValid())
                    peer.Reset(::accept4(server.Get(), nullptr, nullptr, SOCK_NONBLOCK));
                char buffer[256];
                ssize_t n = 0;
                while (peer.IsValid() && (n = ::recv(peer.Get(), buffer, sizeof buffer, 0)) > 0)
                    got.append(buffer, static_cast<size_t>(n));
                if (n == 0 && got.empty())
                    peer.Reset();
                return got.size() == size;
            })) << got.size()
                << " of " << size << " bytes";
            EXPECT_FALSE(ended) << "the send did not wait for the reply";
        }
        // The time is measured from the cancel, not from the start of the send.
        const auto cancelled = std::chrono::steady_clock::now();
        cancel.Cancel();
        // A stuck send is freed by closing the server and peer, so the test ends instead of
        // hanging.
        if (send.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Frees a send that waits on, so the test ends.
            server.Reset();
            peer.Reset();
        }
        const auto result = send.get();
        const auto took =
            std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - cancelled).count();
        EXPECT_LE(took, suite::kBusyMachineLateness.count()) << "ms from the cancel to the send's end";
        EXPECT_EQ(result.first, 0);
        EXPECT_EQ(result.second, win32::ERROR_CANCELLED);
        if (peer.IsValid()) {
            // POLLHUP on the receiving side is the signal SenderGaveUp relies on to drop an
            // unanswered message.
            pollfd p{peer.Get(), POLLOUT, 0};
            EXPECT_EQ(::poll(&p, 1, 0), 1);
            EXPECT_TRUE(p.revents & POLLHUP) << "the connection stayed open";
        }
        if (c.peer == Peer::CancelledBefore) {
            // Only the look-up's probe connected.
            int connections = 0;
            // The listener is non-blocking, so the count stops once the queue is empty.
            while (suite::UniqueFd(::accept(server.Get(), nullptr, nullptr)).IsValid())
                ++connections;
            EXPECT_EQ(connections, 1) << "a cancelled send connected";
        }
    }
}

// Idle connections cannot hold the receiver: over the per-peer cap they are
// closed at once, the rest once they have sent nothing for the idle time;
// the log gets one summary line, not a line per connection; a request that
// comes meanwhile is still answered.
TEST_F(WindowMessageLink, IdleConnectionsAreCappedPerPeerAndClosedSoon)
{
    // Captures every warning while the widget lives and after it is destroyed.
    suite::LogCapture warnings(suite::LogCapture::AtLeast(TRESSIC_WARN));
    const int cap = win32::WindowMessageReceiver::kMaxConnectionsPerPeer;
    {
        ReceivingWidget widget;
        widget.setWindowTitle(QStringLiteral("idle"));
        win32::WindowMessageReceiver *receiver = win32::WindowMessageReceiver::Attach(&widget);
        ASSERT_TRUE(receiver->IsServing());
        // Idle closing after 200 ms instead of the default, to keep the test short.
        receiver->SetIdleTimeout(200);
        std::vector<suite::UniqueFd> idle;
        // All connections come from this one process. With the cap at 8, the 4 extra are closed
        // when accepted and the 8 others once idle.
        for (int i = 0; i < cap + 4; ++i) {
            idle.emplace_back(ipc::ConnectUnixSocket(SocketPath(QStringLiteral("idle"))));
            ASSERT_TRUE(idle.back().IsValid());
        }
        const auto closedCount = [&] {
            int closed = 0;
            char byte;
            for (const suite::UniqueFd &fd : idle)
                closed += ::recv(fd.Get(), &byte, 1, MSG_DONTWAIT) == 0 ? 1 : 0;
            return closed;
        };
        // Over the cap: closed as soon as they are accepted; the rest once
        // they have idled for the idle time.
        EXPECT_TRUE(suite::SpinUntil([&] { return closedCount() >= 4; }, 10000));
        EXPECT_TRUE(suite::SpinUntil([&] { return closedCount() == cap + 4; }, 10000));
        // The receiver takes requests again.
        const std::string reply = WhileServing([&] {
            return RawExchange(SocketPath(QStringLiteral("idle")), RequestBytes(win32::WM_COPYDATA, 19801, "x"));
        });
        // A 12-byte reply shows a request still gets served after the drops.
        EXPECT_EQ(reply.size(), 12u);
        EXPECT_EQ(widget.seen.size(), 1);
    }
    const std::vector<std::string> lines = warnings.Texts();
    ASSERT_EQ(lines.size(), 1u);
    // The expected line shows all 12 closures were counted into one summary: 8 idle and 4 refused.
    EXPECT_NE(lines[0].find(std::to_string(cap) + " connections closed idle, 4 refused"), std::string::npos)
        << lines[0];
}

// First a socket file left by a server that is gone is replaced by a new receiver. Then a live
// receiver keeps its title against a second widget, and deleting a widget frees its title.
TEST_F(WindowMessageLink, StaleSocketIsReplacedAndLiveOneIsNotTakenOver)
{
    const std::string path = SocketPath(kTitle);
    {
        // A socket file whose server is gone.
        int lock = -1;
        // Leaving this block closes both the socket and the lock, and the file stays behind.
        suite::UniqueFd dead(ipc::ListenUnixSocket(path, &lock));
        const suite::UniqueFd lockFd(lock);
    }
    ReceivingWidget first;
    first.setWindowTitle(kTitle);
    EXPECT_TRUE(win32::WindowMessageReceiver::Attach(&first)->IsServing());
    ReceivingWidget second;
    second.setWindowTitle(kTitle);
    // first still accepts connections, so second's check finds the title taken.
    EXPECT_FALSE(win32::WindowMessageReceiver::Attach(&second)->IsServing());
    EXPECT_NE(WhileServing([] { return FindTitle(kTitle); }), nullptr);
    // Withdrawn with the widget: the title is free again.
    auto *third = new ReceivingWidget;
    third->setWindowTitle(QStringLiteral("short-lived"));
    EXPECT_TRUE(win32::WindowMessageReceiver::Attach(third)->IsServing());
    // Deleting the widget destroys its child receiver, whose Listener unlinks the socket.
    delete third;
    EXPECT_EQ(FindTitle(QStringLiteral("short-lived")), nullptr);
}

// Three folders the directory checks must refuse. For each, WindowMessageDirectory is empty, no
// receiver serves, and the look-up finds nothing.
TEST_F(WindowMessageLink, UnsafeFolderIsRefused)
{
    QTemporaryDir other;
    const std::string open = other.path().toStdString() + "/open";
    const std::string link = other.path().toStdString() + "/link";
    ::mkdir(open.c_str(), 0755);
    ::symlink(m_dir.path().toUtf8().constData(), link.c_str());
    struct Case {
        const char *name;
        std::string dir;
        uid_t owner;
    } cases[] = {
        {"mode 0755", open, 0},
        {"symbolic link", link, 0},
        {"another owner", m_dir.path().toStdString(), ::geteuid() + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        win32::SetWindowMessageDirectoryForTest(c.dir);
        tressic::SetExpectedOwnerForTest(c.owner);
        EXPECT_EQ(win32::WindowMessageDirectory(), std::string());
        ReceivingWidget widget;
        widget.setWindowTitle(kTitle);
        EXPECT_FALSE(win32::WindowMessageReceiver::Attach(&widget)->IsServing());
        EXPECT_EQ(FindTitle(kTitle), nullptr);
        // Reset in each case so the next case and TearDown start from the default.
        tressic::SetExpectedOwnerForTest(0);
    }
}

TEST_F(WindowMessageLink, TitleTooLongForASocketAddressIsServedAndFoundByItsDigest)
{
    const QString title(60, QChar(0x4E2D)); // 180 bytes, 540 encoded
    ReceivingWidget widget;
    widget.setWindowTitle(title);
    EXPECT_TRUE(win32::WindowMessageReceiver::Attach(&widget)->IsServing());
    // SocketPath cannot be used for this title; the look-up must reach it through the digest name.
    EXPECT_NE(FindTitle(title), nullptr);
    // Another long title is another window.
    EXPECT_EQ(FindTitle(QString(61, QChar(0x4E2D))), nullptr);
}

// A home folder of 200 characters and no runtime folder: the title's socket
// path below the private state folder is longer than a socket address holds,
// yet the window is served there, found, takes a task from another process,
// and a second window of the same title finds the first instead of taking
// its place.
TEST_F(WindowMessageLink, DeepHomeFolderServesTheWindow)
{
    // Builds a HOME whose full path is exactly 200 characters, with XDG_STATE_HOME and
    // XDG_RUNTIME_DIR unset. The folder then falls back to the state folder under HOME, and the
    // socket path exceeds sun_path.
    const size_t kHomeLength = 200;
    const std::string base = m_dir.path().toStdString();
    ASSERT_LT(base.size() + 1, kHomeLength) << base;
    const std::string home = base + "/" + std::string(kHomeLength - base.size() - 1, 'h');
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    const suite::ScopedEnvironment homeEnv("HOME", home.c_str());
    const suite::ScopedEnvironment stateEnv("XDG_STATE_HOME", nullptr);
    const suite::ScopedEnvironment runtimeEnv("XDG_RUNTIME_DIR", nullptr);
    // An empty override makes the rule above apply to this process as well as to dl-send.
    win32::SetWindowMessageDirectoryForTest(std::string());

    const std::string dir = home + "/.local/state/vorla-suite/run/winmsg";
    std::string why;
    const std::string path = win32::WindowMessageSocketPath(kTitle.toStdString(), &why);
    ASSERT_EQ(path.rfind(dir + "/", 0), 0u) << path << why;
    // sun_path holds 108 bytes on Linux, so this path cannot be bound directly, yet the receiver
    // must still serve it.
    ASSERT_GT(path.size(), sizeof(sockaddr_un{}.sun_path));

    ReceivingWidget first;
    first.setWindowTitle(kTitle);
    ASSERT_TRUE(win32::WindowMessageReceiver::Attach(&first)->IsServing());
    struct stat st {};
    // The socket exists under its full long name, not under some shorter replacement.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    // The hand-off: another process finds the window and sends the task.
    const QString task = QString::fromStdString(home + "/task.json");
    QFile file(task);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"strTaskIndex\":\"deep\"}");
    file.close();
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    QProcess sender;
    // Without --title, dl-send must still reach first, which the seen checks below confirm.
    sender.start(qEnvironmentVariable("SUITE_BIN_DIR") + "/dl-send", {"--task", task, "--timeout", "10000"});
    ASSERT_TRUE(sender.waitForStarted());
    QSignalSpy finished(&sender, qOverload<int, QProcess::ExitStatus>(&QProcess::finished));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardError().toStdString();
    ASSERT_EQ(first.seen.size(), 1);
    EXPECT_EQ(first.seen[0].payload, QByteArray("{\"strTaskIndex\":\"deep\"}"));

    // A second start of the same window finds the first.
    EXPECT_NE(WhileServing([] { return FindTitle(kTitle); }), nullptr);
    ReceivingWidget second;
    second.setWindowTitle(kTitle);
    EXPECT_FALSE(win32::WindowMessageReceiver::Attach(&second)->IsServing());

    // A title too long for even the encoded name goes by its digest here too.
    const QString longTitle(60, QChar(0x4E2D));
    ReceivingWidget longWindow;
    longWindow.setWindowTitle(longTitle);
    EXPECT_TRUE(win32::WindowMessageReceiver::Attach(&longWindow)->IsServing());
    EXPECT_NE(FindTitle(longTitle), nullptr);
}

// Root only: an unprivileged peer in a folder open to everyone.
class WindowMessageOtherUser : public WindowMessageLink {
protected:
    // Skips unless run as root, because setuid to nobody needs it. The folder is made open to all
    // so that the other user can reach the socket in it.
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to run a peer as another user";
        WindowMessageLink::SetUp();
        ::chmod(m_dir.path().toUtf8().constData(), 0777);
        win32::SetWindowMessageDirectoryForTest(m_dir.path().toStdString(), false);
    }
    static constexpr uid_t kNobody = 65534;
};

// A child running as nobody sends a valid request. The receiver must close it unread, so the child
// sees an empty answer. Exit statuses: 0 empty, 10 setuid failed, 11 no connection, 12 got a
// reply.
TEST_F(WindowMessageOtherUser, ReceiverRefusesAnotherUsersConnection)
{
    ReceivingWidget widget;
    widget.setWindowTitle(kTitle);
    ASSERT_TRUE(win32::WindowMessageReceiver::Attach(&widget)->IsServing());
    const std::string path = SocketPath(kTitle);
    ::chmod(path.c_str(), 0666);
    const std::string bytes = RequestBytes(0x4A, 19802, "");
    int status = WhileServing([&] {
        pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(10);
            const std::string answer = RawExchange(path, bytes);
            ::_exit(answer.empty() ? 0 : answer == "<no connection>" ? 11 : 12);
        }
        int st = 0;
        ::waitpid(child, &st, 0);
        return st;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(widget.seen.isEmpty());
}

// A child running as nobody listens under a title in the shared folder. The look-up must refuse it
// with ERROR_ACCESS_DENIED instead of treating it as a window. Two pipes keep the child listening
// from its 'y' on ready until the parent writes to quit.
TEST_F(WindowMessageOtherUser, SenderRefusesAnotherUsersReceiver)
{
    const std::string path = SocketPath(QStringLiteral("foreign"));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const suite::UniqueFd ready[2] = {suite::UniqueFd(fds[0]), suite::UniqueFd(fds[1])};
    ASSERT_EQ(::pipe(fds), 0);
    const suite::UniqueFd quit[2] = {suite::UniqueFd(fds[0]), suite::UniqueFd(fds[1])};
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(10);
        int lock = -1;
        int fd = ipc::ListenUnixSocket(path, &lock);
        char c = fd >= 0 ? 'y' : 'n';
        (void)!::write(ready[1].Get(), &c, 1);
        // Accept whatever comes and report whether any byte arrived.
        char got = 0;
        (void)!::read(quit[0].Get(), &got, 1);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0].Get(), &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(FindTitle(QStringLiteral("foreign")), nullptr);
    EXPECT_EQ(win32::GetLastError(), win32::ERROR_ACCESS_DENIED);
    (void)!::write(quit[1].Get(), "q", 1);
    int st = 0;
    ::waitpid(child, &st, 0);
}

} // namespace

// Widgets need the QApplication to exist before any test makes one.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
