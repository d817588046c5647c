/*
 * Runs a worker that takes device-detail tasks from a locked queue, asks the device wrapper about
 * each channel, and stores the parsed records in a result queue that callers drain with PopResult.
 * AddTask and run share m_tasks under m_taskMutex and wake each other through m_taskWake, while
 * results have their own m_resultMutex. Nothing is queued or handed out until SetRunning(true),
 * and SetRunning(false) ends the worker loop.
 */
#include "CDeviceDetail.h"

#include "CParamParse.h"
#include "CTesmarWapper.h"
#include "CTimePrint.h"
#include "EngineTypes.h"
#include "EngineWait.h"
#include "tressic/Tressic.h"

#include <chrono>

namespace {

const char kModule[] = "CVorla";

} // namespace

CDeviceDetail::CDeviceDetail(CTesmarWapper *wrapper) : m_wrapper(wrapper) {}

CDeviceDetail::~CDeviceDetail()
{
    // Stopping first wakes a worker that is idle on the condition variable, so wait() is not left
    // blocking on it; only then are leftover tasks dropped.
    SetRunning(false);
    wait();
    std::lock_guard<std::mutex> lock(m_taskMutex);
    m_tasks.clear();
    m_wrapper = nullptr;
}

void CDeviceDetail::SetRunning(bool running)
{
    {
        std::lock_guard<std::mutex> lock(m_taskMutex);
        m_running = running;
    }
    m_taskWake.notify_all();
}

bool CDeviceDetail::IsRunning() const
{
    return m_running;
}

void CDeviceDetail::AddTask(stDevDetailInfo task)
{
    if (!m_running)
        return;
    {
        std::lock_guard<std::mutex> lock(m_taskMutex);
        // A speed reapply needs no device query and goes straight to the results; here the task
        // lock is held while the result lock is taken.
        if (task.iKind == kKindSpeedReapply) {
            pushResult(task);
            return;
        }
        // The check is size greater than the limit, so the queue holds at most kMaxWaitingTasks
        // plus one, with the oldest task dropped first.
        if (m_tasks.size() > kMaxWaitingTasks)
            m_tasks.pop_front();
        m_tasks.push_back(std::move(task));
    }
    m_taskWake.notify_one();
}

bool CDeviceDetail::PopResult(stDevDetailInfo &result)
{
    // Once stopped, results still held are no longer handed out.
    if (!m_running)
        return false;
    std::lock_guard<std::mutex> lock(m_resultMutex);
    if (m_results.empty())
        return false;
    result = m_results.front();
    m_results.pop_front();
    return true;
}

size_t CDeviceDetail::WaitingTasks() const
{
    std::lock_guard<std::mutex> lock(m_taskMutex);
    return m_tasks.size();
}

size_t CDeviceDetail::HeldResults() const
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    return m_results.size();
}

void CDeviceDetail::SetResultHook(std::function<void()> hook)
{
    m_resultHook = std::move(hook);
}

void CDeviceDetail::pushResult(const stDevDetailInfo &result)
{
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        if (m_results.size() > kMaxHeldResults)
            m_results.pop_front();
        m_results.push_back(result);
    }
    // The hook runs after the result lock is released, so it may call PopResult without
    // deadlocking on the non-recursive mutex.
    if (m_resultHook)
        m_resultHook();
}

void CDeviceDetail::run()
{
    while (m_running) {
        std::unique_lock<std::mutex> lock(m_taskMutex);
        if (m_tasks.empty()) {
            // Woken by a task or by the stop: an idle worker costs nothing.
            m_taskWake.wait(lock, [this] { return !m_running || !m_tasks.empty(); });
            // Loops back to recheck m_running, so a stop during the wait ends the loop.
            continue;
        }
        stDevDetailInfo task = m_tasks.front();
        m_tasks.pop_front();
        // The task is copied out and the lock released before the slow query, so AddTask is not
        // blocked meanwhile.
        lock.unlock();
        CTimePrint timer(114, "CDeviceDetail::OnExecTask", "ZLEM", 0);
        GetDevDetail(std::move(task));
    }
}

bool CDeviceDetail::GetDevDetail(stDevDetailInfo task)
{
    // Only the two device classes are queried; other tasks, and all tasks once the wrapper is
    // cleared, end without a result.
    if (!m_wrapper || (task.iDeviceClass != VEL_DEV && task.iDeviceClass != GB_CODE_DEV))
        return false;
    if (!FetchDetail(m_wrapper, task))
        return false;
    task.iRetryCount = 0;
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "device details of %s channel %d, level %d",
                 task.strDevSerial.toLocal8Bit().constData(), task.iChannelNo, task.iVideoLevel);
    pushResult(task);
    return true;
}

bool CDeviceDetail::FetchDetail(CTesmarWapper *wrapper, stDevDetailInfo &record)
{
    // The parsed answer is written into record, so the requested level is saved first to tell
    // whether the device took it.
    const int requestedLevel = record.iVideoLevel;
    const std::string serial = record.strDevSerial.toLocal8Bit().toStdString();
    const int channelNo = record.iChannelNo;
    for (;;) {
        std::string json;
        if (wrapper->Tesmar_Data_GetDevDetailInfo_SDK(serial, channelNo, record.bFlash ? 1 : 0, json) != 0) {
            TRESSIC_LOGF(TRESSIC_ERROR, kModule,
                         "Tesmar_Data_GetDevDetailInfo_SDK failed!; m_strDeviceSerial = %s, m_iChannelNo = %d",
                         serial.c_str(), channelNo);
            return false;
        }
        if (!CParamParse::ParseDeviceCapability(QString::fromLocal8Bit(json.c_str()), &record)) {
            TRESSIC_LOGF(TRESSIC_ERROR, kModule,
                         "Tesmar_Data_GetDevDetailInfo_SDK Explain failed!; m_strDeviceSerial = %s, m_iChannelNo = %d",
                         serial.c_str(), channelNo);
            return false;
        }
        if (record.iVideoLevel == requestedLevel)
            break;
        // The count continues from the task's own iRetryCount; starting at 0, the query runs at
        // most kMaxRetries plus one times (4 for a limit of 3), with a kRetryWaitMs pause between
        // tries.
        if (record.iRetryCount >= kMaxRetries) {
            TRESSIC_LOGF(TRESSIC_ERROR, kModule,
                         "Tesmar_Data_GetDevDetailInfo_SDK check SetLevel failed! stDevDetail.iVideoLevel = %d,"
                         "m_strDeviceSerial = %s, m_iChannelNo = %d,nCount=%d",
                         record.iVideoLevel, serial.c_str(), channelNo, record.iRetryCount);
            return false;
        }
        engine::Wait(kRetryWaitMs);
        TRESSIC_LOGF(TRESSIC_INFO, kModule,
                     "Tesmar_Data_GetDevDetailInfo_SDK ::Sleep(50); stDevDetail.iVideoLevel = %d,"
                     "m_strDeviceSerial = %s, m_iChannelNo = %d,nCount=%d",
                     record.iVideoLevel, serial.c_str(), channelNo, record.iRetryCount);
        ++record.iRetryCount;
    }
    return true;
}
