/*
 * A search line that drives the current index of the view given to SetView; it does nothing until
 * a view with a model is set. Each text change splits the text into space-separated keywords,
 * passes them to the model's header under HeaderFilterRole, and jumps to the first row whose
 * display text contains any keyword. A search request moves to the next such row after the current
 * one, wrapping to the first. Matching walks column 0 depth-first, and rows with valid data under
 * the role given to SetNotLocationKey are skipped.
 */
#include "pellix/foundation/CLocationViewWidget.h"

#include "pellix/itemviews/CItemDataRole.h"

#include <QAbstractItemView>

namespace Pellix {

namespace {

// Splits on single spaces and drops empty pieces, so "a  b " gives {"a", "b"}. An all-space text
// gives an empty list, and an empty list matches no row.
QStringList SplitKeywords(const QString& text) { return text.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

}  // namespace

CLocationViewWidget::CLocationViewWidget(QWidget* parent) : CSearchLine(parent)
{
    setToolTip(tr("Use space to separate the keywords."));
    connect(this, &CSearchLine::SignalFilterChanged, this, &CLocationViewWidget::OnFilterChanged);
    connect(this, &CSearchLine::SignalSearch, this, &CLocationViewWidget::OnSearchNext);
}

CLocationViewWidget::~CLocationViewWidget() = default;

void CLocationViewWidget::SetView(QAbstractItemView* view) { m_pView = view; }

void CLocationViewWidget::SetNotLocationKey(int role) { m_iNotLocationKey = role; }

QString CLocationViewWidget::GetCurrentFilterText() { return text(); }

void CLocationViewWidget::SetCurrentFilterText(const QString& value) { setText(value); }

void CLocationViewWidget::ClearFilterText() { setText(QString()); }

// Collects rows in depth-first pre-order, each parent before its children, comparing
// case-insensitively. With includeCurrent the view's current index is kept even if it does not
// match, so the search-next step can find its own place in the list.
QList<QModelIndex> CLocationViewWidget::MatchNext(const QModelIndex& parent, const QStringList& keywords,
                                                  bool includeCurrent)
{
    QList<QModelIndex> result;
    QAbstractItemModel* model = m_pView ? m_pView->model() : nullptr;
    if (!model) {
        return result;
    }
    const QModelIndex current = m_pView->currentIndex();
    const int rows = model->rowCount(parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex item = model->index(r, 0, parent);
        const QString display = model->data(item, Qt::DisplayRole).toString();
        bool match = false;
        for (const QString& keyword : keywords) {
            if (display.contains(keyword, Qt::CaseInsensitive)) {
                match = true;
                break;
            }
        }
        if (match || (includeCurrent && item == current)) {
            result << item;
        }
        // Children are searched whether or not their parent matched.
        if (model->hasChildren(item)) {
            result << MatchNext(item, keywords, includeCurrent);
        }
    }
    return result;
}

void CLocationViewWidget::OnFilterChanged(const QString& value)
{
    if (!m_pView || !m_pView->model()) {
        return;
    }
    QAbstractItemModel* model = m_pView->model();
    const QStringList keywords = SplitKeywords(value);
    // The keywords reach the model before matching and even when empty, so an empty filter also
    // clears what the model was given.
    model->setHeaderData(0, Qt::Horizontal, QVariant::fromValue(keywords), HeaderFilterRole);
    QList<QModelIndex> matches = MatchNext(QModelIndex(), keywords, false);
    if (m_iNotLocationKey != -1) {
        for (auto it = matches.begin(); it != matches.end();) {
            // erase returns the following iterator, so the loop only advances when nothing was
            // removed.
            it = it->data(m_iNotLocationKey).isValid() ? matches.erase(it) : it + 1;
        }
    }
    // Cleared first so that a search with no matches leaves no earlier match selected.
    m_pView->setCurrentIndex(QModelIndex());
    if (!matches.isEmpty()) {
        m_pView->setCurrentIndex(matches.first());
    }
}

void CLocationViewWidget::OnSearchNext()
{
    if (!m_pView || !m_pView->model()) {
        return;
    }
    const QStringList keywords = SplitKeywords(text());
    QList<QModelIndex> matches = MatchNext(QModelIndex(), keywords, true);
    const QModelIndex cur = m_pView->currentIndex();
    const auto excluded = [this](const QModelIndex& index) {
        return m_iNotLocationKey != -1 && index.data(m_iNotLocationKey).isValid();
    };
    for (auto it = matches.begin(); it != matches.end();) {
        // Excluded rows are dropped, but the current row stays even when excluded, because it
        // marks where "next" starts.
        it = (excluded(*it) && *it != cur) ? matches.erase(it) : it + 1;
    }
    bool passedCurrent = false;
    for (int i = 0; i < matches.size(); ++i) {
        const QModelIndex& match = matches.at(i);
        if (cur.isValid() && match == cur) {
            // The current row is last, so the search wraps; e.g. with matches [A, B, C] and C
            // current, A is chosen, and with B current, C is chosen.
            if (i == matches.size() - 1) {
                m_pView->setCurrentIndex(matches.first());
                m_pView->scrollTo(matches.first(), QAbstractItemView::EnsureVisible);
                return;
            }
            passedCurrent = true;
            continue;
        }
        // Entries before the current row are passed over; with no valid current index the first
        // entry is taken.
        if ((passedCurrent || !cur.isValid()) && !excluded(match)) {
            m_pView->setCurrentIndex(match);
            m_pView->scrollTo(match, QAbstractItemView::EnsureVisible);
            return;
        }
    }
}

}  // namespace Pellix
