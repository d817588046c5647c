#include "DownloadFixture.h"
#include "MediaCheck.h"

#include "download/engine/DownloadClass.h"
#include "download/engine/Mp4Pictures.h"
#include "download/engine/RecordSegments.h"
#include "download/engine/StoredTaskRecord.h"
#include "ferrow/FerrowTestHooks.h"
#include "nolvex/CNolvex.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quol_downloader;

namespace {

QString ArtifactDir()
{
    const QByteArray bin = qgetenv("SUITE_BIN_DIR");
    const QString dir =
        (bin.isEmpty() ? QDir::tempPath() : QFile::decodeName(bin) + "/..") + "/test-artifacts/download_engine";
    QDir().mkpath(dir);
    return dir;
}

QStringList Rows(int db)
{
    QStringList rows;
    SqlMgr::getInstance()->init(db);
    if (db == SqlMgr::DOWNLOAD_DB)
        SqlMgr::getInstance()->selectAllDownloadData(rows);
    else
        SqlMgr::getInstance()->selectAllFinishData(rows);
    return rows;
}

} // namespace

class DownloadTest : public DownloadFixture {};

TEST_F(DownloadTest, OneRecordingBecomesAWatermarkedMp4WithAMaskedThumbnail)
{
    WriteVorlaIni("1"); // keep the plain copy to compare pictures
    const DL_TASKINFO task = Task("T1", 60);
    ASSERT_TRUE(RecordedDay().isValid());
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(PollUntil([&] { return Reported("T1", DL_STATUS_REPORTED); }))
        << "statuses: " << StatusesOf("T1").size();
    EXPECT_EQ(layer->JobOf("T1"), nullptr);

    // 2 ... 2, then 8 once, then 32.
    const std::vector<int> statuses = StatusesOf("T1");
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.back(), DL_STATUS_REPORTED);
    EXPECT_EQ(statuses[statuses.size() - 2], DL_STATUS_FINISHED);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), int(DL_STATUS_FINISHED)), 1);
    for (size_t i = 0; i + 2 < statuses.size(); ++i)
        EXPECT_EQ(statuses[i], DL_STATUS_DOWNLOADING) << i;

    const QString target = reports.back().second.message;
    ASSERT_FALSE(target.isEmpty());
    EXPECT_TRUE(target.startsWith(Folder()));
    const Mp4Info mp4 = ReadMp4(target);
    ASSERT_TRUE(mp4.opened);
    EXPECT_NEAR(mp4.seconds, 60.0, 1.0); // one GOP is a second
    EXPECT_TRUE(mp4.increasing);

    // The user name is drawn into the pictures: the first picture differs
    // from the plain copy's in the first text cell far more than elsewhere.
    const QString plain = TempFolder() + "/" + QFileInfo(target).fileName();
    ASSERT_TRUE(QFile::exists(plain)) << "debug switch keeps the plain copy";
    const QImage marked = FirstMp4Picture(target);
    const QImage clean = FirstPlainPicture(plain);
    ASSERT_FALSE(marked.isNull());
    ASSERT_EQ(marked.size(), clean.size());
    const double textArea = MeanDifference(marked, clean, QRect(0, 14, 60, 18));
    const double quietArea = MeanDifference(marked, clean, QRect(250, 150, 60, 20));
    EXPECT_GT(textArea, quietArea + 8) << textArea << " vs " << quietArea;
    marked.save(ArtifactDir() + "/download-frame.png");

    // The thumbnail beside the file decodes, with the file's name.
    const QString thumb = Folder() + "/" + QFileInfo(target).completeBaseName() + ".jpg";
    QImage thumbnail(thumb);
    ASSERT_FALSE(thumbnail.isNull()) << thumb.toStdString();
    EXPECT_EQ(thumbnail.width(), clean.width());
    QFile::remove(ArtifactDir() + "/download-thumbnail.jpg");
    QFile::copy(thumb, ArtifactDir() + "/download-thumbnail.jpg");
    thumbnail.save(ArtifactDir() + "/download-thumbnail.png");

    // Finish row in, task row out.
    const QStringList finished = Rows(SqlMgr::FINISH_DB);
    ASSERT_EQ(finished.size(), 1);
    const QJsonObject row = QJsonDocument::fromJson(finished[0].toUtf8()).object();
    EXPECT_EQ(row.keys(), (QStringList{"strFilename", "strIndex", "strPath"}));
    EXPECT_EQ(row.value("strIndex").toString(), "T1");
    EXPECT_EQ(row.value("strPath").toString(), target);
    EXPECT_EQ(row.value("strFilename").toString(), QFileInfo(target).fileName());
    EXPECT_TRUE(Rows(SqlMgr::DOWNLOAD_DB).isEmpty());

    // The finished notice names the file (type 2).
    bool finishedNotice = false;
    for (const auto &n : notices)
        finishedNotice = finishedNotice || (n.iType == 2 && n.strInfo == target);
    EXPECT_TRUE(finishedNotice);

    // No secret of the task reached the log.
    const std::string log = Log();
    EXPECT_NE(log.find("T1"), std::string::npos);
    for (const char *secret : {"tok-SECRET-0123456789", "app-KEY-9876543210"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// The copy writer is still writing when the range ends, so polls keep
// measuring the copy while the finish runs; the finish ends while one of
// them measures. "Finished" reaches the table once: one completion, one
// finish row, one finished notice.
TEST_F(DownloadTest, AFinishThatEndsWhileAPollMeasuresIsReportedOnce)
{
    struct SlowCopy {
        SlowCopy()
        {
            ferrow::FerrowTestHooks hooks;
            hooks.blockLatencyMs = 10;
            hooks.targetType = 2; // the plain copy the poll measures
            ferrow::SetTestHooks(&hooks);
        }
        ~SlowCopy()
        {
            ferrow::SetTestHooks(nullptr);
            DownloadClass::SetWhileMeasuringHookForTest(nullptr);
        }
    } slowCopy;
    // Inside the poll the GUI thread runs no events: the wait only looks.
    bool finishedWhileMeasuring = false;
    DownloadClass::SetWhileMeasuringHookForTest([&] {
        DownloadClass *job = layer->JobOf("F1");
        if (finishedWhileMeasuring || !job || !job->IsFinishing())
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (job->Status() == DL_STATUS_DOWNLOADING && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        finishedWhileMeasuring = job->Status() == DL_STATUS_FINISHED;
    });
    const DL_TASKINFO task = Task("F1", 10);
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(PollUntil([&] { return Reported("F1", DL_STATUS_REPORTED); }));
    ASSERT_TRUE(finishedWhileMeasuring) << "no poll measured the copy while the finish ended";

    const std::vector<int> statuses = StatusesOf("F1");
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), int(DL_STATUS_FINISHED)), 1);
    EXPECT_EQ(statuses.back(), DL_STATUS_REPORTED);
    EXPECT_EQ(Rows(SqlMgr::FINISH_DB).size(), 1);
    int finishedNotices = 0;
    for (const auto &n : notices)
        finishedNotices += n.iType == 2 ? 1 : 0;
    EXPECT_EQ(finishedNotices, 1);
}

