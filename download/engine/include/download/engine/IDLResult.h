// The download engine's result interface: what a task source may report to
// the task layer. Nothing in the program calls it; the task layer answers it
// with its signals.
#pragma once

#include "download/engine/DlTaskInfo.h"

#include <map>
#include <string>

class IDLResult {
public:
    virtual ~IDLResult() = default;
    virtual void OnTaskStatus(const char *taskIndex, const quol_downloader::UPDATE_STATUSINFO &info) = 0;
    virtual void OnTaskProgress(const std::map<std::string, quol_downloader::UPDATE_RUNNINGINFO> &running) = 0;
    virtual void OnUserChange(const char *userName,
                              const std::map<std::string, quol_downloader::DL_TASKINFO> &tasks) = 0;
    virtual void OnAddTask(const quol_downloader::DL_TASKINFO &task) = 0;
    virtual void OnReserved1() = 0;
    virtual void OnReserved2() = 0;
};
