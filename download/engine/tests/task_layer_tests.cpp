// The task layer's rules and the job's reaction to SDK messages, on the
// simulated cloud with injected faults and an injected clock.
#include "DownloadFixture.h"

#include "download/engine/DownloadClass.h"
#include "download/engine/StoredTaskRecord.h"
#include "win32/Clock.h"

#include <QTextCodec>
#include <QtConcurrent>

#include <atomic>
#include <condition_variable>

using namespace quol_downloader;

namespace {

// The monotonic clock under the test's hand.
class FakeClock {
public:
    FakeClock()
    {
        win32::SetTickSourceForTest([this] { return now.load(); });
    }
    ~FakeClock() { win32::SetTickSourceForTest(nullptr); }
    void Advance(uint64_t ms) { now += ms; }
    std::atomic<uint64_t> now{1000000};
};

// Occupies every thread of Qt's global pool until released, so that pool
// work posted meanwhile is seen queued.
class PoolBlocker {
public:
    PoolBlocker()
    {
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            m_tasks.append(QtConcurrent::run([this] {
                std::unique_lock<std::mutex> lock(m_mutex);
                ++m_running;
                m_cv.notify_all();
                m_cv.wait(lock, [this] { return m_released; });
            }));
        std::unique_lock<std::mutex> lock(m_mutex);
        m_blocking = m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_running == threads; });
    }
    ~PoolBlocker() { Release(); }
    bool Blocking() const { return m_blocking; }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_cv.notify_all();
        for (QFuture<void> &task : m_tasks)
            task.waitForFinished();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_running = 0;
    bool m_released = false;
    bool m_blocking = false;
    QList<QFuture<void>> m_tasks;
};

} // namespace

class TaskLayerTest : public DownloadFixture {
protected:
    void SetUp() override
    {
        DownloadFixture::SetUp();
        CDlHooks::SetFreeSpaceFunction([this](const std::string &, uint64_t *bytes) {
            ++freeSpaceQueries;
            *bytes = freeBytes;
            return true;
        });
    }

    // Waits until the job asked for its stream.
    bool StreamRequested(int count = 1)
    {
        return SpinUntil(
            [&] {
                const std::string log = Log();
                int n = 0;
                for (size_t at = log.find("[vrq]StartDownload return"); at != std::string::npos;
                     at = log.find("[vrq]StartDownload return", at + 1))
                    ++n;
                return n >= count;
            },
            10000);
    }

    uint64_t freeBytes = uint64_t(1) << 40;
    int freeSpaceQueries = 0;
};

TEST_F(TaskLayerTest, AtMostFiveRunAndTheDiskCheckComesFirst)
{
    halvane::faults::SetStreamFault(kSerial, -1, halvane::faults::StreamFault::Stall);
    for (int i = 0; i < 5; ++i) {
        const DL_TASKINFO task = Task("L" + std::to_string(i), 60);
        EXPECT_EQ(layer->AddTask(&task), 1) << i;
    }
    EXPECT_EQ(layer->RunningCount(), 5);
    const DL_TASKINFO sixth = Task("L5", 60);
    EXPECT_EQ(layer->AddTask(&sixth), 0);
    EXPECT_FALSE(HasNotice(QString::fromUtf8("硬盘空间不够.")));
    freeBytes = 1073741823;
    EXPECT_EQ(layer->AddTask(&sixth), 0);
    EXPECT_TRUE(HasNotice(QString::fromUtf8("硬盘空间不够.")));
    EXPECT_EQ(layer->RunningCount(), 5);
}

TEST_F(TaskLayerTest, FreeSpaceOfOneGibibyteIsEnough)
{
    struct Case {
        uint64_t bytes;
        QString path;
        int expected;
        bool asked;
    };
    const std::vector<Case> cases = {
        {1073741824, Folder(), 0, true},
        {1073741823, Folder(), -1, true},
        {0, "relative/folder", 0, false},
        {0, Folder() + "/not/yet/made", -1, true},
    };
    for (const Case &c : cases) {
        freeBytes = c.bytes;
        const int before = freeSpaceQueries;
        EXPECT_EQ(layer->PromptStorageCapacity(c.path), c.expected) << c.path.toStdString();
        EXPECT_EQ(freeSpaceQueries > before, c.asked) << c.path.toStdString();
    }
    EXPECT_EQ(layer->PromptStorageCapacity(QString()), -1);

    freeBytes = 1073741823;
    DL_TASKINFO task = Task("F1", 60);
    EXPECT_EQ(layer->AddTask(&task), 0);
    EXPECT_TRUE(HasNotice(QString::fromUtf8("硬盘空间不够.")));
}