// The window looks at a task's status before a pause or a resume; a look
// at a task that has just finished leaves "finished" for the layer's poll to
// hand to the table, once.
TEST_F(DownloadTest, ALookAtAFinishedTaskLeavesItsFinishToThePoll)
{
    const DL_TASKINFO task = Task("G1", 10);
    ASSERT_EQ(layer->AddTask(&task), 1);
    DownloadClass *job = layer->JobOf("G1");
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(SpinUntil([&] { return job->Status() == DL_STATUS_FINISHED; })); // no poll meanwhile
    UPDATE_RUNNINGINFO looked;
    EXPECT_TRUE(layer->GetTaskStatus("G1", looked));
    EXPECT_EQ(looked.iDlstatus, DL_STATUS_FINISHED);
    ASSERT_TRUE(PollUntil([&] { return Reported("G1", DL_STATUS_REPORTED); }));
    EXPECT_EQ(StatusesOf("G1"), (std::vector<int>{DL_STATUS_FINISHED, DL_STATUS_REPORTED}));
}

TEST_F(DownloadTest, WithoutTheDebugSwitchThePlainCopyGoes)
{
    DL_TASKINFO task = Task("T2", 10);
    task.bOpenWater = false;
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(PollUntil([&] { return Reported("T2", DL_STATUS_REPORTED); }));
    const QString target = reports.back().second.message;
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(TempFolder() + "/" + QFileInfo(target).fileName()));
}

