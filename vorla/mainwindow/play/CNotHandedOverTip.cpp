#include "CNotHandedOverTip.h"

#include "win32/Clock.h"

#include <QStringList>

#include <numeric>
#include <utility>

namespace {
const char kNoProgram[] = "下载器未启动";
const char kNoAnswer[] = "下载器未响应";
} // namespace

CNotHandedOverTip::CNotHandedOverTip(Show show) : m_show(std::move(show)) {}

int CNotHandedOverTip::Count() const
{
    if (win32::GetTickCount64() >= m_upUntil)
        return 0;
    return std::accumulate(m_counts.begin(), m_counts.end(), 0);
}

void CNotHandedOverTip::Add(Why why)
{
    // A tip whose time is over is gone from the screen: start a new one.
    if (Count() == 0)
        m_counts.fill(0);
    ++m_counts[static_cast<size_t>(why)];
    const int ms = Milliseconds();
    m_upUntil = win32::GetTickCount64() + static_cast<uint64_t>(ms);
    if (m_show)
        m_show(Text(), ms);
}

int CNotHandedOverTip::Milliseconds() const
{
    return Text() == QString::fromUtf8(kNoProgram) ? kSingleTipMs : kTipMs;
}

QString CNotHandedOverTip::Text() const
{
    const int noProgram = CountOf(Why::NoProgram);
    const int unconfirmed = CountOf(Why::Unconfirmed);
    const int notSent = noProgram + CountOf(Why::NoAnswer) + CountOf(Why::Ended);
    const int replaced = CountOf(Why::Replaced);
    if (noProgram == 1 && notSent + unconfirmed + replaced == 1)
        return QString::fromUtf8(kNoProgram);
    QStringList lines;
    // Why first: a program that is there but did not answer outweighs one
    // that was missing for an earlier range.
    if (CountOf(Why::NoAnswer) + unconfirmed > 0)
        lines << QString::fromUtf8(kNoAnswer);
    else if (noProgram > 0)
        lines << QString::fromUtf8(kNoProgram);
    if (unconfirmed > 0)
        lines << QStringLiteral("%1段录像未确认交给下载器").arg(unconfirmed);
    if (notSent > 0)
        lines << QStringLiteral("%1段录像未交给下载器").arg(notSent);
    if (replaced > 0)
        lines << QStringLiteral("%1段录像已由新选的时段取代").arg(replaced);
    return lines.join(QLatin1Char('\n'));
}
