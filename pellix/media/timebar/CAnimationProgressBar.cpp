/*
 * Implements a horizontal time bar widget that keeps a current instant at the widget's centre and
 * maps time to pixels through a tick spacing and a seconds-per-tick value picked by one of six
 * zoom levels. Three timer-driven motions change the view: an animated zoom between neighbouring
 * levels, a slide to a target time, and an inertial coast after a mouse flick. The one animation
 * timer is reconnected to whichever of zoom or slide is running, and starting one motion lands or
 * stops the others first. Every change of the current time goes through SetCurrentMs, so the local
 * UTC offset follows the shown instant. Drawing is cached in a pixmap that Redraw marks stale,
 * ticks sit on local-time boundaries across daylight-saving changes, and delegates draw over the
 * scale and may claim clicks.
 */
#include "pellix/media/timebar/CAnimationProgressBar.h"

#include "pellix/media/timebar/CAbstractDelegate.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace Pellix {

namespace {

constexpr int kLevelCount = 6;
// Seconds between two ticks, one entry per level, coarsest first.
constexpr float kSecondsPerTick[kLevelCount] = {7200, 3600, 1800, 600, 300, 60};
// Each span is kTicksAcross times the matching tick time, e.g. 12 × 7200 = 86400 s at level 0 and
// 12 × 60 = 720 s at level 5.
constexpr int kSpanSeconds[kLevelCount] = {86400, 43200, 21600, 7200, 3600, 720};
constexpr int kTicksAcross = 12;
constexpr int kSecondsPerDay = 86400;
// Period of the drag velocity sampler; OnSampleTimeOut divides the pixels moved in one period by
// it, giving pixels per millisecond.
constexpr int kSamplePeriodMs = 150;
// A release later than this after the last move is a rest, not a flick.
constexpr qint64 kFlickRestMs = 70;
// A release within this many ms of the press, or of the first move, may still coast on the average
// speed since then.
constexpr qint64 kQuickFlickMs = 200;
// Velocities are in pixels per millisecond: below kMinCoastVelocity a coast does not start or it
// ends, and above kFastCoastVelocity it decays by a thirtieth per step instead of by a fixed
// amount.
constexpr double kMinCoastVelocity = 0.012;
constexpr double kFastCoastVelocity = 0.36;
// Lowest slide speed in pixels per ms; a slower slide is shortened instead of crawling.
constexpr double kMinSlideSpeed = 0.02;

// How many ticks of the next finer level fit in one tick of this level: 2, 2, 3, 2, 5 for levels 0
// to 4, and 0 for the finest level, which has nothing finer.
float SubTickFactor(int level)
{
    return level + 1 < kLevelCount ? kSecondsPerTick[level] / kSecondsPerTick[level + 1] : 0;
}

// Milliseconds since the first call, from a static QElapsedTimer started on that call; it is the
// default clock for flick timing.
qint64 MonotonicMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    // Keep 0 free: it means "no time taken yet" to the callers.
    return timer.elapsed() + 1;
}

}  // namespace

// The range fields are zeroed before SetTimeRange because that call compares the current time
// against them. SetTimeRange then installs the 1971 to 2105 range and moves to its start only when
// the present lies outside it.
CAnimationProgressBar::CAnimationProgressBar(QWidget* parent)
    : QWidget(parent), m_llCurrentMs(QDateTime::currentMSecsSinceEpoch()), m_clock(&MonotonicMs)
{
    UpdateTimeSpecOffset();
    m_animationTimer.setInterval(m_iStepInterval);
    m_llRangeStart = 0;
    m_llRangeEnd = 0;
    SetTimeRange(QDateTime(QDate(1971, 1, 1), QTime(0, 0), Qt::LocalTime),
                 QDateTime(QDate(2105, 1, 1), QTime(0, 0), Qt::LocalTime));
    m_sampleTimer.setInterval(kSamplePeriodMs);
    connect(&m_sampleTimer, &QTimer::timeout, this, &CAnimationProgressBar::OnSampleTimeOut);
    m_inertiaTimer.setInterval(m_iStepInterval);
    connect(&m_inertiaTimer, &QTimer::timeout, this, &CAnimationProgressBar::OnInertiaTimeOut);
}

CAnimationProgressBar::~CAnimationProgressBar() = default;

// --- levels and zoom -------------------------------------------------------

void CAnimationProgressBar::SetCurrentLevel(TotalValue level)
{
    // Out-of-range levels are ignored without a signal. A valid level stops any zoom, coast or
    // slide and emits SignalLevelChanged even when it equals the current one.
    if (level < 0 || level >= kLevelCount)
        return;
    StopAllAnimation();
    m_iLevel = level;
    CalculateUnit();
    emit SignalLevelChanged(level);
}

