/*
 * A QLabel with freehand drawing on top. A press starts a stroke in m_curPolygon and moves extend
 * it. Finished strokes build up in m_listPolygon, and paintEvent draws them over the label.
 */
#pragma once

#include "pellix/PellixExport.h"

#include <QLabel>
#include <QList>
#include <QPolygon>

namespace Pellix {

// Label the user can draw red freehand strokes on (snapshot annotations).
class PELLIX_EXPORT CPaintableLabel : public QLabel {
    Q_OBJECT
public:
    explicit CPaintableLabel(QWidget* parent = nullptr);
    ~CPaintableLabel() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private Q_SLOTS:
    void OnPreviewChanged();

private:
    // Set only while a stroke is being drawn, so moves outside a press add no points.
    bool m_bDrawing = false;
    QPoint m_ptCurrent;
    QPolygon m_curPolygon;
    QList<QPolygon> m_listPolygon;
};

}  // namespace Pellix
