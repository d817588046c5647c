/*
 * Tests the download engine's task records: the start values of fresh records, a running-info
 * record holding a time past 32 bits, copy versus assignment of a filled task, cutting an overlong
 * task index, and registering the meta types for use through QVariant. The copy and assignment
 * checks differ on purpose: copying drops copy_reset to 0, while assignment carries index, status,
 * channel, limits and path but leaves the target's spare words, token and URL as they were.
 */
#include "download/engine/DlTaskInfo.h"

#include <QMetaType>
#include <QVariant>

#include <gtest/gtest.h>

using namespace quol_downloader;

TEST(TaskRecords, FreshRecordsHaveTheirStartValues)
{
    DL_TASKINFO task;
    EXPECT_EQ(task.statusInfo.status, DL_STATUS_WAITING);
    EXPECT_EQ(task.iRecordKind, 1);
    EXPECT_EQ(task.videoType, 1);
    EXPECT_EQ(task.deviceClass, 0);
    EXPECT_TRUE(task.LimitTime.empty());
    EXPECT_EQ(task.request.vecStreamTypes, (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(task.TaskIndex(), "");

    UPDATE_RUNNINGINFO running;
    EXPECT_EQ(running.iDlstatus, DL_STATUS_NO_JOB);

    LIMIT_TIME limit;
    EXPECT_EQ(limit.Limited_start, -1);
    EXPECT_EQ(limit.Limited_end, -1);
    EXPECT_TRUE(limit.IsUnset());
}

TEST(TaskRecords, RunningRecordKeepsTimesPast2038)
{
    // 4102444800 is above the signed 32-bit limit of 2147483647, so this fails if the time is
    // narrowed to 32 bits anywhere.
    const int64_t after2038 = 4102444800LL; // 2100-01-01
    UPDATE_RUNNINGINFO running(10, 20, 0.5, 3.0, after2038);
    EXPECT_EQ(running.last_data_time, after2038);
    UPDATE_RUNNINGINFO copy;
    copy = running;
    EXPECT_EQ(copy.last_data_time, after2038);
    EXPECT_EQ(copy.file_size, 10u);
    // The constructor leaves the status at its default of DL_STATUS_NO_JOB.
    EXPECT_EQ(copy.iDlstatus, DL_STATUS_NO_JOB);
}

namespace {
// Sets fields in each group the copy checks compare, with a total size above 32 bits and a
// non-ASCII channel name.
DL_TASKINFO FilledTask()
{
    DL_TASKINFO t;
    t.SetTaskIndex("idx-1");
    t.iSpare1 = 7;
    t.iSpare2 = 8;
    t.strToken = "token";
    t.strChannelName = QStringLiteral("通道一");
    t.statusInfo.status = DL_STATUS_DOWNLOADING;
    t.statusInfo.total_size = 5000000000ULL;
    t.statusInfo.percent = 0.25;
    t.statusInfo.copy_reset = 99;
    t.LimitTime.push_back({100, 200});
    t.request.strUrl = "url";
    t.request.path.filePath = QStringLiteral("/tmp/x.mp4");
    return t;
}
} // namespace

TEST(TaskRecords, CopyAndAssignmentKeepWhatTheWindowReads)
{
    const DL_TASKINFO src = FilledTask();

    DL_TASKINFO copied(src);
    EXPECT_EQ(copied.TaskIndex(), "idx-1");
    EXPECT_EQ(copied.statusInfo.status, DL_STATUS_DOWNLOADING);
    EXPECT_EQ(copied.statusInfo.total_size, 5000000000ULL);
    EXPECT_DOUBLE_EQ(copied.statusInfo.percent, 0.25);
    // Copy construction does not carry copy_reset: 99 in the source reads 0 here.
    EXPECT_EQ(copied.statusInfo.copy_reset, 0);
    EXPECT_EQ(copied.iSpare1, 7);
    EXPECT_EQ(copied.strToken, "token");
    EXPECT_EQ(copied.request.strUrl, "url");

    DL_TASKINFO assigned;
    // Values set before the assignment show which fields it leaves alone.
    assigned.iSpare1 = 1;
    assigned.strToken = "mine";
    assigned = src;
    EXPECT_EQ(assigned.TaskIndex(), "idx-1");
    EXPECT_EQ(assigned.strChannelName, QStringLiteral("通道一"));
    EXPECT_EQ(assigned.statusInfo.status, DL_STATUS_DOWNLOADING);
    EXPECT_EQ(assigned.statusInfo.total_size, 5000000000ULL);
    EXPECT_EQ(assigned.LimitTime.size(), 1u);
    EXPECT_EQ(assigned.request.path.filePath, QStringLiteral("/tmp/x.mp4"));
    // Spare words, token text and the rest of the request block stay.
    EXPECT_EQ(assigned.iSpare1, 1);
    EXPECT_EQ(assigned.iSpare2, 0);
    EXPECT_EQ(assigned.strToken, "mine");
    EXPECT_EQ(assigned.request.strUrl, "");
}

TEST(TaskRecords, OverlongIndexIsCutAndTerminated)
{
    DL_TASKINFO t;
    t.SetTaskIndex(std::string(100, 'a'));
    // 100 characters in come back as the first 63, so the stored index is cut short to make room
    // for its terminator.
    EXPECT_EQ(t.TaskIndex(), std::string(63, 'a'));
}

TEST(TaskRecords, MetaTypesAreRegisteredUnderTheirNames)
{
    // Called twice so that registering again must not break lookup by name.
    RegisterMetaTypes();
    RegisterMetaTypes();
    for (const char *name :
         {"quol_downloader::ptr_task_info", "quol_downloader::pDL_TASKINFO", "quol_downloader::UPDATE_RUNNINGINFO",
          "UPDATE_RUNNINGINFO", "quol_downloader::UPDATE_STATUSINFO", "std::string"})
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;

    // The shared pointer put into a QVariant reads back as ptr_task_info and still points at the
    // filled task.
    auto task = std::make_shared<DL_TASKINFO>(FilledTask());
    const QVariant v = QVariant::fromValue(task);
    EXPECT_EQ(v.value<ptr_task_info>()->TaskIndex(), "idx-1");
}
