// The playback bar's download-centre button: the right check, starting the
// download program through the launcher with its start guard on an injected
// clock, and the bounded raise message over the window-message link.
#include "CProgramLauncher.h"
#include "CPublicConfig.h"
#include "CplaybackToolBar.h"
#include "ToolbarsTestEnv.h"

#include "garrow/GarrowTestHooks.h"
#include "mossen/UnixSocket.h"
#include "suite/UniqueFd.h"
#include "suite/testing/GuiThreadHold.h"
#include "suite/testing/ScopedAppDir.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TestAppFolder.h"
#include "win32/Clock.h"
#include "win32/Process.h"
#include "win32/WindowMessage.h"
#include "win32/WindowMessageWire.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

class RecordingLauncher : public CProgramLauncher {
public:
    struct Call {
        QString program;
        QStringList args;
        QString workingDir;
    };
    bool Start(const QString &program, const QStringList &args, const QString &workingDir) override
    {
        calls.push_back({program, args, workingDir});
        return started;
    }
    bool started = false;
    bool OpenLocal(const QString &) override { return false; }
    std::vector<Call> calls;
};

// The download program's end of the link on a thread of its own: it reads
// each request and answers it, or with `answer` false holds the connection
// open without a word.
class FakeDownloader {
public:
    explicit FakeDownloader(bool answer) : m_answer(answer)
    {
        m_path = win32::WindowMessageSocketPath("下载中心");
        int lock = -1;
        m_listen.Reset(ipc::ListenUnixSocket(m_path, &lock));
        m_lock.Reset(lock);
        m_thread = std::thread([this] { Serve(); });
    }
    ~FakeDownloader()
    {
        m_stop = true;
        m_thread.join();
        m_held.clear();
        m_listen.Reset();
        ::unlink(m_path.c_str());
        m_lock.Reset();
    }
    bool Listening() const { return m_listen.IsValid(); }
    std::vector<win32::WindowMessageRequest> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    void Serve()
    {
        while (!m_stop) {
            pollfd p{m_listen.Get(), POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            suite::UniqueFd fd(::accept(m_listen.Get(), nullptr, nullptr));
            if (!fd.IsValid())
                continue;
            win32::WindowMessageReader reader;
            uint8_t buffer[256];
            while (!m_stop && reader.GetState() == win32::WindowMessageReader::State::NeedMore) {
                pollfd q{fd.Get(), POLLIN, 0};
                if (::poll(&q, 1, 20) <= 0)
                    continue;
                const ssize_t n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
                if (n <= 0)
                    break; // a look-up connects and closes
                reader.Feed(buffer, size_t(n));
            }
            if (reader.GetState() != win32::WindowMessageReader::State::Complete)
                continue;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(reader.Request());
            }
            if (!m_answer) {
                m_held.push_back(std::move(fd));
                continue;
            }
            const std::string reply = win32::EncodeWindowMessageReply(1);
            ::send(fd.Get(), reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }

    bool m_answer;
    std::string m_path;
    suite::UniqueFd m_listen;
    suite::UniqueFd m_lock;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<win32::WindowMessageRequest> m_requests;
    // Connections kept open without an answer.
    std::vector<suite::UniqueFd> m_held;
};

class DownloadCentreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.IsValid());
        ::chmod(m_dir.Path().toUtf8().constData(), 0700);
        win32::SetWindowMessageDirectoryForTest(m_dir.Path().toStdString());
        win32::SetTickSourceForTest([this] { return m_now; });
        SetRecordRight(true);
        bar = std::make_unique<CplaybackToolBar>();
        bar->SetLauncher(&launcher);
        garrow_test::ClearTipHistory();
    }
    void TearDown() override
    {
        win32::SetTickSourceForTest({});
        win32::SetWindowMessageDirectoryForTest(std::string());
        SetRecordRight(true);
    }
    static void SetRecordRight(bool on)
    {
        stInitParam param;
        param.isRecord = on;
        CPublicConfig::GetInstance()->SetInitParam(param);
    }
    void Click()
    {
        QTest::mouseClick(bar->findChild<QToolButton *>(QStringLiteral("tBtn_Download")), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QStringList Tips() const
    {
        QStringList texts;
        for (const garrow_test::ShownTip &tip : garrow_test::TipHistory())
            texts << tip.text;
        return texts;
    }

    suite::TestAppFolder<CPublicConfig> m_dir; // the application folder of each test
    uint64_t m_now = 1000000;
    RecordingLauncher launcher;
    std::unique_ptr<CplaybackToolBar> bar;
};

TEST_F(DownloadCentreTest, WithoutTheRightOnlyATip)
{
    PickWatch picks;
    SetRecordRight(false);
    Click();
    EXPECT_TRUE(launcher.calls.empty());
    EXPECT_EQ(Tips(), QStringList({QStringLiteral("当前账号无下载录像权限!")}));
    EXPECT_EQ(garrow_test::TipHistory().at(0).milliseconds, 3000);
    EXPECT_EQ(picks.Ids(1), QList<int>({82}));
}

TEST_F(DownloadCentreTest, StartsTheProgramOnceWithinFiveSeconds)
{
    PickWatch picks;
    const QString folder = QString::fromStdString(win32::GetAppDir());
    Click();
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].program, folder + QStringLiteral("/Downloader"));
    EXPECT_TRUE(launcher.calls[0].args.isEmpty());
    EXPECT_EQ(launcher.calls[0].workingDir, folder);
    const QString missing = QStringLiteral("未找到下载器，请重新安装客户端");
    EXPECT_EQ(Tips(), QStringList({missing})) << "no program beside the video program";

    // A failed start still arms the guard: the next try waits five seconds.
    m_now += 4999;
    Click();
    EXPECT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(Tips(), QStringList({missing, QStringLiteral("请稍后启动中...")}));
    m_now += 1;
    Click();
    EXPECT_EQ(launcher.calls.size(), 2u);
    EXPECT_EQ(picks.Ids(3), QList<int>({82, 82, 82}));
}