TEST_F(TaskLayerTest, ARelativeFolderIsRefused)
{
    // A relative folder would be resolved against the program's folder: a
    // task stored with one is refused, never written there.
    struct Case {
        QString directory;
        QString filePath;
    };
    const std::vector<Case> cases = {
        {"relative", ""},
        {"rel/made/here", ""},
        {"", "rel/x.mp4"},
        {"/proc/self/cwd/made/here", ""},
        {"", "/proc/self/cwd/x.mp4"},
    };
    for (const Case &c : cases) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            notices.clear();
        }
        DL_TASKINFO task = Task("R1", 60);
        task.request.path.strDirectory = c.directory;
        task.request.path.filePath = c.filePath;
        EXPECT_EQ(layer->AddTask(&task), CDlTaskLayer::kFolderRefused)
            << c.directory.toStdString() << c.filePath.toStdString();
        EXPECT_TRUE(HasNotice(QString::fromUtf8("下载目录无法写入."))) << c.directory.toStdString();
        EXPECT_EQ(layer->RunningCount(), 0);
    }
    EXPECT_NE(Log().find("[DL]Local folder path specification error!,path = rel/made/here"), std::string::npos);
}

TEST_F(TaskLayerTest, ARunningIndexIsNotStartedTwice)
{
    halvane::faults::SetStreamFault(kSerial, -1, halvane::faults::StreamFault::Stall);
    const DL_TASKINFO task = Task("A1", 60);
    ASSERT_EQ(layer->AddTask(&task), 1);
    DownloadClass *job = layer->JobOf("A1");
    EXPECT_EQ(layer->AddTask(&task), 0);
    EXPECT_FALSE(layer->ContinueTask("A1"));
    EXPECT_EQ(layer->JobOf("A1"), job);
    EXPECT_EQ(layer->RunningCount(), 1);
}

TEST_F(TaskLayerTest, SilenceFailsAfterFortySecondsAndTwoFailuresTakeTwoPolls)
{
    FakeClock clock;
    halvane::faults::SetStreamFault(kSerial, -1, halvane::faults::StreamFault::Stall);
    const DL_TASKINFO a = Task("S1", 60), b = Task("S2", 60);
    ASSERT_EQ(layer->AddTask(&a), 1);
    ASSERT_EQ(layer->AddTask(&b), 1);
    ASSERT_TRUE(StreamRequested(2));

    clock.Advance(40000);
    layer->GetTaskInfo();
    EXPECT_FALSE(Reported("S1", DL_STATUS_FAILED));
    EXPECT_FALSE(Reported("S2", DL_STATUS_FAILED));
    EXPECT_EQ(layer->RunningCount(), 2);

    clock.Advance(1000);
    layer->GetTaskInfo();
    EXPECT_TRUE(Reported("S1", DL_STATUS_FAILED));
    EXPECT_FALSE(Reported("S2", DL_STATUS_FAILED));
    layer->GetTaskInfo();
    EXPECT_TRUE(Reported("S2", DL_STATUS_FAILED));
    EXPECT_EQ(layer->RunningCount(), 0);
}

TEST_F(TaskLayerTest, AJobWhoseStopIsPendingIsNotHandedOut)
{
    halvane::SetDownloadPace(2);
    const DL_TASKINFO a = Task("Q1", 60);
    ASSERT_EQ(layer->AddTask(&a), 1);
    DownloadClass *first = layer->JobOf("Q1");
    ASSERT_TRUE(SpinUntil([&] { return first->HasWriters(); }, 10000));
    // The stop drains the writers, which takes a while.
    layer->StopTask("Q1", false);
    ASSERT_TRUE(first->HasPendingWork());
    const DL_TASKINFO b = Task("Q2", 60);
    ASSERT_EQ(layer->AddTask(&b), 1);
    EXPECT_NE(layer->JobOf("Q2"), first);
    ASSERT_TRUE(layer->WaitForPendingStops(20000));
    EXPECT_FALSE(first->HasPendingWork());
}

