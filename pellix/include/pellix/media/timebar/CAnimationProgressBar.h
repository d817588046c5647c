#pragma once

#include "pellix/PellixExport.h"

#include <QDateTime>
#include <QPixmap>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <ctime>
#include <functional>

namespace Pellix {

class CAbstractDelegate;

// Playback time bar: a scale of twelve ticks centred on the current time (UTC
// ms), labelled in local time, with six zoom levels, dragging with inertia,
// animated slides and an animated zoom. Delegates paint what the host shows
// on it. GUI thread only.
//
// Press, move and velocity times come from a monotonic millisecond clock that
// tests may replace; the three timers' steps can be fired directly.
class PELLIX_EXPORT CAnimationProgressBar : public QWidget {
    Q_OBJECT
public:
    enum TotalValue { Level24Hours = 0, Level12Hours, Level6Hours, Level2Hours, Level1Hour, Level12Minutes };
    enum AnimationType { AnimationByDuration = 0 };

    // One tick of the scale as painted: x in the widget, its UTC seconds, its
    // label (empty when it has none) and the opacities of tick and label.
    struct Tick {
        float x = 0;
        unsigned int utcSeconds = 0;
        QString label;
        qreal tickOpacity = 1;
        qreal labelOpacity = 1;
    };

    using Clock = std::function<qint64()>;

    explicit CAnimationProgressBar(QWidget* parent = nullptr);
    ~CAnimationProgressBar() override;

    void SetCurrentLevel(TotalValue level);
    TotalValue GetCurrentLevel() const { return static_cast<TotalValue>(m_iLevel); }
    void ScaleByStep(int step);
    bool isScaling() const { return m_bZooming; }

    void SetCurrentDateTime(const QDateTime& time, bool animate = false, int duration = 1000,
                            AnimationType type = AnimationByDuration);
    QDateTime GetCurrentDateTime() const;
    qint64 GetCurrentUTCTime() const { return m_llCurrentMs / 1000; }
    QDateTime GetBarLeftDateTime() const;
    QDateTime GetBarRightDateTime() const;
    void GetTimeRange(QDateTime& begin, QDateTime& end);

    void MoveByOffsetX(float dx);
    unsigned int UTCSecondsAtXPos(float x);
    float XPosAtUTCSeconds(unsigned int seconds);
    float VisualXPosAtUTCSeconds(unsigned int seconds);
    float UnitScaleLength() const { return m_fTickSpacing; }
    float UnitTimeLength() const { return m_fTickTime; }

    void SetSimplifyMode(bool on);
    bool IsSimplifyMode() const { return m_bSimplify; }
    void SetMiddleLineVisible(bool visible);
    void Redraw();
    void StopAllAnimation();

    // Takes the delegate over (parent and bar); an index outside 0..count
    // appends, and a delegate already held moves to the index.
    void InsertDelegate(CAbstractDelegate* delegate, int index);
    void RemoveDelegate(CAbstractDelegate* delegate);
    void RemoveAllDelegate();
    QVector<CAbstractDelegate*> Delegate() const { return m_delegates; }

    // The ticks the scale paints now.
    QVector<Tick> ScaleTicks() const;
    // Seconds local time is ahead of UTC at the current time.
    int UtcOffset() const { return m_iUtcOffset; }
    bool IsSliding() const { return m_bSliding; }
    bool IsCoasting() const { return m_bCoasting; }
    bool IsPressed() const { return m_bPressed; }

    // Test seams: the clock of press, move and velocity times, and one step
    // of each timer as its time-out would run it.
    void SetClock(Clock clock);
    void FireAnimationStep();
    void FireInertiaStep();
    void FireSampleStep();
    // Empty when the bar's state is consistent, else what is wrong.
    QString CheckInvariants() const;

Q_SIGNALS:
    void SignalClickedAtTime(qint64 utc_time);
    void SignalDragAtTime(unsigned int utc_time);
    void SignalStopAtTime(const QDateTime& date_time);
    void SignalMovingAtAtTime(unsigned int utc_time);
    void SignalLevelChanged(Pellix::CAnimationProgressBar::TotalValue level);
    void SignalEnter();
    void SignalLeave();
    void SignalScalingStarted();
    void SignalScalingEnded();
    void SignalScaling();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void OnScaleAnimationTimeOut();

private:
    void SetTimeRange(const QDateTime& begin, const QDateTime& end);
    bool IsDatetimeValid(const QDateTime& time) const;
    bool IsDatetimeValid(const qint64& seconds) const;
    QDateTime GetAvailableDateTime(const QDateTime& time) const;
    void SetCurrentMs(qint64 ms);
    void UpdateTimeSpecOffset();
    void CalculateUnit();
    static QString UTCSecondsToString(unsigned int seconds);
    int LocalSecondsOfDay(unsigned int seconds) const;
    void DrawBackground(QPainter& painter);
    void DrawScale(QPainter& painter);
    void DrawMiddleLine(QPainter& painter);
    void AppendNormalTicks(QVector<Tick>& ticks, unsigned int current) const;
    void AppendScalingTicks(QVector<Tick>& ticks, unsigned int current) const;
    float TickX(qint64 seconds, unsigned int current) const;
    static int LocalOffsetAt(qint64 seconds);
    static QVector<qint64> LocalMarks(qint64 from, qint64 to, int step);
    void StartSliding(const QDateTime& target, int duration, AnimationType type);
    void StopSliding();
    void OnSlideTimeOut();
    void StartMovingX();
    void StopMovingX();
    void OnInertiaTimeOut();
    void OnSampleTimeOut();
    void EndInertiaRun();
    void StartScaling(int from, int to);
    void StopScaling();
    bool AtRangeBound() const;
    qint64 Now() const;

    bool m_bMiddleLineVisible = true;
    bool m_bSimplify = false;
    bool m_bDirty = true;
    bool m_bZooming = false;
    bool m_bCoasting = false;
    bool m_bSliding = false;
    bool m_bPressed = false;
    bool m_bPressStoppedCoasting = false;
    bool m_bMoved = false;
    int m_iDragSide = 2;
    int m_iStepInterval = 30;
    int m_iLevel = 0;
    int m_iZoomFrom = 0;
    int m_iZoomTo = 0;
    int m_iZoomDuration = 800;
    int m_iZoomElapsed = 0;
    int m_iSlideDuration = 0;
    int m_iSlideElapsed = 0;
    int m_iTickHeight = 0;
    int m_iUtcOffset = 0;
    int m_iSampleX = 0;
    int m_iGlobalX = 0;
    unsigned int m_uiSlideTarget = 0;
    float m_fBaseTickSpacing = 0;
    float m_fTickSpacing = 0;
    float m_fTickTime = 0;
    float m_fSubTickFactor = 0;
    float m_fLastX = 0;
    qint64 m_llCurrentMs = 0;
    qint64 m_llPressTime = 0;
    qint64 m_llLastMoveTime = 0;
    qint64 m_llRangeStart = 0;
    qint64 m_llRangeEnd = 0;
    double m_dVelocity = 0;
    QTimer m_animationTimer;
    QTimer m_inertiaTimer;
    QTimer m_sampleTimer;
    QVector<CAbstractDelegate*> m_delegates;
    QPixmap m_picture;
    Clock m_clock;
};

}  // namespace Pellix

Q_DECLARE_METATYPE(Pellix::CAnimationProgressBar::TotalValue)