// A program still coming up (running, its window not yet served), started
// by the main window or before the guard's five seconds: no second start.
TEST_F(DownloadCentreTest, AProgramStillComingUpIsNotStartedAgain)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), m_dir.Path() + "/Downloader"));
    QProcess comingUp;
    comingUp.start(m_dir.Path() + "/Downloader", {QStringLiteral("60")});
    ASSERT_TRUE(comingUp.waitForStarted());
    Click();
    EXPECT_TRUE(launcher.calls.empty());
    EXPECT_EQ(Tips(), QStringList({QStringLiteral("请稍后启动中...")}));

    comingUp.kill();
    ASSERT_TRUE(comingUp.waitForFinished());
    Click();
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].program, m_dir.Path() + QStringLiteral("/Downloader"));
}

// A program that does not start is said in the failure tip, with why.
TEST_F(DownloadCentreTest, AStartThatFailsSaysWhy)
{
    const struct {
        const char *what;
        bool file;       // a program file in the application folder
        bool starts;     // the launcher's answer
        const char *tip; // null: none
    } cases[] = {
        {"no program file", false, false, "未找到下载器，请重新安装客户端"},
        {"a program that does not start", true, false, "下载器启动失败"},
        {"a program that starts", true, true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString program = m_dir.Path() + QStringLiteral("/Downloader");
        QFile::remove(program);
        if (c.file) {
            QFile file(program);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        garrow_test::ClearTipHistory();
        launcher.started = c.starts;
        m_now += 10000; // past the start guard
        Click();
        EXPECT_EQ(Tips(), c.tip ? QStringList({QString::fromUtf8(c.tip)}) : QStringList());
        if (c.tip) {
            EXPECT_EQ(garrow_test::TipHistory().at(0).milliseconds, 3000);
            EXPECT_EQ(garrow_test::TipHistory().at(0).kind, 2) << "a failure's look";
        }
    }
}

TEST_F(DownloadCentreTest, AFolderWithSpacesAndQuotesIsPassedAsItIs)
{
    const QString folder = m_dir.Path() + QStringLiteral("/my \"app\" 'dir'");
    {
        const suite::ScopedAppDir appDir(folder);
        Click();
    }
    ASSERT_EQ(launcher.calls.size(), 1u);
    EXPECT_EQ(launcher.calls[0].program, folder + QStringLiteral("/Downloader"));
    EXPECT_EQ(launcher.calls[0].workingDir, folder);
}

TEST_F(DownloadCentreTest, ARunningProgramGetsTheEmptyRaise)
{
    PickWatch picks;
    FakeDownloader downloader(true);
    ASSERT_TRUE(downloader.Listening());
    Click();
    EXPECT_TRUE(launcher.calls.empty());
    ASSERT_TRUE(suite::SpinUntil([&] { return !downloader.Requests().empty() && !bar->IsRaising(); }));
    const std::vector<win32::WindowMessageRequest> requests = downloader.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message, win32::WM_COPYDATA);
    EXPECT_EQ(requests[0].dwData, 19801u);
    EXPECT_TRUE(requests[0].payload.empty());
    EXPECT_EQ(requests[0].wParam, uint64_t(bar->effectiveWinId()));
    EXPECT_EQ(picks.Ids(1), QList<int>({82}));
}

TEST_F(DownloadCentreTest, AHungProgramCostsOnlyTheBound)
{
    FakeDownloader downloader(false);
    ASSERT_TRUE(downloader.Listening());
    const int bound = 100;
    bar->SetRaiseTimeout(bound);
    QElapsedTimer clock;
    clock.start();
    Click();
    ASSERT_TRUE(suite::SpinUntil([&] { return !bar->IsRaising(); }));
    // The raise's own bound, not the link's 30 s default.
    EXPECT_LE(clock.elapsed(), bound + suite::kBusyMachineLateness.count());
    EXPECT_EQ(downloader.Requests().size(), 1u);
    EXPECT_TRUE(launcher.calls.empty());
}

// A stopped download program: its window's socket is there, its queue full,
// nobody accepts. Every click returns at once (the look-up does not wait,
// the raise waits on a pool thread, one at a time), and nothing is started:
// the GUI thread is never held longer than a busy machine's lateness.
TEST_F(DownloadCentreTest, AStoppedProgramNeverHoldsTheBar)
{
    const std::string path = win32::WindowMessageSocketPath("下载中心");
    int lock = -1;
    suite::UniqueFd stopped(ipc::ListenUnixSocket(path, &lock));
    const suite::UniqueFd lockFd(lock);
    ASSERT_TRUE(stopped.IsValid());
    std::vector<suite::UniqueFd> queued;
    for (bool busy = false; !busy && queued.size() < 1000;)
        queued.emplace_back(ipc::ConnectUnixSocketWithin(path, 0, nullptr, &busy));
    // Frees a click stuck on the connect, so that a failure cannot hang.
    std::promise<void> clicked;
    std::atomic<bool> freed{false};
    std::thread watchdog([&, done = clicked.get_future()] {
        if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            freed = true;
            stopped.Reset();
        }
    });
    bar->SetRaiseTimeout(30000);
    const suite::GuiThreadHold hold;
    for (int i = 0; i < 12; ++i)
        Click();
    const auto longest = hold.Longest();
    clicked.set_value();
    watchdog.join();
    EXPECT_FALSE(freed) << "a click waited for the stopped program";
    EXPECT_LE(longest.count(), suite::kBusyMachineLateness.count()) << "ms a click held the GUI thread";
    EXPECT_TRUE(bar->IsRaising()) << "the raise waits on its own thread";
    EXPECT_TRUE(launcher.calls.empty());
    EXPECT_TRUE(Tips().isEmpty());
    // The program goes away: the raise ends at once.
    stopped.Reset();
    ::unlink(path.c_str());
    EXPECT_TRUE(suite::SpinUntil([&] { return !bar->IsRaising(); }));
}