class JobMessageTest : public TaskLayerTest {
protected:
    void WriteErrConfig(const QString &text)
    {
        QFile f(dir.path() + "/errConfig.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QTextCodec::codecForName("GB18030")->fromUnicode(text));
    }
};

TEST_F(JobMessageTest, AFailedSearchShowsItsErrConfigText)
{
    WriteErrConfig(QString::fromUtf8("[ErrorMessages]\n-10012=录像检索失败\n-555=注入的错误\n"));
    halvane::faults::FailNextSearch(HALVANE_ERR_SEARCH_FAILED);
    const DL_TASKINFO task = Task("M1", 60);
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(SpinUntil([&] { return HasNotice(QString::fromUtf8("录像搜索失败")); }, 10000));
    const QString expected =
        QString::fromUtf8("录像搜索失败：异常码%1 录像检索失败").arg(uint(HALVANE_ERR_SEARCH_FAILED));
    EXPECT_TRUE(HasNotice(expected)) << NoticeTexts().front().toStdString();
    ASSERT_TRUE(PollUntil([&] { return Reported("M1", DL_STATUS_FAILED); }, 10000));

    halvane::faults::FailNextCall("Tesmar_StartSearchExtend", -555, "injected");
    const DL_TASKINFO other = Task("M2", 60);
    ASSERT_EQ(layer->AddTask(&other), 1);
    ASSERT_TRUE(SpinUntil([&] { return HasNotice(QString::fromUtf8("LumeqSDK异常:异常码-555 注入的错误")); }, 10000));
    ASSERT_TRUE(PollUntil([&] { return Reported("M2", DL_STATUS_FAILED); }, 10000));
    // A failed search makes the window initialise the SDK again.
    EXPECT_FALSE(gbInitNetQuvex.load());
}

TEST_F(JobMessageTest, AMessageOfAnOldSessionIsIgnored)
{
    halvane::faults::SetStreamFault(kSerial, -1, halvane::faults::StreamFault::Stall);
    const DL_TASKINFO task = Task("O1", 60);
    ASSERT_EQ(layer->AddTask(&task), 1);
    DownloadClass *job = layer->JobOf("O1");
    ASSERT_TRUE(StreamRequested());
    // A search failure queued by a session the job no longer holds.
    emit job->SingalDownloadMsg(987654321, TESMAR_MSG_RECORD_SEARCH_FAILED, 1, QByteArray());
    emit job->SingalDownloadMsg(0, TESMAR_MSG_PLAY_EXCEPTION, 1, QByteArray());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(HasNotice(QString::fromUtf8("录像搜索失败")));
    layer->GetTaskInfo();
    EXPECT_FALSE(Reported("O1", DL_STATUS_FAILED));
    EXPECT_NE(Log().find("message of an old session dropped"), std::string::npos);
}

TEST_F(TaskLayerTest, AStreamKeyLongerThanItsFieldFailsTheTask)
{
    DL_TASKINFO task = Task("K9", 60);
    task.strSafeKey = QString(129, QLatin1Char('k'));
    ASSERT_EQ(layer->AddTask(&task), 1);
    EXPECT_TRUE(HasNotice(QString::fromUtf8("参数异常")));
    layer->GetTaskInfo();
    EXPECT_TRUE(Reported("K9", DL_STATUS_FAILED));
    EXPECT_EQ(Log().find("call StartSearch"), std::string::npos);
}

TEST_F(TaskLayerTest, TheFastEndRuleOfClassOneSkipsOneSegmentPerSilence)
{
    FakeClock clock;
    DL_TASKINFO task = Task("F1", 200, "HLVG00000005", 1);
    task.deviceClass = 1;
    task.strGBChannelCode = "34020000001320000501";
    task.bOpenWater = false;
    const int64_t start = RecordSegments::ParseTime(task.strStartTime);
    // Three segments; the first ends at 90 % of the range.
    task.LimitTime = {{start, start + 180}, {start + 183, start + 190}, {start + 193, start + 200}};
    // Every stream after the first stalls from its request on.
    int requests = 0;
    const suite::LogCapture starts([&](const suite::LogLine &line) {
        std::lock_guard<std::mutex> lock(mutex);
        if (line.text.find("[vrq]StartDownload return") != std::string::npos && ++requests == 2)
            halvane::faults::SetStreamFault("HLVG00000005", -1, halvane::faults::StreamFault::Stall);
        return false; // counted here; the fixture keeps every line
    });
    const auto requested = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    };
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(PollUntil([&] { return requested() == 2; }));
    // The copy stops growing: the last reports show no speed.
    ASSERT_TRUE(PollUntil([&] {
        return reports.size() >= 2 && reports.back().second.speed == 0 && reports[reports.size() - 2].second.speed == 0;
    }));
    ASSERT_GT(reports.back().second.percent, DownloadClass::kFastEndPercent);

