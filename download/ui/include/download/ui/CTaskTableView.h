// The download window's task table: tracks the row under the mouse and the
// last pressed row in its model and repaints only those rows' cells.
#pragma once

#include <QTableView>

class CTaskStatusTableViewDelegate;
class CTaskTableViewModel;

class CTaskTableView : public QTableView {
    Q_OBJECT
public:
    explicit CTaskTableView(QWidget *parent = nullptr);

    // The model whose hover and press rows the view sets (not owned); give
    // it before mouse events arrive.
    void SetModel(CTaskTableViewModel *model);
    // Recorded only (not owned); install it with setItemDelegate too.
    void SetDelegate(CTaskStatusTableViewDelegate *delegate);
    int HoverRow() const { return m_iHoverRow; }
    int PressRow() const { return m_iPressRow; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void UpdateRow(int row);

    int m_iHoverRow = -1;
    int m_iPressRow = -1;
    CTaskTableViewModel *m_pModel = nullptr;
    CTaskStatusTableViewDelegate *m_pDelegate = nullptr;
};
