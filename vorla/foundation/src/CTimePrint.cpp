/*
 * Measures how many milliseconds a piece of work took, using the 64-bit tick count, and logs the
 * label when the time passes a threshold. The constructor that takes a line and a function starts
 * and arms the timer, so destroying it at scope end reports the time spent. Begin or BeginAt
 * re-label and re-arm the timer from a given tick. PrintCountTimes reports at most once and then
 * disarms, which also silences the destructor.
 */
#include "CTimePrint.h"

#include "Utils.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <climits>

uint64_t CTimePrint::Now()
{
    return win32::GetTickCount64();
}

CTimePrint::CTimePrint() : m_start(Now()), m_label("Test"), m_tag("ZELM") {}

CTimePrint::CTimePrint(int lineNo, const char *function, std::string tag, int thresholdMs)
    : m_start(Now()), m_label(function ? function : ""), m_tag(std::move(tag)), m_threshold(thresholdMs),
      m_line(lineNo), m_armed(true)
{}

CTimePrint::~CTimePrint()
{
    if (!m_armed)
        return;
    uint64_t now = Now();
    // A tick count that did not advance, or went back, counts as 0 ms.
    uint64_t spent = now > m_start ? now - m_start : 0;
    if (spent > static_cast<uint64_t>(INT_MAX))
        spent = INT_MAX;
    // This test is strict while PrintCountTimes uses >=, so a time exactly equal to the threshold
    // is reported there but not here.
    if (static_cast<int64_t>(spent) > m_threshold)
        report(spent > INT_MAX ? INT_MAX : static_cast<int>(spent), true);
}

void CTimePrint::Begin(const std::string &function, const std::string &serial, int channelNo)
{
    BeginAt(function, serial, channelNo, Now());
}

void CTimePrint::BeginAt(const std::string &function, const std::string &serial, int channelNo, uint64_t startTick)
{
    m_label = function + " Serial=" + serial + " chanNo=" + std::to_string(channelNo);
    m_start = startTick;
    m_elapsed = 0;
    m_armed = true;
}

void CTimePrint::PrintCountTimes()
{
    if (!m_armed)
        return;
    uint64_t now = Now();
    uint64_t spent = now > m_start ? now - m_start : 0;
    m_elapsed = spent > INT_MAX ? INT_MAX : static_cast<int>(spent);
    if (m_elapsed >= m_threshold) {
        report(m_elapsed, false);
        // Disarming stops the destructor and later PrintCountTimes calls from logging again until
        // Begin or BeginAt re-arms.
        m_armed = false;
    }
}

void CTimePrint::ClearSpendTime()
{
    m_elapsed = 0;
}

bool CTimePrint::GetSpendTime(int &out) const
{
    out = m_elapsed;
    // Always succeeds. The value is the last one set by PrintCountTimes, or 0 after Begin or
    // ClearSpendTime.
    return true;
}

void CTimePrint::report(int ms, bool fromDestructor) const
{
    std::string label = Fun_Utf8ToAnsi(m_label.c_str());
    // The developer's debug line goes through the log too, not raw to
    // standard error: a label holds outside values (a device serial), and
    // a host that reads standard error late must not hold this thread.
    TRESSIC_LOGF(TRESSIC_DEBUG, "OpCountTimes", "Exit function: %s Spend Time: %d", label.c_str(), ms);
    if (fromDestructor)
        TRESSIC_LOGF(TRESSIC_INFO, "OpCountTimes", "Exit function:%s, lineNo = %d, str_logger_=%s, Spend Time: %d",
                     label.c_str(), m_line, m_tag.c_str(), ms);
    else
        TRESSIC_LOGF(TRESSIC_INFO, "OpCountTimes", "Exit function:%s, lineNo = %d, Spend Time: %d", label.c_str(),
                     m_line, ms);
}
