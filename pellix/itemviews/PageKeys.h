#pragma once

// Page keys and row heights shared by the paged views.
#include <QAbstractItemView>
#include <QHash>
#include <QPair>
#include <QPersistentModelIndex>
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

// Page keys are written with the model's signals held back, so that a view's
// own proxy does not filter again on every key. Other views and proxies of the
// same model must still learn of them: one change per parent, over the rows
// written, for the key's role.
inline void AnnounceWrittenKeys(QAbstractItemModel* model, const QModelIndexList& written, int role)
{
    QHash<QPersistentModelIndex, QPair<int, int>> spans;
    for (const QModelIndex& index : written) {
        auto it = spans.find(index.parent());
        if (it == spans.end()) {
            spans.insert(index.parent(), qMakePair(index.row(), index.row()));
        } else {
            it->first = std::min(it->first, index.row());
            it->second = std::max(it->second, index.row());
        }
    }
    for (auto it = spans.cbegin(); it != spans.cend(); ++it) {
        emit model->dataChanged(model->index(it->first, 0, it.key()), model->index(it->second, 0, it.key()), {role});
    }
}

// Pages never hold fewer than one row, so paging never divides by zero.
inline int AtLeastOneRow(int rows) { return std::max(1, rows); }

}  // namespace Pellix