void CAnimationProgressBar::ScaleByStep(int step)
{
    // Any negative step becomes -1 and any other value, zero included, becomes +1; +1 moves to a
    // finer level.
    step = step < 0 ? -1 : 1;
    if (m_bZooming) {
        // Only a request opposite to the running zoom is honoured: a zoom from 0 to 1 gives from -
        // to = -1, so step -1 reverses it. Swapping the ends and mirroring the elapsed time keeps
        // the spacing where it stands, so the run goes back over the same distance. A request in
        // the running direction is dropped.
        if (m_iZoomFrom - m_iZoomTo == step) {
            std::swap(m_iZoomFrom, m_iZoomTo);
            m_iZoomElapsed = m_iZoomDuration - m_iZoomElapsed;
        }
        return;
    }
    const int next = m_iLevel + step;
    // No zoom past the coarsest or the finest level.
    if (next < 0 || next >= kLevelCount)
        return;
    // The animation timer serves one animation: a running slide lands first.
    StopSliding();
    StartScaling(m_iLevel, next);
}

void CAnimationProgressBar::StartScaling(int from, int to)
{
    m_iZoomFrom = from;
    m_iZoomTo = to;
    // During a zoom the level field holds the coarser of the two levels, whose tick time
    // CalculateUnit and the tick builders use; StopScaling later sets it to the target.
    m_iLevel = std::min(from, to);
    m_bZooming = true;
    m_iZoomElapsed = 0;
    // disconnect() drops every slot attached to the timer, so only the zoom handler runs on it
    // from here on.
    m_animationTimer.disconnect();
    connect(&m_animationTimer, &QTimer::timeout, this, &CAnimationProgressBar::OnScaleAnimationTimeOut);
    m_animationTimer.start();
    emit SignalScalingStarted();
}

void CAnimationProgressBar::OnScaleAnimationTimeOut()
{
    if (!m_bZooming)
        return;
    // Progress counts timer intervals, not wall time; the zoom ends on the first step that passes
    // the duration.
    m_iZoomElapsed += m_animationTimer.interval();
    if (m_iZoomElapsed > m_iZoomDuration)
        StopScaling();
    else
        CalculateUnit();
    // Emitted after StopScaling too, so the closing step reports ended, the level change and then
    // one more scaling signal.
    emit SignalScaling();
}

void CAnimationProgressBar::StopScaling()
{
    if (!m_bZooming)
        return;
    // The flag is cleared first so CalculateUnit takes the resting branch with the target level.
    m_bZooming = false;
    m_iLevel = m_iZoomTo;
    m_animationTimer.stop();
    m_animationTimer.disconnect();
    CalculateUnit();
    emit SignalScalingEnded();
    emit SignalLevelChanged(static_cast<TotalValue>(m_iLevel));
}

void CAnimationProgressBar::CalculateUnit()
{
    // Resting spacing is the width over twelve ticks, e.g. 100 px on a 1200 px bar.
    const float base = float(width()) / kTicksAcross;
    if (!m_bZooming) {
        m_fTickSpacing = base;
        m_fTickTime = kSecondsPerTick[m_iLevel];
    } else {
        m_fSubTickFactor = SubTickFactor(m_iLevel);
        m_fTickTime = kSecondsPerTick[m_iLevel];
        const float p = float(m_iZoomElapsed) / m_iZoomDuration;
        const float n = m_fSubTickFactor;
        // Zooming in, the coarse tick widens linearly from base to n × base, where its n fine
        // ticks each reach the base spacing; zooming out, it narrows from n × base to base. With
        // width 1200, zoom 0→1 (n = 2) at p = 0.5 gives 100 × (1 + 0.5) = 150 px per 7200 s tick.
        if (m_iZoomTo > m_iZoomFrom)
            m_fTickSpacing = base * (1 + p * (n - 1));
        else
            m_fTickSpacing = (width() * n / kTicksAcross) * ((n - p * (n - 1)) / n);
    }
    Redraw();
}

// --- time ------------------------------------------------------------------

QDateTime CAnimationProgressBar::GetCurrentDateTime() const
{
    // The current time at whole-second resolution, as local time.
    return QDateTime::fromSecsSinceEpoch(GetCurrentUTCTime(), Qt::LocalTime);
}

QDateTime CAnimationProgressBar::GetBarLeftDateTime() const
{
    // Half the level's span either side of the centre, e.g. 12 hours each way at level 0.
    return QDateTime::fromSecsSinceEpoch(GetCurrentUTCTime() - kSpanSeconds[m_iLevel] / 2, Qt::LocalTime);
}

QDateTime CAnimationProgressBar::GetBarRightDateTime() const
{
    return QDateTime::fromSecsSinceEpoch(GetCurrentUTCTime() + kSpanSeconds[m_iLevel] / 2, Qt::LocalTime);
}

void CAnimationProgressBar::GetTimeRange(QDateTime& begin, QDateTime& end)
{
    // The millisecond bounds are truncated to whole seconds.
    begin = QDateTime::fromSecsSinceEpoch(m_llRangeStart / 1000, Qt::LocalTime);
    end = QDateTime::fromSecsSinceEpoch(m_llRangeEnd / 1000, Qt::LocalTime);
}

