/*
 * Shows tabs as a narrow icon list that widens to reveal the text when the pointer rests on it.
 * Entering starts a one-shot timer whose timeout plays a geometry animation forward, and leaving
 * stops the timer and plays the animation back if it is running or has finished widening. The
 * widened width grows to fit the longest text added, and SetStableHeight refreshes the animation's
 * end values whenever height or width changes.
 */
#include "pellix/dialogs/tabs/CTabListView.h"

#include "pellix/dialogs/tabs/CTabItemDelegate.h"

#include <QFontMetrics>
#include <QPropertyAnimation>
#include <QStandardItemModel>
#include <QTimer>

namespace Pellix {

namespace {

constexpr qreal kTextPointSize = 9.75;
constexpr int kTextRoom = 118;

}  // namespace

CTabListView::CTabListView(QWidget* parent)
    : QListView(parent), m_pAnimation(new QPropertyAnimation(this, "geometry")), m_pModel(new QStandardItemModel(this)),
      m_pHoverTimer(new QTimer(this))
{
    resize(kNarrowWidth, kNarrowWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new CTabItemDelegate(this));
    setModel(m_pModel);
    m_pAnimation->setDuration(kAnimationMs);
    m_pHoverTimer->setSingleShot(true);
    m_pHoverTimer->setInterval(kHoverDelayMs);
    // Widening starts only after the pointer has stayed inside for kHoverDelayMs; leaveEvent
    // cancels it before then.
    connect(m_pHoverTimer, &QTimer::timeout, this, &CTabListView::StartWidening);
}

CTabListView::~CTabListView()
{
    // Stopped before deletion so no geometry update runs on a half-destroyed view.
    m_pAnimation->stop();
    delete m_pAnimation;
}

void CTabListView::SetStableHeight(int height)
{
    resize(kNarrowWidth, height);
    // Both end values are anchored at 0,0 and differ only in width, so the animation widens or
    // narrows in place.
    m_pAnimation->setStartValue(QRect(0, 0, kNarrowWidth, height));
    m_pAnimation->setEndValue(QRect(0, 0, m_iExpandedWidth, height));
}

void CTabListView::AddTab(const QString& normalIcon, const QString& selectedIcon, const QString& text)
{
    InsertTab(normalIcon, selectedIcon, text, m_pModel->rowCount());
}

void CTabListView::InsertTab(const QString& normalIcon, const QString& selectedIcon, const QString& text, int row)
{
    auto* item = new QStandardItem;
    item->setData(text, TextRole);
    item->setData(normalIcon, NormalIconRole);
    item->setData(selectedIcon, SelectedIconRole);
    // Out-of-range rows are clamped; for example, row -3 inserts at the top and row 99 with 4 rows
    // appends.
    m_pModel->insertRow(qBound(0, row, m_pModel->rowCount()), item);
    // The first tab added becomes current, so the view is never left with rows but no current row
    // from that first insert.
    if (m_pModel->rowCount() == 1) {
        setCurrentIndex(m_pModel->index(0, 0));
    }
    UpdateExpandedWidth(text);
}

void CTabListView::UpdateExpandedWidth(const QString& text)
{
    QFont font;
    font.setPointSizeF(kTextPointSize);
    // Measured at 9.75 points plus kTextRoom; for example, text 80 pixels wide needs 198. The
    // width only grows and is not reduced when tabs are removed.
    const int wanted = QFontMetrics(font).horizontalAdvance(text) + kTextRoom;
    if (wanted > m_iExpandedWidth) {
        m_iExpandedWidth = wanted;
        SetStableHeight(height());
    }
}

void CTabListView::SetCurrentTab(int row) { setCurrentIndex(m_pModel->index(row, 0)); }

void CTabListView::RemoveTab(const QString& text)
{
    auto hits = [this, &text] {
        return m_pModel->match(m_pModel->index(0, 0), TextRole, text, -1, Qt::MatchExactly | Qt::MatchRecursive);
    };
    // The search runs again after each removal because row numbers shift; every row whose text
    // matches exactly is removed.
    for (QModelIndexList found = hits(); !found.isEmpty(); found = hits()) {
        m_pModel->removeRow(found.first().row());
    }
}

void CTabListView::enterEvent(QEvent* event)
{
    QListView::enterEvent(event);
    m_pHoverTimer->start();
}

void CTabListView::StartWidening()
{
    m_pAnimation->setDirection(QAbstractAnimation::Forward);
    m_pAnimation->start();
}

void CTabListView::FireHoverTimerForTest()
{
    // Runs a pending widening at once, as if the delay had elapsed; does nothing when no widening
    // is pending.
    if (m_pHoverTimer->isActive()) {
        m_pHoverTimer->stop();
        StartWidening();
    }
}

void CTabListView::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    if (m_pHoverTimer->isActive()) {
        m_pHoverTimer->stop();
    }
    // Narrows back only while widening is running or after it has fully finished, so leaving
    // before the delay elapses just cancels the timer.
    if (m_pAnimation->state() == QAbstractAnimation::Running || width() == m_iExpandedWidth) {
        m_pAnimation->setDirection(QAbstractAnimation::Backward);
        m_pAnimation->start();
    }
}

}  // namespace Pellix
