#include "download/ui/CRemainingTime.h"

void CRemainingTime::AddSample(const std::string &index, int64_t nowMs, uint64_t doneBytes)
{
    std::deque<Sample> &samples = m_samples[index];
    // A restart from the beginning or a clock that went back: a new series.
    if (!samples.empty() && (doneBytes < samples.back().bytes || nowMs < samples.back().ms))
        samples.clear();
    samples.push_back({nowMs, doneBytes});
    // Keep one sample at or before the window's start so the window is full.
    while (samples.size() > 2 && nowMs - samples[1].ms >= kWindowMs)
        samples.pop_front();
}

double CRemainingTime::Rate(const std::string &index) const
{
    auto it = m_samples.find(index);
    if (it == m_samples.end() || it->second.size() < 2)
        return 0.0;
    const Sample &first = it->second.front();
    const Sample &last = it->second.back();
    if (last.ms <= first.ms)
        return 0.0;
    return double(last.bytes - first.bytes) * 1000.0 / double(last.ms - first.ms);
}

void CRemainingTime::Forget(const std::string &index)
{
    m_samples.erase(index);
}