void CAnimationProgressBar::SetTimeRange(const QDateTime& begin, const QDateTime& end)
{
    // Invalid bounds, and a begin that is not before the end, are ignored.
    if (!begin.isValid() || !end.isValid() || !(begin < end))
        return;
    m_llRangeStart = begin.toMSecsSinceEpoch();
    m_llRangeEnd = end.toMSecsSinceEpoch();
    // The current time moves only when the new range excludes it, by a one-second slide to the
    // range start; that move is refused while the bar is pressed or coasting.
    if (!IsDatetimeValid(GetCurrentUTCTime()))
        SetCurrentDateTime(begin, true, 1000, AnimationByDuration);
}

bool CAnimationProgressBar::IsDatetimeValid(const QDateTime& time) const
{
    const qint64 ms = time.toMSecsSinceEpoch();
    // Both bounds are inclusive.
    return ms >= m_llRangeStart && ms <= m_llRangeEnd;
}

bool CAnimationProgressBar::IsDatetimeValid(const qint64& seconds) const
{
    // Compares whole seconds against the bounds truncated to seconds.
    return seconds >= m_llRangeStart / 1000 && seconds <= m_llRangeEnd / 1000;
}

QDateTime CAnimationProgressBar::GetAvailableDateTime(const QDateTime& time) const
{
    // Clamps to the nearer bound at whole-second precision; times inside the range come back
    // unchanged.
    if (time.toMSecsSinceEpoch() < m_llRangeStart)
        return QDateTime::fromSecsSinceEpoch(m_llRangeStart / 1000, Qt::LocalTime);
    if (time.toMSecsSinceEpoch() > m_llRangeEnd)
        return QDateTime::fromSecsSinceEpoch(m_llRangeEnd / 1000, Qt::LocalTime);
    return time;
}

void CAnimationProgressBar::SetCurrentMs(qint64 ms)
{
    // Each change of the current time goes through here, so the UTC offset is recomputed for the
    // new instant.
    m_llCurrentMs = ms;
    UpdateTimeSpecOffset();
}

// The offset of the shown time, not of the present: across a daylight-saving
// change the ticks must still sit on the shown day's local boundaries.
void CAnimationProgressBar::UpdateTimeSpecOffset()
{
    m_iUtcOffset = QDateTime::fromMSecsSinceEpoch(m_llCurrentMs, Qt::LocalTime).offsetFromUtc();
}

void CAnimationProgressBar::SetCurrentDateTime(const QDateTime& time, bool animate, int duration, AnimationType type)
{
    // Requests while the user holds the bar or it coasts are dropped without a signal.
    if (m_bPressed || m_bCoasting)
        return;
    // A request for the shown second only clamps and emits nothing.
    if (time == GetCurrentDateTime()) {
        // Same second, but the milliseconds may lie past a bound of the range.
        SetCurrentMs(qBound(m_llRangeStart, m_llCurrentMs, m_llRangeEnd));
        return;
    }
    // Out-of-range times are clamped to the range.
    const QDateTime target = IsDatetimeValid(time) ? time : GetAvailableDateTime(time);
    // A running slide lands on its own target and emits its own stop signal before the new request
    // is handled.
    StopSliding();
    // Only animated moves cancel a zoom; an instant jump lets the zoom run on.
    if (animate)
        StopScaling();
    UpdateTimeSpecOffset();
    if (animate && target.toSecsSinceEpoch() != GetCurrentUTCTime()) {
        StartSliding(target, duration, type);
    } else {
        // A target in the current second has nothing to slide over.
        SetCurrentMs(target.toMSecsSinceEpoch());
        Redraw();
    }
    // Emitted at the start of a slide as well, and StopSliding's landing emits a second one.
    emit SignalStopAtTime(target);
}

// --- slide -----------------------------------------------------------------

void CAnimationProgressBar::StartSliding(const QDateTime& target, int duration, AnimationType)
{
    m_bSliding = true;
    m_uiSlideTarget = static_cast<unsigned int>(target.toSecsSinceEpoch());
    m_iSlideElapsed = 0;
    const qint64 diff = qint64(m_uiSlideTarget) - GetCurrentUTCTime();
    // % truncates towards zero, so rem keeps the sign of diff.
    qint64 rem = diff % kSecondsPerDay;
    // A distance of whole days jumps all days but the last at once and slides over one day: a
    // 3-day move jumps 2 days and slides 86400 s. Otherwise rem, the part below a day, sets the
    // slide speed, e.g. 3 days and 1 hour gives rem = 3600 s.
    if (rem == 0 && diff != 0) {
        const qint64 days = diff / kSecondsPerDay;
        const qint64 jump = days > 0 ? days - 1 : days + 1;
        SetCurrentMs(m_llCurrentMs + jump * kSecondsPerDay * 1000);
        rem = diff > 0 ? kSecondsPerDay : -kSecondsPerDay;
    }
    // rem in pixels at the current level: 3600 s at 100 px per 7200 s is 50 px, which over 1000 ms
    // is 0.05 px/ms and keeps the given duration.
    const float distance = rem * m_fTickSpacing / kSecondsPerTick[m_iLevel];
    // Every animation type slides by the duration.
    float speed = duration > 0 ? distance / duration : 0;
    // A slower slide runs at the minimum speed over a shorter time: 10 s at level 0 is about 0.14
    // px, which at 0.02 px/ms takes about 7 ms.
    if (std::fabs(speed) < kMinSlideSpeed) {
        speed = speed > 0 ? kMinSlideSpeed : -kMinSlideSpeed;
        m_iSlideDuration = int(distance / speed);
    } else {
        m_iSlideDuration = duration;
    }
    m_animationTimer.disconnect();
    connect(&m_animationTimer, &QTimer::timeout, this, &CAnimationProgressBar::OnSlideTimeOut);
    m_animationTimer.start();
}