TEST_F(DownloadTest, ADownloadThatEndsBeforeAnyPollStillGetsItsThumbnail)
{
    const DL_TASKINFO task = Task("T9", 10);
    ASSERT_EQ(layer->AddTask(&task), 1);
    // No poll runs until the finish record is stored, so no poll can have
    // taken the thumbnail.
    ASSERT_TRUE(SpinUntil([] { return !Rows(SqlMgr::FINISH_DB).isEmpty(); }, 60000));
    const QJsonObject row = QJsonDocument::fromJson(Rows(SqlMgr::FINISH_DB).front().toUtf8()).object();
    const QString target = row.value("strPath").toString();
    const QString thumb = QFileInfo(target).path() + "/" + QFileInfo(target).completeBaseName() + ".jpg";
    const QImage thumbnail(thumb);
    ASSERT_FALSE(thumbnail.isNull()) << thumb.toStdString();
    EXPECT_EQ(thumbnail.size(), FirstMp4Picture(target).size());
    ASSERT_TRUE(PollUntil([&] { return Reported("T9", DL_STATUS_REPORTED); }));
    EXPECT_FALSE(QFile::exists(TempFolder() + "/" + QFileInfo(target).fileName())) << "the plain copy goes";
}

TEST_F(DownloadTest, AnEncryptedChannelNeedsItsKey)
{
    const DL_TASKINFO right = Task("K1", 10, "HLVI00000002", 1, "ABCDEF");
    DL_TASKINFO wrong = Task("K2", 10, "HLVI00000002", 1, "WRONG1");
    wrong.strStartTime = right.strEndTime;
    wrong.strEndTime =
        QDateTime::fromString(right.strEndTime, "yyyy-MM-dd hh:mm:ss").addSecs(10).toString("yyyy-MM-dd hh:mm:ss");
    ASSERT_EQ(layer->AddTask(&right), 1);
    ASSERT_EQ(layer->AddTask(&wrong), 1);
    ASSERT_TRUE(PollUntil([&] { return Reported("K1", DL_STATUS_REPORTED) && Reported("K2", DL_STATUS_FAILED); }));
    EXPECT_TRUE(HasNotice(QString::fromUtf8("下载异常，该时间段无录像：异常码-1")));
    EXPECT_EQ(FailReason("K2"), QString::fromUtf8("该时间段无录像"));
    EXPECT_NEAR(ReadMp4(ReportedPath("K1")).seconds, 10.0, 1.0);
    // The stream key never reached the log.
    EXPECT_EQ(Log().find("ABCDEF"), std::string::npos);
}

