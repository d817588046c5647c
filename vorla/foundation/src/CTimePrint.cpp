#include "CTimePrint.h"

#include "Utils.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <QDebug>
#include <climits>

uint64_t CTimePrint::Now()
{
    return win32::GetTickCount64();
}

CTimePrint::CTimePrint() : start_(Now()), label_("Test"), tag_("ZELM") {}

CTimePrint::CTimePrint(int lineNo, const char *function, std::string tag, int thresholdMs)
    : start_(Now()), label_(function ? function : ""), tag_(std::move(tag)), threshold_(thresholdMs), line_(lineNo),
      armed_(true)
{}

CTimePrint::~CTimePrint()
{
    if (!armed_)
        return;
    uint64_t now = Now();
    uint64_t spent = now > start_ ? now - start_ : 0;
    if (spent > static_cast<uint64_t>(INT_MAX))
        spent = INT_MAX;
    if (static_cast<int64_t>(spent) > threshold_)
        report(spent > INT_MAX ? INT_MAX : static_cast<int>(spent), true);
}

void CTimePrint::Begin(const std::string &function, const std::string &serial, int channelNo)
{
    BeginAt(function, serial, channelNo, Now());
}

void CTimePrint::BeginAt(const std::string &function, const std::string &serial, int channelNo, uint64_t startTick)
{
    label_ = function + " Serial=" + serial + " chanNo=" + std::to_string(channelNo);
    start_ = startTick;
    elapsed_ = 0;
    armed_ = true;
}

void CTimePrint::PrintCountTimes()
{
    if (!armed_)
        return;
    uint64_t now = Now();
    uint64_t spent = now > start_ ? now - start_ : 0;
    elapsed_ = spent > INT_MAX ? INT_MAX : static_cast<int>(spent);
    if (elapsed_ >= threshold_) {
        report(elapsed_, false);
        armed_ = false;
    }
}

void CTimePrint::ClearSpendTime()
{
    elapsed_ = 0;
}

bool CTimePrint::GetSpendTime(int &out) const
{
    out = elapsed_;
    return true;
}

void CTimePrint::report(int ms, bool fromDestructor) const
{
    qDebug() << "Exit function:" << label_.c_str() << "Spend Time:" << ms;
    std::string label = Fun_Utf8ToAnsi(label_.c_str());
    if (fromDestructor)
        TRESSIC_LOGF(TRESSIC_INFO, "OpCountTimes", "Exit function:%s, lineNo = %d, str_logger_=%s, Spend Time: %d",
                     label.c_str(), line_, tag_.c_str(), ms);
    else
        TRESSIC_LOGF(TRESSIC_INFO, "OpCountTimes", "Exit function:%s, lineNo = %d, Spend Time: %d", label.c_str(),
                     line_, ms);
}
