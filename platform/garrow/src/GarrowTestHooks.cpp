/*
 * Backs the test hooks. TipHistory::Record appends each recorded tip to one function-local static
 * list, which TipHistory returns by copy and ClearTipHistory empties, so it keeps tips that have
 * since ended. VisibleTips and ExpireVisibleTips instead walk CGarrowTip::LiveTips, and
 * VisibleTips reports only those tips now visible.
 */
#include "garrow/GarrowTestHooks.h"

#include "CGarrowTip.h"
#include "TipHistory.h"

namespace {
std::vector<garrow_test::ShownTip> &History()
{
    static std::vector<garrow_test::ShownTip> tips;
    return tips;
}
} // namespace

void TipHistory::Record(int kind, const QString &text, int milliseconds, const QRect &geometry,
                        const QStringList &lines)
{
    History().push_back({kind, text, milliseconds, geometry, lines});
}

namespace garrow_test {

std::vector<ShownTip> TipHistory()
{
    return History();
}

void ClearTipHistory()
{
    History().clear();
}

std::vector<ShownTip> VisibleTips()
{
    std::vector<ShownTip> tips;
    for (CGarrowTip *tip : CGarrowTip::LiveTips()) {
        if (tip->isVisible())
            tips.push_back({tip->Kind(), tip->Text(), tip->Milliseconds(), tip->geometry(), tip->Lines()});
    }
    return tips;
}

void ExpireVisibleTips()
{
    for (CGarrowTip *tip : CGarrowTip::LiveTips())
        tip->Expire();
}

} // namespace garrow_test