TEST_F(DownloadTest, PauseAndResumeContinueTheSameFile)
{
    halvane::SetDownloadPace(4); // slow enough to pause in the middle
    const DL_TASKINFO task = Task("P1", 60);
    ASSERT_EQ(layer->AddTask(&task), 1);
    DownloadClass *job = layer->JobOf("P1");
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(PollUntil([&] {
        for (const auto &r : reports)
            if (r.first == "P1" && r.second.percent > 0.3)
                return true;
        return false;
    }));
    layer->StopTask("P1", true);
    EXPECT_EQ(layer->JobOf("P1"), job);
    ASSERT_TRUE(job->WaitForPendingWork(10000));
    EXPECT_TRUE(job->IsPausedWithWriters());

    // The stored row carries the progress.
    STORED_TASK stored;
    ASSERT_TRUE(StoredTaskRecord::Load("P1", stored));
    EXPECT_GT(stored.Percent, 0.3);

    halvane::SetDownloadPace(32);
    ASSERT_TRUE(layer->ContinueTask("P1"));
    EXPECT_EQ(layer->JobOf("P1"), job);
    ASSERT_TRUE(PollUntil([&] { return Reported("P1", DL_STATUS_REPORTED); }));
    const Mp4Info mp4 = ReadMp4(reports.back().second.message);
    ASSERT_TRUE(mp4.opened);
    EXPECT_NEAR(mp4.seconds, 60.0, 1.0);
    EXPECT_TRUE(mp4.increasing);
    EXPECT_NE(Log().find("to continue time"), std::string::npos);
}

TEST_F(DownloadTest, AResumeWithoutItsPausedJobStartsOver)
{
    halvane::SetDownloadPace(4);
    const DL_TASKINFO task = Task("R1", 30);
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(PollUntil([&] {
        for (const auto &r : reports)
            if (r.first == "R1" && r.second.percent > 0.2)
                return true;
        return false;
    }));
    // As after a restart of the program: the paused job is gone.
    layer->StopTask("R1", true);
    layer->StopAllTask();
    ASSERT_TRUE(layer->WaitForPendingStops(10000));
    layer.reset();
    layer = std::make_unique<CDlTaskLayer>();
    QObject::connect(layer.get(), &CDlTaskLayer::signalUpdateTaskProc,
                     [this](UPDATE_RUNNINGINFO &info, std::string &index) {
                         reports.push_back({index, info});
                     });
    reports.clear();

    halvane::SetDownloadPace(32);
    ASSERT_TRUE(layer->ContinueTask("R1"));
    ASSERT_TRUE(PollUntil([&] { return Reported("R1", DL_STATUS_REPORTED); }));
    const Mp4Info mp4 = ReadMp4(reports.back().second.message);
    EXPECT_NEAR(mp4.seconds, 30.0, 1.0);
    EXPECT_TRUE(mp4.increasing);
}

TEST_F(DownloadTest, DeletingAPausedTaskEndsItsWriters)
{
    halvane::SetDownloadPace(4);
    const DL_TASKINFO task = Task("D1", 60);
    ASSERT_EQ(layer->AddTask(&task), 1);
    DownloadClass *job = layer->JobOf("D1");
    ASSERT_TRUE(PollUntil([&] {
        for (const auto &r : reports)
            if (r.first == "D1" && r.second.percent > 0.1)
                return true;
        return false;
    }));
    layer->StopTask("D1", true);
    ASSERT_TRUE(job->WaitForPendingWork(10000));
    ASSERT_TRUE(job->IsPausedWithWriters());
    EXPECT_EQ(layer->DeleteTask("D1"), 0);
    EXPECT_EQ(layer->JobOf("D1"), nullptr);
    ASSERT_TRUE(layer->WaitForPendingStops(10000));
    EXPECT_FALSE(job->IsPausedWithWriters());
    EXPECT_FALSE(job->HasWriters());
}