void CAnimationProgressBar::OnSlideTimeOut()
{
    if (!m_bSliding)
        return;
    m_iSlideElapsed += m_iStepInterval;
    const int left = m_iSlideDuration - m_iSlideElapsed;
    // With less than one interval left, StopSliding puts the bar on the target second exactly.
    if (left < m_iStepInterval) {
        StopSliding();
        return;
    }
    // The target's position is recomputed each step from the whole remaining difference, and the
    // bar moves by the share one interval is of the remaining time: with 200 px to go and ten
    // intervals left it moves 20 px. The negated offset moves time towards a target right of
    // centre.
    const float xTarget = VisualXPosAtUTCSeconds(m_uiSlideTarget);
    MoveByOffsetX(-float(m_iStepInterval) * (xTarget - width() / 2) / left);
}

void CAnimationProgressBar::StopSliding()
{
    if (!m_bSliding)
        return;
    // The flag is cleared before the landing call, so that call's own StopSliding returns at once;
    // the landing emits SignalStopAtTime.
    m_bSliding = false;
    m_animationTimer.stop();
    m_animationTimer.disconnect();
    m_iSlideDuration = 0;
    m_iSlideElapsed = 0;
    SetCurrentDateTime(QDateTime::fromSecsSinceEpoch(m_uiSlideTarget, Qt::LocalTime), false, 1000, AnimationByDuration);
    m_uiSlideTarget = 0;
}

void CAnimationProgressBar::StopAllAnimation()
{
    StopScaling();
    StopMovingX();
    StopSliding();
}

// --- mapping -----------------------------------------------------------------

unsigned int CAnimationProgressBar::UTCSecondsAtXPos(float x)
{
    // Inverse of VisualXPosAtUTCSeconds at millisecond precision, truncated to seconds: on a 1200
    // px bar at level 0, x = 700 is 100 px right of centre, one tick, so 7200 s after the current
    // time.
    const double ms = m_llCurrentMs + double(x - width() / 2) * m_fTickTime / m_fTickSpacing * 1000;
    return static_cast<unsigned int>(qint64(ms) / 1000);
}

float CAnimationProgressBar::VisualXPosAtUTCSeconds(unsigned int seconds)
{
    // A 64-bit difference: the range spans more than 2^31 seconds.
    const qint64 diff = qint64(seconds) - GetCurrentUTCTime();
    // Uses the current whole second, so positions ignore the milliseconds of the current time.
    return float(diff) * m_fTickSpacing / m_fTickTime + width() / 2;
}

float CAnimationProgressBar::XPosAtUTCSeconds(unsigned int seconds)
{
    const qint64 diff = qint64(seconds) - GetCurrentUTCTime();
    // Returns -1 for times more than half a day away or off the widget, e.g. 43201 s ahead.
    if (diff > kSecondsPerDay / 2 || diff < -kSecondsPerDay / 2)
        return -1;
    const float x = VisualXPosAtUTCSeconds(seconds);
    return x < 0 || x > width() ? -1 : x;
}

bool CAnimationProgressBar::AtRangeBound() const
{
    // Inclusive: sitting exactly on a bound counts.
    return m_llCurrentMs <= m_llRangeStart || m_llCurrentMs >= m_llRangeEnd;
}

void CAnimationProgressBar::MoveByOffsetX(float dx)
{
    if (m_fTickSpacing <= 0)
        return;
    // Dragging right (positive dx) moves the time earlier: at level 3, 600 s per 100 px tick, a 50
    // px drag goes back 300 s.
    SetCurrentMs(m_llCurrentMs - qint64(m_fTickTime * dx * 1000 / m_fTickSpacing));
    // bound is the crossed range end, or 0 while the time is inside the range.
    const qint64 bound = m_llCurrentMs < m_llRangeStart ? m_llRangeStart
                         : m_llCurrentMs > m_llRangeEnd ? m_llRangeEnd
                                                        : 0;
    if (bound == 0) {
        Redraw();
    } else if (m_bPressed || m_bCoasting) {
        // Clamp here: the slide entry refuses while the user moves the bar.
        SetCurrentMs(bound);
        Redraw();
    } else {
        // Otherwise the bound is reached through SetCurrentDateTime, which lands any slide and
        // emits a stop signal.
        SetCurrentDateTime(QDateTime::fromMSecsSinceEpoch(bound, Qt::LocalTime), false, 1000, AnimationByDuration);
    }
}

// --- painting --------------------------------------------------------------

void CAnimationProgressBar::SetSimplifyMode(bool on)
{
    m_bSimplify = on;
    Redraw();
}

