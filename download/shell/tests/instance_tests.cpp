// The one download program of a user, decided in this process: the lock in
// the private state folder, and a window of the program's title served by a
// widget here (on the event loop, while the start waits on another thread).
#include "CDownloaderInstance.h"

#include "mossen/UnixSocket.h"
#include "suite/UniqueFd.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/ScopedEnvironment.h"
#include "suite/testing/SpinUntil.h"
#include "tressic/PrivateDir.h"
#include "tressic/Tressic.h"
#include "win32/WindowMessage.h"
#include "win32/WindowMessageReceiver.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Names a start's outcome in a failure's message.
static void PrintTo(CDownloaderInstance::Start start, std::ostream *out)
{
    static const char *const kNames[] = {"Own", "Raised", "NoAnswer", "NoLock"};
    *out << kNames[static_cast<int>(start)];
}

namespace {

using Start = CDownloaderInstance::Start;
const char kTitle[] = "下载中心";

// Counts the messages its nativeEvent gets.
class RaisedWindow : public QWidget {
public:
    struct Seen {
        quint64 code;
        bool empty;
    };
    std::vector<Seen> seen;
    void Serve()
    {
        setWindowTitle(QString::fromUtf8(kTitle));
        win32::WindowMessageReceiver::Attach(this);
    }

protected:
    bool nativeEvent(const QByteArray &type, void *message, long *result) override
    {
        const auto *msg = static_cast<const win32::MSG *>(message);
        if (type == "windows_generic_MSG" && msg->message == win32::WM_COPYDATA) {
            const auto *data = reinterpret_cast<const win32::COPYDATASTRUCT *>(msg->lParam);
            seen.push_back({data->dwData, data->cbData == 0});
        }
        *result = 0;
        return true;
    }
};

// A start on another thread, while this one serves the event loop.
Start ClaimWhileServing(CDownloaderInstance &instance, int waitMs)
{
    auto claim = std::async(std::launch::async, [&] { return instance.Claim(kTitle, waitMs); });
    while (claim.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return claim.get();
}

// Its own state and runtime folders (the lock, the window's socket).
class DownloaderInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const std::string root = m_dir.path().toStdString();
        ASSERT_EQ(::mkdir((root + "/state").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((root + "/run").c_str(), 0700), 0);
        m_state = std::make_unique<suite::ScopedEnvironment>("XDG_STATE_HOME", (root + "/state").c_str());
        m_runtime = std::make_unique<suite::ScopedEnvironment>("XDG_RUNTIME_DIR", (root + "/run").c_str());
    }
    std::string LockFile() const { return m_dir.path().toStdString() + "/state/vorla-suite/Downloader.lock"; }

    QTemporaryDir m_dir;
    std::unique_ptr<suite::ScopedEnvironment> m_state, m_runtime;
};

TEST_F(DownloaderInstanceTest, TheFirstStartHoldsTheLockAndASecondWithoutAWindowLeavesAfterItsWait)
{
    auto first = std::make_unique<CDownloaderInstance>();
    ASSERT_EQ(first->Claim(kTitle, 0), Start::Own);
    EXPECT_TRUE(first->HoldsLock());
    struct stat st {};
    ASSERT_EQ(::lstat(LockFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    suite::LogCapture log;
    CDownloaderInstance second;
    EXPECT_EQ(second.Claim(kTitle, 200), Start::NoAnswer);
    EXPECT_FALSE(second.HoldsLock());
    EXPECT_NE(log.Text().find("process " + std::to_string(::getpid()) + " holds"), std::string::npos) << log.Text();

    first.reset();
    CDownloaderInstance third;
    EXPECT_EQ(third.Claim(kTitle, 0), Start::Own);
}

// The first program serves its window only some time after it took the
// lock: the second start waits for it instead of going on or leaving unseen.
TEST_F(DownloaderInstanceTest, ASecondStartWaitsForTheFirstOnesWindowAndRaisesIt)
{
    CDownloaderInstance first;
    ASSERT_EQ(first.Claim(kTitle, 0), Start::Own);
    RaisedWindow window;
    QTimer::singleShot(300, &window, [&window] { window.Serve(); });
    CDownloaderInstance second;
    EXPECT_EQ(ClaimWhileServing(second, 20000), Start::Raised);
    EXPECT_FALSE(second.HoldsLock());
    ASSERT_EQ(window.seen.size(), 1u);
    EXPECT_EQ(window.seen[0].code, CDownloaderInstance::kRaiseCode);
    EXPECT_TRUE(window.seen[0].empty);
}

// The first program ends before it serves its window: the waiting start
// goes on as the one program.
TEST_F(DownloaderInstanceTest, AWaitingStartTakesTheLockWhenTheFirstEndsBeforeItsWindow)
{
    auto first = std::make_unique<CDownloaderInstance>();
    ASSERT_EQ(first->Claim(kTitle, 0), Start::Own);
    suite::LogCapture log;
    CDownloaderInstance second;
    auto claim = std::async(std::launch::async, [&] { return second.Claim(kTitle, 60000); });
    ASSERT_TRUE(suite::SpinUntil([&] { return log.Text().find("waiting for its window") != std::string::npos; }));
    first.reset();
    EXPECT_EQ(claim.get(), Start::Own);
    EXPECT_TRUE(second.HoldsLock());
}

// A program the holder starts (a player, the file manager) outlives it
// without holding the lock.
TEST_F(DownloaderInstanceTest, AProgramTheHolderStartsDoesNotKeepTheLock)
{
    auto first = std::make_unique<CDownloaderInstance>();
    ASSERT_EQ(first->Claim(kTitle, 0), Start::Own);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "60", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    struct EndChild {
        pid_t pid;
        ~EndChild()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } endChild{child};
    // The child has replaced its image once its command line is sleep's.
    ASSERT_TRUE(suite::SpinUntil([&] {
        std::string cmdline;
        FILE *f = std::fopen(("/proc/" + std::to_string(child) + "/cmdline").c_str(), "r");
        if (!f)
            return false;
        char buffer[64] = {};
        cmdline.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, f));
        std::fclose(f);
        return cmdline.rfind("sleep", 0) == 0;
    }));
    first.reset();
    CDownloaderInstance second;
    EXPECT_EQ(second.Claim(kTitle, 0), Start::Own);
}

// With the lock free, or with no private folder to hold it in: a window of
// the title that answers (a program without this lock) is raised and keeps
// the tasks; without one the start goes on.
TEST_F(DownloaderInstanceTest, AWindowThatAnswersIsRaisedWhateverTheLock)
{
    struct Case {
        const char *name;
        bool stateFolder;
        bool window;
        Start start;
        bool holds;
    } cases[] = {
        {"lock free, no window", true, false, Start::Own, true},
        {"lock free, a window answers", true, true, Start::Raised, false},
        {"no state folder, no window", false, false, Start::NoLock, false},
        {"no state folder, a window answers", false, true, Start::Raised, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<suite::ScopedEnvironment> state, home;
        if (!c.stateFolder) {
            state = std::make_unique<suite::ScopedEnvironment>("XDG_STATE_HOME", nullptr);
            home = std::make_unique<suite::ScopedEnvironment>("HOME", nullptr);
        }
        RaisedWindow window;
        if (c.window)
            window.Serve();
        CDownloaderInstance instance;
        EXPECT_EQ(ClaimWhileServing(instance, 200), c.start);
        EXPECT_EQ(instance.HoldsLock(), c.holds);
        EXPECT_EQ(window.seen.size(), c.window ? 1u : 0u);
    }
}

// Without the lock a start never runs beside another: a lock that cannot be
// had in any of these ways makes each start leave, with the reason.
TEST_F(DownloaderInstanceTest, WithoutTheLockEveryStartLeavesAndSaysWhy)
{
    const std::string state = m_dir.path().toStdString() + "/state/vorla-suite";
    const std::string elsewhere = m_dir.path().toStdString() + "/elsewhere";
    struct Case {
        const char *name;
        std::function<void()> arrange;
        const char *reason; // part of the reason given
    } cases[] = {
        {"no HOME and no XDG_STATE_HOME", [] {}, "no private state folder"},
        {"the state folder of another user", [] { tressic::SetExpectedOwnerForTest(::geteuid() + 1); },
         "no private state folder"},
        {"the lock file a symbolic link",
         [&] {
             ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
             ASSERT_EQ(::symlink(elsewhere.c_str(), (state + "/Downloader.lock").c_str()), 0);
         },
         "Downloader.lock"},
        {"the lock file a folder",
         [&] {
             ASSERT_EQ(::mkdir(state.c_str(), 0700), 0);
             ASSERT_EQ(::mkdir((state + "/Downloader.lock").c_str(), 0700), 0);
         },
         "Downloader.lock"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        suite::ScopedEnvironment environment;
        if (std::string(c.name).rfind("no HOME", 0) == 0)
            environment.Set("XDG_STATE_HOME", nullptr).Set("HOME", nullptr);
        c.arrange();
        suite::LogCapture log;
        CDownloaderInstance first, second;
        EXPECT_EQ(ClaimWhileServing(first, 200), Start::NoLock);
        EXPECT_EQ(ClaimWhileServing(second, 200), Start::NoLock);
        EXPECT_FALSE(first.HoldsLock());
        EXPECT_NE(first.Reason().find(c.reason), std::string::npos) << first.Reason();
        EXPECT_NE(log.Text().find("this start leaves"), std::string::npos) << log.Text();
        tressic::SetExpectedOwnerForTest(0);
        QDir(QString::fromStdString(state)).removeRecursively();
    }
}

// The window of the program that holds the lock is there but never answers
// (the program is stopped): the start leaves at the raise's bound, and does
// not take that for a raise; a second start does the same.
TEST_F(DownloaderInstanceTest, AWindowThatNeverAnswersIsNotTakenForRaised)
{
    CDownloaderInstance first;
    ASSERT_EQ(first.Claim(kTitle, 0), Start::Own);
    const std::string path = win32::WindowMessageSocketPath(kTitle);
    ASSERT_FALSE(path.empty());
    int lock = -1;
    suite::UniqueFd hung(ipc::ListenUnixSocket(path, &lock));
    const suite::UniqueFd lockFd(lock);
    ASSERT_TRUE(hung.IsValid());
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        CDownloaderInstance next;
        next.SetRaiseTimeout(200);
        auto claim = std::async(std::launch::async, [&] { return next.Claim(kTitle, 60000); });
        const bool ended = claim.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        if (!ended)
            hung.Reset(); // frees a start stuck on the connect
        EXPECT_TRUE(ended) << "the start waited past its bound";
        EXPECT_EQ(claim.get(), Start::NoAnswer);
        EXPECT_FALSE(next.HoldsLock());
        EXPECT_NE(next.Reason().find("did not answer"), std::string::npos) << next.Reason();
    }
    ::unlink(path.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
