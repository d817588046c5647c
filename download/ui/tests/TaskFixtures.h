// Tasks of every status for the table tests.
#pragma once

#include "download/engine/DlTaskInfo.h"

#include <QList>
#include <QString>

// Makes a new task. An empty name becomes a generated one that carries the status number, so tasks
// of different statuses get different names.
inline quol_downloader::ptr_task_info MakeTask(int status, const QString &name = QString(), double percent = 0.5,
                                               double speed = 0.0, uint64_t total = 0, uint64_t done = 0)
{
    auto task = std::make_shared<quol_downloader::DL_TASKINFO>();
    task->statusInfo.status = status;
    task->strFileName = name.isEmpty() ? QStringLiteral("门店_通道%1_20261214.mp4").arg(status) : name;
    task->statusInfo.percent = percent;
    task->statusInfo.speed = speed;
    task->statusInfo.total_size = total;
    task->statusInfo.down_size = done;
    return task;
}

inline QList<quol_downloader::ptr_task_info> OneTaskOfEachStatus()
{
    // Seven tasks with statuses 1 to 64 in rising order. The status 2 task has 35 MiB of 80 done
    // at 512 KiB per second, and the status 8 task is at percent 1.0 with 120 MiB total.
    return {MakeTask(1),
            MakeTask(2, QString(), 0.437, 512.0 * 1024, 80u << 20, 35u << 20),
            MakeTask(3),
            MakeTask(4, QString(), 0.25),
            MakeTask(8, QString(), 1.0, 0, 120u << 20),
            MakeTask(16),
            MakeTask(64)};
}