void CAnimationProgressBar::SetMiddleLineVisible(bool visible)
{
    if (m_bMiddleLineVisible == visible)
        return;
    m_bMiddleLineVisible = visible;
    Redraw();
}

void CAnimationProgressBar::Redraw()
{
    // Only marks the cached picture stale; paintEvent rebuilds it on the next paint.
    m_bDirty = true;
    update();
}

QString CAnimationProgressBar::UTCSecondsToString(unsigned int seconds)
{
    // Local wall-clock hours and minutes.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).time().toString(QStringLiteral("hh:mm"));
}

int CAnimationProgressBar::LocalSecondsOfDay(unsigned int seconds) const
{
    const qint64 local = qint64(seconds) + LocalOffsetAt(seconds);
    // Seconds since local midnight, kept in 0..86399 for negative values too by the double modulo.
    return int(((local % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay);
}

QVector<CAnimationProgressBar::Tick> CAnimationProgressBar::ScaleTicks() const
{
    QVector<Tick> ticks;
    const int u = int(m_fTickTime);
    // Nothing is built while the tick time or spacing is not positive, e.g. at zero width.
    if (u <= 0 || m_fTickSpacing <= 0)
        return ticks;
    const unsigned int s = static_cast<unsigned int>(GetCurrentUTCTime());
    if (m_bZooming)
        AppendScalingTicks(ticks, s);
    else
        AppendNormalTicks(ticks, s);
    return ticks;
}

float CAnimationProgressBar::TickX(qint64 seconds, unsigned int current) const
{
    return float(seconds - qint64(current)) * m_fTickSpacing / m_fTickTime + width() / 2;
}

void CAnimationProgressBar::AppendNormalTicks(QVector<Tick>& ticks, unsigned int s) const
{
    const int u = int(m_fTickTime);
    // In simplify mode only every third tick by local time of day is labelled: at level 0 every
    // 21600 s, i.e. 00:00, 06:00, 12:00 and 18:00.
    const int labelStep = 3 * u;
    // Seven ticks each side of the centre.
    for (const qint64 t : LocalMarks(qint64(s) - 7 * u + 1, qint64(s) + 7 * u, u)) {
        Tick tick;
        tick.x = TickX(t, s);
        tick.utcSeconds = unsigned(t);
        if (!m_bSimplify || LocalSecondsOfDay(tick.utcSeconds) % labelStep == 0)
            tick.label = UTCSecondsToString(tick.utcSeconds);
        ticks.append(tick);
    }
}

void CAnimationProgressBar::AppendScalingTicks(QVector<Tick>& ticks, unsigned int s) const
{
    // n fine ticks per coarse tick; fewer than two gives no ticks at all.
    const int n = int(m_fSubTickFactor);
    if (n < 2)
        return;
    const int u = int(m_fTickTime);
    const int subTime = int(m_fTickTime / n);
    const int finer = std::max(m_iZoomFrom, m_iZoomTo);
    // Label steps of three ticks: L for the finer level, F for the level the zoom leaves, T for
    // the level it goes to.
    const int L = 3 * int(kSecondsPerTick[finer]);
    const int F = 3 * int(kSecondsPerTick[m_iZoomFrom]);
    const int T = 3 * int(kSecondsPerTick[m_iZoomTo]);
    const qreal p = qreal(m_iZoomElapsed) / m_iZoomDuration;
    // How far the spacing has grown beyond base, as a share of the full growth: 0 at base and 1 at
    // n × base; with n = 2, base 100 and spacing 150 it is 0.5. Fine ticks fade in by it.
    const qreal subOpacity =
        qBound<qreal>(0, (m_fTickSpacing - m_fBaseTickSpacing) / ((n - 1) * m_fBaseTickSpacing), 1);
    // t0 is the current second rounded down to a coarse tick of local time; marks run six coarse
    // ticks each side of it in fine steps.
    const qint64 t0 = qint64(s) - LocalSecondsOfDay(s) % u;
    for (const qint64 t : LocalMarks(t0 - 6 * u + subTime, t0 + 6 * u - subTime, subTime)) {
        Tick tick;
        tick.x = TickX(t, s);
        // Right of t0, nothing past the right edge is visible, so building stops.
        if (t > t0 && tick.x > width())
            break;
        tick.utcSeconds = unsigned(t);
        const int pos = LocalSecondsOfDay(tick.utcSeconds);
        const bool coarse = pos % u == 0;
        tick.tickOpacity = coarse ? 1 : subOpacity;
        tick.labelOpacity = tick.tickOpacity;
        bool labelled = true;
        if (m_bSimplify) {
            labelled = pos % L == 0;
            // Coarse ticks labelled at only one of the two levels fade their labels: zooming level
            // 2→3 gives F = 5400 and T = 1800, so a coarse tick at local 00:30 fades its label in
            // with p.
            if (coarse && pos % T == 0 && pos % F != 0)
                tick.labelOpacity = p;
            else if (coarse && pos % F == 0 && pos % T != 0)
                tick.labelOpacity = 1 - p;
        }
        if (labelled)
            tick.label = UTCSecondsToString(tick.utcSeconds);
        ticks.append(tick);
    }
}

int CAnimationProgressBar::LocalOffsetAt(qint64 seconds)
{
    // Offset in seconds of local time from UTC at that instant.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).offsetFromUtc();
}

// Each stretch of one UTC offset gets the marks of its own local time: on a
// clock-change day the ticks on both sides keep to whole local hours.
QVector<qint64> CAnimationProgressBar::LocalMarks(qint64 from, qint64 to, int step)
{
    QVector<qint64> marks;
    for (qint64 start = from; start <= to;) {
        const int offset = LocalOffsetAt(start);
        qint64 end = to;
        if (LocalOffsetAt(to) != offset) {
            // Last second of this offset: the change lies in (lo, hi].
            qint64 lo = start;
            qint64 hi = to;
            // Keeps offset(lo) equal to the starting offset and offset(hi) different, halving
            // until they are neighbours; lo is then the last second of the stretch.
            while (hi - lo > 1) {
                const qint64 mid = lo + (hi - lo) / 2;
                (LocalOffsetAt(mid) == offset ? lo : hi) = mid;
            }
            end = lo;
        }
        const qint64 local = start + offset;
        // The first mark is the next instant whose local time is a multiple of step: with step
        // 7200 and local time ≡ 5000 mod 7200, it lies 2200 s after start.
        const qint64 past = ((local % step) + step) % step;
        for (qint64 t = start + (past ? step - past : 0); t <= end; t += step)
            marks.append(t);
        // The next stretch starts at the first second of the new offset.
        start = end + 1;
    }
    return marks;
}

void CAnimationProgressBar::DrawBackground(QPainter& painter) { painter.fillRect(m_picture.rect(), Qt::black); }

void CAnimationProgressBar::DrawScale(QPainter& painter)
{
    painter.save();
    QPen pen = painter.pen();
    pen.setColor(Qt::white);
    painter.setPen(pen);
    for (const Tick& tick : ScaleTicks()) {
        const int x = int(tick.x);
        painter.setOpacity(tick.tickOpacity);
        painter.drawLine(x, 0, x, m_iTickHeight);
        if (!tick.label.isEmpty()) {
            painter.setOpacity(tick.labelOpacity);
            // Labels sit in a 34 × 10 px box centred under the tick line.
            painter.drawText(QRectF(x - 17, m_iTickHeight, 34, 10), Qt::AlignCenter, tick.label);
        }
    }
    painter.restore();
}

void CAnimationProgressBar::DrawMiddleLine(QPainter& painter)
{
    painter.setPen(QPen(Qt::red, 2));
    painter.drawLine(width() / 2, 0, width() / 2, height());
}

void CAnimationProgressBar::paintEvent(QPaintEvent*)
{
    // A size change replaces the pixmap and forces a full redraw; a zero-size widget gives a null
    // pixmap and paints nothing.
    if (m_picture.size() != size())
        m_picture = QPixmap(size()), m_bDirty = true;
    if (m_picture.isNull())
        return;
    // Layers in order: background, scale, delegates in list order, and the middle line on top.
    if (m_bDirty) {
        m_bDirty = false;
        QPainter painter(&m_picture);
        painter.setFont(font());
        DrawBackground(painter);
        DrawScale(painter);
        for (CAbstractDelegate* delegate : qAsConst(m_delegates))
            delegate->Draw(painter);
        if (m_bMiddleLineVisible)
            DrawMiddleLine(painter);
    }
    QPainter(this).drawPixmap(0, 0, m_picture);
}

void CAnimationProgressBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_picture = QPixmap(size());
    // Base spacing at rest is the width over twelve; tick lines take the top quarter of the
    // height.
    m_fBaseTickSpacing = float(width()) / kTicksAcross;
    m_iTickHeight = height() / 4;
    CalculateUnit();
}

// --- delegates -------------------------------------------------------------

void CAnimationProgressBar::InsertDelegate(CAbstractDelegate* delegate, int index)
{
    if (!delegate)
        return;
    // Re-inserting a held delegate moves it instead of holding it twice: inserting a at 5, b at
    // -1, then a at 1 gives [b, a].
    m_delegates.removeAll(delegate);
    delegate->SetAnimationProgressBar(this);
    // Negative or too large indices append.
    if (index < 0 || index > m_delegates.size())
        index = m_delegates.size();
    m_delegates.insert(index, delegate);
    Redraw();
}

void CAnimationProgressBar::RemoveDelegate(CAbstractDelegate* delegate)
{
    if (!delegate)
        return;
    m_delegates.removeAll(delegate);
    delete delegate;
}

void CAnimationProgressBar::RemoveAllDelegate()
{
    // The list is emptied before deleting, so it never holds a deleted pointer.
    const QVector<CAbstractDelegate*> delegates = m_delegates;
    m_delegates.clear();
    qDeleteAll(delegates);
}

// --- mouse -----------------------------------------------------------------

void CAnimationProgressBar::SetClock(Clock clock) { m_clock = clock ? std::move(clock) : Clock(&MonotonicMs); }

// Each flick timing reads this clock; SetClock may replace it, and a null replacement restores the
// monotonic default.
qint64 CAnimationProgressBar::Now() const { return m_clock(); }

void CAnimationProgressBar::mousePressEvent(QMouseEvent* event)
{
    // Presses during a zoom or slide are ignored.
    if (m_bZooming || m_bSliding)
        return;
    // A press that halts a coast is remembered so its release reports only a stop.
    if (m_bCoasting) {
        m_bPressStoppedCoasting = true;
        StopMovingX();
    }
    m_bPressed = true;
    m_fLastX = event->x();
    m_dVelocity = 0;
    m_iGlobalX = event->globalX();
    m_iSampleX = m_iGlobalX;
    m_llPressTime = Now();
    m_llLastMoveTime = 0;
    m_bMoved = false;
    // 2 is neither side, so the first move restarts velocity sampling.
    m_iDragSide = 2;
    setCursor(Qt::ArrowCursor);
}

void CAnimationProgressBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bPressed)
        return;
    const float dx = event->x() - m_fLastX;
    m_fLastX = event->x();
    m_iGlobalX = event->globalX();
    MoveByOffsetX(dx);
    m_llLastMoveTime = Now();
    m_bMoved = true;
    // Crossing x = 0 resets sampling, with this move taking the place of the press time and
    // position.
    const int side = event->x() > 0 ? 1 : 0;
    if (side != m_iDragSide) {
        m_iDragSide = side;
        m_dVelocity = 0;
        m_llPressTime = m_llLastMoveTime;
        m_iSampleX = m_iGlobalX;
        m_sampleTimer.start();
    } else if (!m_sampleTimer.isActive()) {
        m_sampleTimer.start();
    }
    emit SignalDragAtTime(static_cast<unsigned int>(GetCurrentUTCTime()));
}