    // 15 s of silence is not enough; past it the segment ends, once.
    clock.Advance(15000);
    layer->GetTaskInfo();
    EXPECT_EQ(requested(), 2);
    clock.Advance(1000);
    layer->GetTaskInfo();
    EXPECT_EQ(requested(), 3);
    clock.Advance(1000);
    layer->GetTaskInfo();
    layer->GetTaskInfo();
    EXPECT_EQ(requested(), 3);
    // The next silence ends the last segment. The file lacks the ends of
    // the stalled segments: the job fails and keeps its row, never finished.
    clock.Advance(15001);
    layer->GetTaskInfo();
    EXPECT_EQ(requested(), 3);
    ASSERT_TRUE(PollUntil([&] { return Reported("F1", DL_STATUS_FAILED); }));
    ASSERT_TRUE(layer->WaitForPendingStops(10000));
    EXPECT_FALSE(Reported("F1", DL_STATUS_FINISHED));
    STORED_TASK stored;
    EXPECT_TRUE(StoredTaskRecord::Load("F1", stored));
}

// A stop that comes while the poll's step opens the player: the step closes
// the player again when it ends, rather than leaving it playing the copy.
TEST_F(TaskLayerTest, AStopWhileThePlayerOpensLeavesItClosed)
{
    WriteVorlaIni("1"); // the copy outlives the stop, so the step can open it
    halvane::SetDownloadPace(4);
    const DL_TASKINFO task = Task("V1", 60);
    ASSERT_EQ(layer->AddTask(&task), 1);
    DownloadClass *job = layer->JobOf("V1");
    const QString copy = job->GetTempFilePath();
    ASSERT_TRUE(SpinUntil([&] { return QFileInfo(copy).size() > 20000; }, 20000));
    PoolBlocker pool;
    ASSERT_TRUE(pool.Blocking());
    UPDATE_RUNNINGINFO status;
    job->GetDownloadStatus(status); // queues the step that opens the copy
    ASSERT_TRUE(job->HasPendingWork());
    job->StopDownload("V1", false);
    ASSERT_TRUE(QFile::exists(copy)); // the step can still open it
    pool.Release();
    ASSERT_TRUE(job->WaitForPendingWork(20000));
    EXPECT_FALSE(job->PlayerPlays());
}

// A failed job reports its state at every poll, but only a player that is
// open needs closing: nothing is posted when none is.
TEST_F(TaskLayerTest, PollsOfAFailedJobPostNothingWhenNoPlayerIsOpen)
{
    halvane::faults::FailNextSearch(HALVANE_ERR_SEARCH_FAILED);
    const DL_TASKINFO task = Task("V2", 60);
    ASSERT_EQ(layer->AddTask(&task), 1);
    DownloadClass *job = layer->JobOf("V2");
    ASSERT_TRUE(SpinUntil([&] { return HasNotice(QString::fromUtf8("录像搜索失败")); }, 10000));
    ASSERT_TRUE(job->WaitForPendingWork(10000));
    PoolBlocker pool;
    ASSERT_TRUE(pool.Blocking());
    for (int poll = 0; poll < 3; ++poll) {
        UPDATE_RUNNINGINFO status;
        job->GetDownloadStatus(status);
        EXPECT_EQ(status.iDlstatus, DL_STATUS_FAILED);
    }
    EXPECT_FALSE(job->HasPendingWork());
}

// The end waits for the jobs' work only as long as the save does: a player
// close that never returns leaves its job to the process's end.
TEST_F(TaskLayerTest, TheEndIsBoundedWhenAPlayerCloseNeverReturns)
{
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;
    DownloadClass::SetPlayerCloseForTest([&](CNolvex *) {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
    });
    const auto release = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        cv.notify_all();
    };
    halvane::SetDownloadPace(4);
    const DL_TASKINFO task = Task("H1", 60);
    ASSERT_EQ(layer->AddTask(&task), 1);
    DownloadClass *job = layer->JobOf("H1");
    ASSERT_NE(job, nullptr);
    const bool closing = PollUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return entered;
    });
    if (!closing)
        release();
    ASSERT_TRUE(closing);

    CDlTaskLayer::SetExitWaitForTest(200);
    layer->StopAllTask();
    // Without the bound this never returns.
    layer.reset();
    release();
    CDlTaskLayer::SetExitWaitForTest(-1);
    DownloadClass::SetPlayerCloseForTest(nullptr);
    EXPECT_NE(Log().find("still busy after 200 ms"), std::string::npos);
    // The job left behind ends its work once the close returns.
    EXPECT_TRUE(job->WaitForPendingWork(30000));
}