// A target writer that breaks off mid-stream: the MP4 it leaves is not the
// whole range, so the task fails (no finish row, no saved notice) and keeps
// its row, from which a restart fetches the whole range again.
TEST_F(DownloadTest, ADownloadWhoseTargetLostBlocksEndsFailed)
{
    struct Hooks {
        Hooks()
        {
            ferrow::FerrowTestHooks hooks;
            hooks.refuseAfterBlocks = 20;
            hooks.targetType = 5; // the target; the plain copy stays whole
            ferrow::SetTestHooks(&hooks);
        }
        ~Hooks() { ferrow::SetTestHooks(nullptr); }
    } hooks;
    const DL_TASKINFO task = Task("L1", 10);
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(PollUntil([&] { return Reported("L1", DL_STATUS_FAILED); }));
    EXPECT_EQ(FailReason("L1"), QString::fromUtf8("文件写入失败，请检查磁盘空间"));
    ASSERT_TRUE(layer->WaitForPendingStops(10000));
    EXPECT_FALSE(Reported("L1", DL_STATUS_FINISHED));
    EXPECT_FALSE(Reported("L1", DL_STATUS_REPORTED));
    EXPECT_NE(Log().find("target writer lost"), std::string::npos);
    EXPECT_TRUE(Rows(SqlMgr::FINISH_DB).isEmpty());
    for (const auto &n : NoticeTexts())
        EXPECT_FALSE(n.startsWith(Folder())) << n.toStdString();
    STORED_TASK stored;
    EXPECT_TRUE(StoredTaskRecord::Load("L1", stored));
}

TEST_F(DownloadTest, WithStandardMp4OffTheTargetIsAPlainCopyToo)
{
    WriteVorlaIni("0", "0");
    DL_TASKINFO task = Task("C1", 10);
    task.bOpenWater = false;
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(PollUntil([&] { return Reported("C1", DL_STATUS_REPORTED); }));
    const QString target = ReportedPath("C1");
    ASSERT_GT(QFileInfo(target).size(), 40);
    EXPECT_FALSE(FirstPlainPicture(target).isNull());
}

TEST_F(DownloadTest, APausedCopyThatReachesTheEndFinishesWithoutTheCloud)
{
    halvane::SetDownloadPace(4);
    const DL_TASKINFO task = Task("E1", 60);
    ASSERT_EQ(layer->AddTask(&task), 1);
    DownloadClass *job = layer->JobOf("E1");
    ASSERT_TRUE(PollUntil([&] {
        for (const auto &r : reports)
            if (r.first == "E1" && r.second.percent > 0.2)
                return true;
        return false;
    }));
    layer->StopTask("E1", true);
    ASSERT_TRUE(job->WaitForPendingWork(10000));
    // The kept writers finish what they were given (the copy stops
    // growing); then the requested end moves to where the copy ends.
    STORED_TASK stored;
    ASSERT_TRUE(StoredTaskRecord::Load("E1", stored));
    const QString plain = TempFolder() + "/" + QFileInfo(stored.filePath).fileName();
    qint64 lastSize = -1;
    int sameSize = 0;
    QElapsedTimer sinceCheck;
    sinceCheck.start();
    ASSERT_TRUE(SpinUntil(
        [&] {
            if (sinceCheck.elapsed() < 100)
                return false;
            sinceCheck.restart();
            const qint64 size = QFileInfo(plain).size();
            sameSize = size == lastSize ? sameSize + 1 : 0;
            lastSize = size;
            return sameSize >= 3;
        },
        10000));
    CNolvex player;
    ASSERT_TRUE(player.StartPlay(plain.toStdString(), 0, std::string()));
    const int64_t end = player.GetEndTime();
    player.StopPlay();
    stored.strEndTime = RecordSegments::FormatTime(end);
    ASSERT_TRUE(StoredTaskRecord::Store(stored));

    const std::string before = Log();
    ASSERT_TRUE(layer->ContinueTask("E1"));
    ASSERT_TRUE(PollUntil([&] { return Reported("E1", DL_STATUS_REPORTED); }));
    const std::string after = Log().substr(before.size());
    EXPECT_EQ(after.find("call StartSearch"), std::string::npos);
    EXPECT_EQ(after.find("start initsdk"), std::string::npos);
    EXPECT_TRUE(QFile::exists(ReportedPath("E1")));
}