void CAnimationProgressBar::OnSampleTimeOut()
{
    if (!m_bPressed)
        return;
    // Pixels per millisecond over one sample period: 30 px in 150 ms gives 0.2.
    m_dVelocity = m_iGlobalX != m_iSampleX ? (m_iGlobalX - m_iSampleX) / double(kSamplePeriodMs) : 0;
    m_iSampleX = m_iGlobalX;
}

void CAnimationProgressBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bPressed) {
        m_bPressed = false;
        m_sampleTimer.stop();
        // Three outcomes. After a drag, coast or report the stop and a click at the current
        // second. After a press that stopped a coast, report the stop only. After a plain press,
        // offer the point to the delegates in order and, if none takes it, report the time under
        // the press x when it lies in the range.
        if (m_bMoved) {
            StartMovingX();
            if (!m_bCoasting) {
                emit SignalStopAtTime(QDateTime::fromMSecsSinceEpoch(m_llCurrentMs, Qt::LocalTime));
                emit SignalClickedAtTime(GetCurrentUTCTime());
            }
        } else if (m_bPressStoppedCoasting) {
            emit SignalStopAtTime(QDateTime::fromMSecsSinceEpoch(m_llCurrentMs, Qt::LocalTime));
        } else {
            bool taken = false;
            for (CAbstractDelegate* delegate : Delegate()) {
                if (delegate->ClickedAt(event->pos())) {
                    taken = true;
                    break;
                }
            }
            if (!taken) {
                // m_fLastX still holds the press position, since no move updated it.
                const unsigned int t = UTCSecondsAtXPos(m_fLastX);
                if (IsDatetimeValid(qint64(t)))
                    emit SignalClickedAtTime(t);
            }
        }
        m_fLastX = 0;
        m_iDragSide = 2;
        m_iSampleX = 0;
        m_llPressTime = 0;
        m_llLastMoveTime = 0;
        m_bMoved = false;
        m_bPressStoppedCoasting = false;
    }
    // Also stops the sampler and restores the cursor when no press was active.
    m_sampleTimer.stop();
    setCursor(Qt::ArrowCursor);
}

