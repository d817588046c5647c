// View of one day bar: exactly the day's size, no scrolling, and cursor
// feedback over empty space while editable. GUI thread only.
#pragma once

#include <QCursor>
#include <QGraphicsView>
#include <QPixmap>

namespace Pellix {

class CGraphicsView : public QGraphicsView {
    Q_OBJECT
    Q_PROPERTY(QPixmap m_pmBackground READ GetBackground WRITE SetBackground)
public:
    CGraphicsView(QGraphicsScene* scene, QWidget* parent);

    void SetReadOnly(bool bReadOnly) { m_bReadOnly = bReadOnly; }
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetCursorShape(const QCursor& cursor) { m_cursor = cursor; }
    QPixmap GetBackground() const { return m_pmBackground; }
    void SetBackground(const QPixmap& pixmap);

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_bReadOnly = true;
    QPixmap m_pmBackground;
    QCursor m_cursor;
};

}  // namespace Pellix