// A program that is there but ends at once with an error (a missing
// library: 127) or by a signal is reported as a failed start, as one that
// cannot be started at all.
TEST_F(DownloadCentreTest, AProgramThatEndsWithinItsStartUpIsAFailedStart)
{
    bar->SetLauncher(nullptr); // the real one
    const struct {
        const char *what;
        const char *end; // the program's last line
    } cases[] = {{"a missing library", "exit 127"}, {"ended by a signal", "kill -KILL $$"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString program = m_dir.Path() + QStringLiteral("/Downloader");
        QFile::remove(program);
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("#!/bin/sh\n") + c.end + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        garrow_test::ClearTipHistory();
        m_now += 10000; // past the start guard
        Click();
        EXPECT_TRUE(suite::SpinUntil([&] { return Tips().contains(QStringLiteral("下载器启动失败")); }))
            << Tips().join(", ").toStdString();
        EXPECT_EQ(Tips().size(), 1);
        EXPECT_EQ(garrow_test::TipHistory().at(0).kind, 2) << "a failure's look";
    }
}

TEST_F(DownloadCentreTest, TheBoundComesFromTheSettings)
{
    const struct {
        const char *value; // null: no setting
        int bound;
    } cases[] = {{nullptr, 2000}, {"500", 500}, {"abc", 2000}, {"0", 100}, {"999999", 30000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "none");
        CPublicConfig::GetInstance()->WriteConfigFile(QStringLiteral("Download"), QStringLiteral("raisetimeout"),
                                                      c.value ? QString::fromLatin1(c.value) : QString());
        CplaybackToolBar fresh;
        EXPECT_EQ(fresh.RaiseTimeout(), c.bound);
    }
    CPublicConfig::GetInstance()->WriteConfigFile(QStringLiteral("Download"), QStringLiteral("raisetimeout"),
                                                  QString());
}

} // namespace