void CAnimationProgressBar::StartMovingX()
{
    if (m_bCoasting)
        return;
    const qint64 now = Now();
    bool start = false;
    // Coast rules in order: more than 70 ms without a move means the pointer rested, so no coast;
    // a sampled speed of at least 0.012 px/ms coasts; otherwise a release within 200 ms of the
    // press uses the average since it, e.g. 120 px in 100 ms gives 1.2 px/ms.
    if (now - m_llLastMoveTime > kFlickRestMs) {
        m_dVelocity = 0;
    } else if (std::fabs(m_dVelocity) >= kMinCoastVelocity) {
        start = true;
    } else if (now - m_llPressTime <= kQuickFlickMs && now - m_llPressTime > 0) {
        // A zero interval gives no velocity at all.
        m_dVelocity = (m_iGlobalX - m_iSampleX) / double(now - m_llPressTime);
        start = std::fabs(m_dVelocity) > kMinCoastVelocity;
        if (!start)
            m_dVelocity = 0;
    } else {
        m_dVelocity = 0;
    }
    // No coast starts while the time sits on a range bound.
    if (start && !AtRangeBound()) {
        m_bCoasting = true;
        m_inertiaTimer.start();
    } else if (start) {
        m_dVelocity = 0;
    }
}

void CAnimationProgressBar::OnInertiaTimeOut()
{
    if (!m_bCoasting)
        return;
    // Each step moves int(10 × velocity) px, truncated: 0.36 px/ms gives 3 px, and speeds below
    // 0.1 move nothing while the run continues.
    MoveByOffsetX(float(int(m_dVelocity * 10)));
    emit SignalMovingAtAtTime(static_cast<unsigned int>(GetCurrentUTCTime()));
    if (AtRangeBound()) {
        EndInertiaRun();
        return;
    }
    // Fast coasts lose a thirtieth per step (0.6 → 0.58) and slower ones lose 0.012 (0.3 → 0.288),
    // so a coast slows geometrically, then linearly.
    if (m_dVelocity >= kMinCoastVelocity)
        m_dVelocity =
            m_dVelocity > kFastCoastVelocity ? m_dVelocity - m_dVelocity / 30 : m_dVelocity - kMinCoastVelocity;
    else if (m_dVelocity <= -kMinCoastVelocity)
        m_dVelocity =
            m_dVelocity < -kFastCoastVelocity ? m_dVelocity - m_dVelocity / 30 : m_dVelocity + kMinCoastVelocity;
    if (std::fabs(m_dVelocity) < kMinCoastVelocity)
        EndInertiaRun();
}

