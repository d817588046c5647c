#pragma once

// Page keys and row heights shared by the paged views.
#include <QAbstractItemView>
#include <QString>
#include <QStyle>

#include <algorithm>

namespace Pellix {

// "Page" and the page number, at least three digits: Page001, Page1234.
inline QString PageKey(unsigned int page) { return QStringLiteral("Page%1").arg(page, 3, 10, QLatin1Char('0')); }

// A row height hint that is not a height (no row shown yet) falls back to one
// line of the view's font and the item margins.
inline int UsableRowHeight(int hint, const QAbstractItemView* view)
{
    if (hint > 0) {
        return hint;
    }
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, view);
    return std::max(1, view->fontMetrics().height() + 2 * margin);
}

// Pages never hold fewer than one row, so paging never divides by zero.
inline int AtLeastOneRow(int rows) { return std::max(1, rows); }

}  // namespace Pellix
