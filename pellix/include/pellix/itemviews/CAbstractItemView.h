/*
 * Declares a QTreeView subclass whose behaviour sits in protected event, paint and model-change
 * overrides, backed by private helpers for tree geometry such as the tree column and a row's level
 * and visual row. Touch scrolling keeps the scroll values at touch start, an elapsed timer and a
 * glide timer, while a basic timer handled in timerEvent defers work on the content-sized column.
 * Clicks reach listeners as SignalClicked, and one overload carries the CItemDataRole of the part
 * that was hit.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CItemDataRole.h"

#include <QBasicTimer>
#include <QColor>
#include <QElapsedTimer>
#include <QPair>
#include <QPersistentModelIndex>
#include <QTimer>
#include <QTreeView>
#include <QVariant>
#include <QVector>

// Forward declarations are enough because the touch and hover handlers take only pointers.
class QTouchEvent;
class QHoverEvent;

namespace Pellix {

// Base of the toolkit's tree and table views: toolkit scroll bars, check-box header
// and delegate, row grid lines, one column kept sized to its contents, optional
// expand arrows on childless items, hit reporting through the delegate, header
// double-click resizing and one-finger touch scrolling with inertia.
class PELLIX_EXPORT CAbstractItemView : public QTreeView {
    Q_OBJECT
    Q_PROPERTY(QColor m_colorGridLine READ GetGridLineColor WRITE SetGridLineColor)
public:
    explicit CAbstractItemView(QWidget* parent = nullptr);
    ~CAbstractItemView() override;

    void ShowGridLine(bool show);
    void SetGridLineColor(const QColor& color);
    QColor GetGridLineColor() const;
    // Hides QTreeView::setColumnWidth rather than overriding it, since the base is not virtual; a
    // call through a QTreeView pointer skips this version.
    void setColumnWidth(int column, int width);
    // Also hides the non-virtual base setIconSize, so callers must use this type to reach it.
    void setIconSize(const QSize& size);
    void SetAlwaysShowArrow(bool show, QPair<int, QVariant> roleAndValue);
    void SetEmitClickedOnArrowPressed(bool emitClicked);
    void SetColumnResizeToContents(int column);

Q_SIGNALS:
    void SignalHeaderCheckStateChanged(Qt::CheckState enumCheckState);
    void SignalEditingFinished(const QModelIndex& miIndex);
    void SignalComboBoxTextChanged(const QModelIndex& miIndex);
    void SignalClicked(const QModelIndex& miIndex, Pellix::CItemDataRole enumTypeRole);
    // Overloaded signal: connecting with a member-function pointer needs qOverload or a cast to
    // pick one overload.
    void SignalClicked(const QModelIndex& miIndex);
    void SignalDoubleClickToResize(int clicked_column, int content_width);

protected:
    // QBasicTimer ticks, such as those of m_timerResize, arrive here instead of through a signal.
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Touch and hover events on the viewport reach the view through this override.
    bool viewportEvent(QEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles) override;

protected Q_SLOTS:
    // Two-argument overload, kept as a virtual slot separate from the roles override above.
    virtual void dataChanged(const QModelIndex& miTopLeft, const QModelIndex& miBottomRight);
    void rowsInserted(const QModelIndex& miParent, int iStart, int iEnd) override;
    void rowsAboutToBeRemoved(const QModelIndex& miParent, int iStart, int iEnd) override;

private Q_SLOTS:
    void OnResizeColumnToContents();
    void OnSectionDoubleClicked(int column);
    void OnGlideStep();

private:
    void InertiaSliding(int dx, int dy, int msec);
    void StopGlide();
    void HandleTouch(QTouchEvent* event, bool end);
    void ReportMouseEvent(QMouseEvent* event);
    void ReportHoverEvent(QHoverEvent* event);
    bool expandOrCollapseItemAtPos(const QPoint& pos);
    bool IsIndexAlwaysShowArrow(const QModelIndex& index) const;
    int itemDecorationAt(const QPoint& pos) const;
    QRect itemDecorationRect(const QModelIndex& index) const;
    int TreeColumn() const;
    int RowLevel(const QModelIndex& index) const;
    int VisualRowOf(const QModelIndex& index) const;
    bool HasLaterVisibleSibling(const QModelIndex& index) const;

    bool m_bShowGridLine = true;
    QColor m_colorGridLine{214, 214, 214, 255};
    int m_iResizeColumn = -1;
    QBasicTimer m_timerResize;
    int m_iTouchStartVValue = 0;
    int m_iTouchStartHValue = 0;
    bool m_bTouching = false;
    bool m_bAlwaysShowArrow = false;
    bool m_bEmitClickedOnArrowPressed = false;
    int m_iRowHeight = 0;
    QElapsedTimer m_timeTouch;
    double m_dDeceleration = -0.004;
    QPair<int, QVariant> m_pairArrowRole{0, QVariant()};

    // Persistent, so it follows the row across inserts and removals and becomes invalid if the row
    // is removed.
    QPersistentModelIndex m_pressedIndex;
    QTimer m_timerGlide;
    QVector<int> m_vecGlide;
};

}  // namespace Pellix