TEST_F(DownloadTest, ANationalStandardChannelDownloadsByItsCode)
{
    DL_TASKINFO task = Task("G1", 10, "HLVG00000005", 1);
    task.deviceClass = 1;
    task.strGBChannelCode = "34020000001320000501";
    task.bOpenWater = false;
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(PollUntil([&] { return Reported("G1", DL_STATUS_REPORTED); }));
    EXPECT_NEAR(ReadMp4(ReportedPath("G1")).seconds, 10.0, 1.0);
}

TEST_F(DownloadTest, OnlyTheAllowedPeriodsAreDownloadedAndAnEmptySegmentIsSkipped)
{
    DL_TASKINFO task = Task("L1", 60);
    task.bOpenWater = false;
    const int64_t start = RecordSegments::ParseTime(task.strStartTime);
    LIMIT_TIME single, allowed;
    // One second only: its run starts and ends on the same second.
    single.Limited_start = start;
    single.Limited_end = start + 1;
    allowed.Limited_start = start + 10;
    allowed.Limited_end = start + 20;
    task.LimitTime = {single, allowed};
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(PollUntil([&] { return Reported("L1", DL_STATUS_REPORTED); }));
    EXPECT_NEAR(ReadMp4(ReportedPath("L1")).seconds, 9.0, 1.0);
}

TEST_F(DownloadTest, PeriodsOutsideTheRecordingsGiveANoticeAndNoStream)
{
    DL_TASKINFO task = Task("L2", 60);
    LIMIT_TIME elsewhere;
    elsewhere.Limited_start = RecordSegments::ParseTime(task.strEndTime) + 3600;
    elsewhere.Limited_end = elsewhere.Limited_start + 600;
    task.LimitTime = {elsewhere};
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(SpinUntil([&] { return HasNotice(QString::fromUtf8("该时间内无录像文件.")); }, 10000));
    EXPECT_EQ(Log().find("[vrq]StartDownload return"), std::string::npos);
}

TEST_F(DownloadTest, ADownloadIntoTheTemporaryFolderKeepsItsCopyApart)
{
    DL_TASKINFO task = Task("TMP", 10);
    task.bOpenWater = false;
    task.strDownloadPath = TempFolder();
    task.request.path.strDirectory = TempFolder();
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(PollUntil([&] { return Reported("TMP", DL_STATUS_REPORTED); }));
    const Mp4Info mp4 = ReadMp4(ReportedPath("TMP"));
    ASSERT_TRUE(mp4.opened);
    EXPECT_NEAR(mp4.seconds, 10.0, 1.0);
}

namespace {

// Pictures a second of the simulated cloud's clips.
constexpr int kPicturesPerSecond = 15;

} // namespace

// Unpaced, the end of the range reaches the writers in the same batch as the
// stop: every picture must still be in the file of a finished download.
TEST_F(DownloadTest, UnpacedDownloadsFinishWithEveryPictureOfTheRange)
{
    halvane::SetDownloadPace(0);
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string index = "W" + std::to_string(run);
        DL_TASKINFO task = Task(index, 8);
        task.bOpenWater = run % 2 == 0;
        ASSERT_EQ(layer->AddTask(&task), 1);
        ASSERT_TRUE(
            PollUntil([&] { return Reported(index, DL_STATUS_REPORTED) || Reported(index, DL_STATUS_FAILED); }));
        ASSERT_TRUE(Reported(index, DL_STATUS_REPORTED)) << Log();
        const QString target = ReportedPath(index);
        EXPECT_EQ(Mp4Pictures::Count(target), 8 * kPicturesPerSecond);
        const Mp4Info mp4 = ReadMp4(target);
        EXPECT_NEAR(mp4.seconds, 8.0, 0.05);
        ASSERT_TRUE(layer->WaitForPendingStops(10000));
    }
    EXPECT_EQ(Rows(SqlMgr::FINISH_DB).size(), 20);
    EXPECT_EQ(Log().find("UNIQUE constraint failed"), std::string::npos);
}

