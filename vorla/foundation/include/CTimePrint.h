// Logs how long an operation took, as a scope object or as a member that is
// restarted at each step. Times come from the monotonic millisecond clock.
#pragma once

#include <cstdint>
#include <string>

class CTimePrint {
public:
    CTimePrint();
    CTimePrint(int lineNo, const char *function, std::string tag, int thresholdMs);
    ~CTimePrint();
    CTimePrint(const CTimePrint &) = delete;
    CTimePrint &operator=(const CTimePrint &) = delete;

    // Label "<function> Serial=<serial> chanNo=<channelNo>", start now, armed.
    void Begin(const std::string &function, const std::string &serial, int channelNo);
    // As Begin, measured from an earlier tick of win32::GetTickCount64.
    void BeginAt(const std::string &function, const std::string &serial, int channelNo, uint64_t startTick);
    // Keeps the time since the start; reports and disarms once it reaches the threshold.
    void PrintCountTimes();
    void ClearSpendTime();
    bool GetSpendTime(int &out) const;

    // The clock these objects read (milliseconds, monotonic).
    static uint64_t Now();

private:
    void report(int ms, bool fromDestructor) const;

    uint64_t m_start;
    int m_elapsed = 0;
    std::string m_label;
    std::string m_tag;
    int m_threshold = 0;
    int m_line = 0;
    bool m_armed = false;
};