void CAnimationProgressBar::EndInertiaRun()
{
    // The coast is stopped before the signals, so their handlers see it ended.
    StopMovingX();
    emit SignalStopAtTime(QDateTime::fromMSecsSinceEpoch(m_llCurrentMs, Qt::LocalTime));
    emit SignalClickedAtTime(GetCurrentUTCTime());
}

void CAnimationProgressBar::StopMovingX()
{
    if (!m_bCoasting)
        return;
    m_bCoasting = false;
    m_inertiaTimer.stop();
    m_dVelocity = 0;
}

void CAnimationProgressBar::wheelEvent(QWheelEvent* event)
{
    if (m_bCoasting || m_bSliding)
        return;
    // One notch is an angle delta of 120, i.e. 15 degrees in eighth-degree units; only exactly one
    // notch zooms, so 240 or 60 do nothing. A positive notch zooms to a finer level.
    const int steps = (event->angleDelta().y() / 8) / 15;
    if (steps == 1 || steps == -1)
        ScaleByStep(steps);
}

void CAnimationProgressBar::enterEvent(QEvent* event)
{
    emit SignalEnter();
    QWidget::enterEvent(event);
}

void CAnimationProgressBar::leaveEvent(QEvent* event)
{
    emit SignalLeave();
    QWidget::leaveEvent(event);
}

// --- test seams ------------------------------------------------------------

void CAnimationProgressBar::FireAnimationStep()
{
    // Dispatches one tick to whichever animation owns the animation timer.
    if (m_bZooming)
        OnScaleAnimationTimeOut();
    else if (m_bSliding)
        OnSlideTimeOut();
}

void CAnimationProgressBar::FireInertiaStep() { OnInertiaTimeOut(); }

void CAnimationProgressBar::FireSampleStep() { OnSampleTimeOut(); }

// Returns the first broken rule as text, or an empty string when all hold.
QString CAnimationProgressBar::CheckInvariants() const
{
    if (m_llCurrentMs < m_llRangeStart || m_llCurrentMs > m_llRangeEnd)
        return QStringLiteral("current time outside the range");
    if (m_iLevel < 0 || m_iLevel >= kLevelCount)
        return QStringLiteral("level out of 0..5");
    if (m_bZooming && (m_iLevel != std::min(m_iZoomFrom, m_iZoomTo) || std::abs(m_iZoomFrom - m_iZoomTo) != 1))
        return QStringLiteral("zoom levels inconsistent");
    if (m_bZooming && m_bSliding)
        return QStringLiteral("zooming and sliding at once");
    // The animation timer runs exactly when a zoom or slide does.
    if (m_animationTimer.isActive() != (m_bZooming || m_bSliding))
        return QStringLiteral("animation timer out of step");
    if (m_inertiaTimer.isActive() != m_bCoasting)
        return QStringLiteral("inertia timer out of step");
    if (m_bPressed && m_bCoasting)
        return QStringLiteral("pressed while coasting");
    if (width() > 0 && m_fTickSpacing <= 0)
        return QStringLiteral("tick spacing not positive");
    // At rest twelve ticks fill the width, within 0.01 px.
    if (width() > 0 && !m_bZooming && std::fabs(m_fTickSpacing * kTicksAcross - width()) > 0.01f)
        return QStringLiteral("twelve ticks do not fill the width");
    for (int i = 0; i < m_delegates.size(); ++i) {
        const CAbstractDelegate* d = m_delegates[i];
        // indexOf finds the first copy, so a later duplicate fails here.
        if (m_delegates.indexOf(const_cast<CAbstractDelegate*>(d)) != i)
            return QStringLiteral("delegate held twice");
        if (d->AnimationProgressBar() != this || d->parent() != this)
            return QStringLiteral("delegate not owned by the bar");
    }
    return QString();
}

}  // namespace Pellix
