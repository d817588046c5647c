#pragma once

#include "pellix/PellixExport.h"

#include <QElapsedTimer>
#include <QScrollArea>

namespace Pellix {

// Scroll area that follows one finger and, when the finger leaves fast
// enough, jumps on by the distance a uniformly decelerated motion covers.
class PELLIX_EXPORT CScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit CScrollArea(QWidget* parent = nullptr);
    ~CScrollArea() override;

    // Pixels per millisecond per millisecond; negative decelerates.
    void SetAcceleration(double acceleration);

Q_SIGNALS:
    void SignalEvent(const QEvent* e);
    void SignalDistance(int iDis, int iSpeed, int iTime);
    void SignalStart(int istart);

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void InertiaSliding(int dx, int dy, int elapsedMs);

protected Q_SLOTS:
    void setupViewport(QWidget* viewport) override;

private:
    static void SetupTouchViewport(QWidget* viewport);
    bool FollowSinglePoint(QEvent* e, int* dx, int* dy);

    QElapsedTimer m_touchClock;  // monotonic: the flick speed must not follow wall-clock jumps
    double m_dAcceleration = -0.004;
    int m_iHorStartValue = 0;
    int m_iVerStartValue = 0;
};

}  // namespace Pellix