// The end message comes before the range's end (a device that stops early,
// or the fast-end rule after a silence): the download fails and keeps its
// row, and a second end changes nothing.
TEST_F(DownloadTest, ADownloadThatLostItsEndFailsAndKeepsItsRow)
{
    halvane::SetDownloadPace(2);
    const DL_TASKINFO task = Task("E1", 120);
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(PollUntil([&] {
        DownloadClass *job = layer->JobOf("E1");
        return job && job->HasWriters() && !reports.empty() && reports.back().second.percent > 0.02;
    }));
    ASSERT_EQ(halvane::faults::SendMessage(kSerial, 1, TESMAR_MSG_PLAY_ARCHIVE_END, 0), 1);
    ASSERT_EQ(halvane::faults::SendMessage(kSerial, 1, TESMAR_MSG_PLAY_ARCHIVE_END, 0), 1);
    ASSERT_TRUE(PollUntil([&] { return Reported("E1", DL_STATUS_FAILED); }));
    ASSERT_TRUE(layer->WaitForPendingStops(10000));
    EXPECT_FALSE(Reported("E1", DL_STATUS_FINISHED));
    EXPECT_NE(Log().find("download not whole"), std::string::npos);
    EXPECT_EQ(FailReason("E1"), QString::fromUtf8("录像不完整，可重新下载"));
    EXPECT_TRUE(Rows(SqlMgr::FINISH_DB).isEmpty());
    STORED_TASK stored;
    EXPECT_TRUE(StoredTaskRecord::Load("E1", stored));
}

// The plain copy is the download without its watermark: the user's own,
// in a private folder, made anew without following a link, and gone with
// a failed task.
TEST_F(DownloadTest, ThePlainCopyIsPrivateAndNeverFollowsALink)
{
    WriteVorlaIni("1"); // keep the copy after the finish to look at it
    DL_TASKINFO task = Task("C1", 10);
    ASSERT_EQ(layer->AddTask(&task), 1);
    ASSERT_TRUE(PollUntil([&] { return Reported("C1", DL_STATUS_REPORTED); }));
    const QString copy = TempFolder() + "/" + QFileInfo(ReportedPath("C1")).fileName();
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(TempFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(TempFolder().startsWith(dir.path() + "/state/")) << TempFolder().toStdString();
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    WriteVorlaIni("0");

    // A link planted under the copy's name is refused, its target not made.
    const QString outside = dir.path() + "/outside.mp4";
    DL_TASKINFO planted = Task("C2", 10, kSerial, 1);
    planted.strFileName = "planted.mp4";
    ASSERT_EQ(
        ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(TempFolder() + "/planted.mp4").constData()),
        0);
    ASSERT_EQ(layer->AddTask(&planted), 1);
    ASSERT_TRUE(PollUntil([&] { return Reported("C2", DL_STATUS_FAILED); }));
    EXPECT_TRUE(HasNotice(QString::fromUtf8("临时文件无法创建.")));
    EXPECT_EQ(FailReason("C2"), QString::fromUtf8("临时文件无法创建."));
    EXPECT_FALSE(QFileInfo::exists(outside));
    ASSERT_TRUE(layer->WaitForPendingStops(10000));
    QFile::remove(TempFolder() + "/planted.mp4");

    // A failed task leaves no copy behind.
    const QStringList before = QDir(TempFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    halvane::faults::FailNextSearch(-1);
    DL_TASKINFO failing = Task("C3", 10);
    ASSERT_EQ(layer->AddTask(&failing), 1);
    ASSERT_TRUE(PollUntil([&] { return Reported("C3", DL_STATUS_FAILED); }, 90000));
    EXPECT_TRUE(FailReason("C3").startsWith(QString::fromUtf8("录像搜索失败：异常码-1")))
        << FailReason("C3").toStdString();
    ASSERT_TRUE(layer->WaitForPendingStops(10000));
    const QStringList left = QDir(TempFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_EQ(left, before);
    EXPECT_FALSE(QDir(TempFolder()).entryList(QDir::Files).join(' ').contains("C3"));
}
