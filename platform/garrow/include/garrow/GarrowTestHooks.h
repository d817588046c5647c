// Test-only access to the message tips of this process: what was shown and
// what is on screen, and a way to end shown tips without waiting.
// GUI thread only.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace garrow_test {

struct ShownTip {
    int kind = 0;
    QString text; // the texts as shown, joined by line breaks
    int milliseconds = 0;
    QRect geometry;    // global, when it was shown
    QStringList lines; // as drawn
};

// Every tip shown since the last ClearTipHistory, oldest first.
std::vector<ShownTip> TipHistory();
void ClearTipHistory();

// The tips on screen now (geometry as it is now).
std::vector<ShownTip> VisibleTips();

// Ends every shown tip as if its time had run out.
void ExpireVisibleTips();

} // namespace garrow_test
