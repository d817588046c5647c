/*
 * Tracks the row under the mouse and the row last pressed. It passes both to the model given
 * through SetModel so the model's roles can colour those rows. Only the old and new rows' cells
 * are repainted, and that repaint goes through the view's own model(). Turning on mouse tracking
 * in the constructor lets move events arrive with no button held.
 */
#include "download/ui/CTaskTableView.h"

#include "download/ui/CTaskTableViewModel.h"

#include <QMouseEvent>

CTaskTableView::CTaskTableView(QWidget *parent) : QTableView(parent)
{
    setMouseTracking(true);
}

void CTaskTableView::SetModel(CTaskTableViewModel *model)
{
    m_pModel = model;
}

void CTaskTableView::SetDelegate(CTaskStatusTableViewDelegate *delegate)
{
    m_pDelegate = delegate;
}

void CTaskTableView::mousePressEvent(QMouseEvent *event)
{
    QAbstractItemView::mousePressEvent(event);
    const int row = rowAt(event->pos().y());
    if (row == -1 || !m_pModel)
        return;
    m_pModel->SetPressRow(row);
    // Repaint the row pressed before as well, so it drops its pressed look; on the first press
    // m_iPressRow may be -1, which UpdateRow ignores.
    UpdateRow(m_iPressRow);
    UpdateRow(row);
    m_iPressRow = row;
}

void CTaskTableView::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    const int row = rowAt(event->pos().y());
    // Moves inside the same row change nothing.
    if (row == m_iHoverRow || !m_pModel)
        return;
    m_pModel->SetHoverRow(row);
    UpdateRow(m_iHoverRow);
    UpdateRow(row);
    m_iHoverRow = row;
}

void CTaskTableView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_pModel)
        m_pModel->SetHoverRow(-1);
    // This runs even without a model, so a hover drawn earlier is still cleared from the screen.
    UpdateRow(m_iHoverRow);
    m_iHoverRow = -1;
}

void CTaskTableView::UpdateRow(int row)
{
    if (row < 0 || !model())
        return;
    // update() on an index repaints that cell's visual rectangle, so every column of the row is
    // redrawn.
    for (int column = model()->columnCount() - 1; column >= 0; --column)
        update(model()->index(row, column));
}
