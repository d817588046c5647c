#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/pictures/CPicLabel.h"

#include <QList>
#include <QPoint>
#include <QPolygon>

namespace Pellix {

// A picture label to draw on: left-button strokes are drawn in red over the
// picture, which fills the whole label. Strokes accumulate for its lifetime.
class PELLIX_EXPORT CEditablePicLabel : public CPicLabel {
    Q_OBJECT
public:
    explicit CEditablePicLabel(QWidget* parent = nullptr);
    ~CEditablePicLabel() override;

    QList<QPolygon> GetStrokes() const { return m_listStrokes; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The event point moved to the tip of a pen-shaped cursor picture.
    QPoint StrokePoint(const QPoint& pos) const;

    bool m_bDrawing = false;
    QPoint m_ptPrevious;
    QPoint m_ptLast;
    QPolygon m_polyCurrent;
    QList<QPolygon> m_listStrokes;
};

}  // namespace Pellix
