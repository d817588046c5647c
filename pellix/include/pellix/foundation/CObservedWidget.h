#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CWidget.h"

#include <QColor>
#include <QLineF>

namespace Pellix {

// Editor of the area a camera observes: a sector around the camera icon.
// Dragging turns and stretches it, the wheel opens or closes it.
class PELLIX_EXPORT CObservedWidget : public CWidget {
    Q_OBJECT
public:
    explicit CObservedWidget(QWidget* parent = nullptr);
    ~CObservedWidget() override;

    void SetCenterIcon(bool show);
    void SetColor(QColor color);
    void SetShowFrame(bool show);

    int Direction() const { return m_iDirection; }
    int Angle() const { return m_iAngle; }
    // In the external unit (pixels / 6.8).
    double Radius() const { return m_dRadius / kPixelsPerUnit; }

    static constexpr double kPixelsPerUnit = 6.8;
    static constexpr double kMaxPixelRadius = 68;

public Q_SLOTS:
    void OnDrawObservedArea(int iDirection, int iAngle, double dRadius);

Q_SIGNALS:
    void SignalParamChange(int iDirection, int iAngle, double dRadius);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_iDirection = 0;
    int m_iAngle = 0;
    double m_dRadius = 0;
    QColor m_color = Qt::red;
    bool m_bDragging = false;
    int m_iDirectionOffset = 0;
    QLineF m_lastLine;
    QPointF m_ptCenter{85, 85};
    QLineF m_referenceLine{QPointF(85, 85), QPointF(170, 85)};
    bool m_bShowCenterIcon = true;
    bool m_bShowFrame = true;
};

}  // namespace Pellix
