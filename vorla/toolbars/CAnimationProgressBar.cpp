/*
 * A timeline bar whose centre time lives in m_llCurrentMs as epoch milliseconds, while a level
 * from 0 to 5 picks the seconds per tick and the visible span; TimeToX and XToTime map between
 * time and pixels around the widget's middle. Moves go through SetCurrentTime, which clamps to the
 * range and then either jumps or starts a timer-driven move whose steps call MoveByPixels. Zoom
 * goes through SetScaleLevel or a timed wheel zoom. Both animations share m_animTimer and
 * reconnect its timeout before each start. Data setters store their lists and mark the cached
 * drawing dirty, and CheckInvariants reports broken rules as text.
 */
#include "CAnimationProgressBar.h"

#include "CPickMgr.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

// Indexed by level from 0, the widest, to 5. Each span is 12 ticks: 86400 / 7200 and 720 / 60 both
// give 12.
constexpr float kTickSeconds[CAnimationProgressBar::kLevelCount] = {7200, 3600, 1800, 600, 300, 60};
constexpr int kSpanSeconds[CAnimationProgressBar::kLevelCount] = {86400, 43200, 21600, 7200, 3600, 720};
// Padded to three characters, so the label keeps the same width at every level.
constexpr const char *kLevelTexts[CAnimationProgressBar::kLevelCount] = {"24h", "12h", " 6h", " 2h", " 1h", "12m"};
constexpr int kSecondsPerDay = 86400;
// Usage event of a zoom button: this plus the new level.
constexpr int kZoomPickBase = 72;
// The zoom strip sits in the bar's bottom-right corner.
constexpr int kStripWidth = 96;
constexpr int kStripHeight = 24;
// An animated move never crawls slower than this, px per ms.
constexpr double kMinMoveSpeed = 0.02;

// The selectors match the object names set in BuildScaleStrip; renaming one there drops its style.
const char kStripStyle[] =
    "QWidget#ScaleBtnWidget{background-color:#000000;}"
    "QPushButton{border:none;background:transparent;}"
    "QPushButton#btn_ScaleSmaller{image:url(:/playtool/nor/image/playtool/nor/ic_quol-zoomout_nor.png);}"
    "QPushButton#btn_ScaleBigger{image:url(:/playtool/nor/image/playtool/nor/ic_quol-zoomin_nor.png);}"
    "QPushButton#btn_ScaleSmaller:hover{image:url(:/playtool/hover/image/playtool/hover/ic_quol-zoomout_hover.png);}"
    "QPushButton#btn_ScaleBigger:hover{image:url(:/playtool/hover/image/playtool/hover/ic_quol-zoomin_hover.png);}"
    "QLabel#label_ScaleText{color:#ffffff;font-size:12px;font-family:\"Microsoft YaHei UI\";"
    "background:transparent;}";

// Two orders are the same item when row key, trade number and time all match.
bool SameItem(const stPosOrderInfo &a, const stPosOrderInfo &b)
{
    return a.rowKey == b.rowKey && a.tradeNo == b.tradeNo && a.dateTime == b.dateTime;
}

bool SameItem(const stTimeEventInfo &a, const stTimeEventInfo &b)
{
    return a.name == b.name && a.time == b.time;
}

// The groups hold the list's items, each once, in list order.
template <typename Item> bool GroupsCover(const std::vector<stMarkGroup<Item>> &groups, const std::vector<Item> &items)
{
    // For example, groups {a,b} and {c} cover items a,b,c. Groups {a} and {c} fail at c against b,
    // and an empty group fails at once.
    size_t next = 0;
    for (const stMarkGroup<Item> &group : groups) {
        if (group.items.empty())
            return false;
        for (const Item &item : group.items)
            if (next >= items.size() || !SameItem(item, items[next++]))
                return false;
    }
    // Every item must be used, so groups that stop short also fail.
    return next == items.size();
}

int64_t LocalMidnightMs(const QDate &date)
{
    // Midnight of the date in local time, so the starting centre and range ends depend on the
    // machine's time zone.
    return QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
}

} // namespace

float CAnimationProgressBar::TickSeconds(int level)
{
    // A level out of range is clamped, so -3 reads level 0 and 9 reads level 5.
    return kTickSeconds[qBound(0, level, kLevelCount - 1)];
}

int CAnimationProgressBar::SpanSeconds(int level)
{
    return kSpanSeconds[qBound(0, level, kLevelCount - 1)];
}

QString CAnimationProgressBar::LevelText(int level)
{
    return QString::fromLatin1(kLevelTexts[qBound(0, level, kLevelCount - 1)]);
}

int CAnimationProgressBar::GroupGapSeconds(int level)
{
    // A sixth of a tick: 1200 s at level 0, 10 s at level 5.
    return int(TickSeconds(level) / 6);
}

CAnimationProgressBar::CAnimationProgressBar(QWidget *parent)
    : QWidget(parent), m_llCurrentMs(LocalMidnightMs(QDate::currentDate())),
      m_llRangeStartMs(LocalMidnightMs(QDate(1970, 1, 1))), m_llRangeEndMs(LocalMidnightMs(QDate(2105, 1, 1))),
      m_centreMarker(QStringLiteral(":/layout/nor/image/playtool/nor/ic_quol_timeline.png")),
      m_cursorSource([] { return QCursor::pos(); })
{
    // Registered so these types can travel through queued signal connections.
    qRegisterMetaType<time_t>("time_t");
    qRegisterMetaType<TotalValue>();
    setMouseTracking(true);
    setFixedHeight(kBarHeight);
    // Filters every event of the application; the destructor removes it again.
    qApp->installEventFilter(this);
    UpdateUtcOffset();
    m_animTimer.setInterval(m_iTimerInterval);
    SetTimeRange(QDateTime(QDate(1970, 1, 1), QTime(0, 0)), QDateTime(QDate(2105, 1, 1), QTime(0, 0)));
    BuildScaleStrip();
    // Velocity is sampled every 150 ms.
    m_sampleTimer.setInterval(150);
    connect(&m_sampleTimer, &QTimer::timeout, this, &CAnimationProgressBar::SampleVelocity);
    m_glideTimer.setInterval(m_iTimerInterval);
    connect(&m_glideTimer, &QTimer::timeout, this, &CAnimationProgressBar::GlideStep);
    // Before the first resize, so no time-to-pixel rule divides by zero.
    UpdateScale();
}

CAnimationProgressBar::~CAnimationProgressBar()
{
    qApp->removeEventFilter(this);
}

void CAnimationProgressBar::BuildScaleStrip()
{
    m_pScaleBtnWidget = new QWidget(this);
    m_pScaleBtnWidget->setObjectName(QStringLiteral("ScaleBtnWidget"));
    m_pScaleBtnWidget->setAttribute(Qt::WA_StyledBackground);
    m_pScaleBtnWidget->installEventFilter(this);
    m_pScaleBtnWidget->setStyleSheet(QString::fromLatin1(kStripStyle));
    auto *smaller = new QPushButton(m_pScaleBtnWidget);
    smaller->setObjectName(QStringLiteral("btn_ScaleSmaller"));
    smaller->setMinimumSize(32, 32);
    m_pScaleTextLabel = new QLabel(LevelText(m_iLevel), m_pScaleBtnWidget);
    m_pScaleTextLabel->setObjectName(QStringLiteral("label_ScaleText"));
    auto *bigger = new QPushButton(m_pScaleBtnWidget);
    bigger->setObjectName(QStringLiteral("btn_ScaleBigger"));
    bigger->setMinimumSize(32, 32);
    auto *layout = new QHBoxLayout(m_pScaleBtnWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(smaller);
    layout->addWidget(m_pScaleTextLabel);
    layout->addWidget(bigger);
    connect(smaller, &QPushButton::clicked, this, [this] { ZoomStep(false); });
    connect(bigger, &QPushButton::clicked, this, [this] { ZoomStep(true); });
    // The size before the first resize may not be final; resizeEvent places the strip again.
    m_pScaleBtnWidget->setGeometry(width() - kStripWidth, height() - kStripHeight, kStripWidth, kStripHeight);
}

void CAnimationProgressBar::SetRecordFrames(const RecordFrameVector &frames)
{
    m_vecRecords = frames;
    MarkDirty();
}

void CAnimationProgressBar::SetPosOrders(const std::vector<stPosOrderInfo> &orders)
{
    m_vecPosOrders = orders;
    MarkDirty();
}

void CAnimationProgressBar::UpdatePosOrders(const std::vector<stPosOrderInfo> &rows, bool sameSequence)
{
    // A new sequence, or fewer rows than are stored, replaces everything. Otherwise only rows past
    // the stored count are appended: with 3 stored and 5 given, rows 4 and 5 are added, and the
    // first 3 are not compared.
    if (!sameSequence || m_vecPosOrders.size() > rows.size()) {
        SetPosOrders(rows);
        return;
    }
    m_vecPosOrders.insert(m_vecPosOrders.end(), rows.begin() + std::ptrdiff_t(m_vecPosOrders.size()), rows.end());
    MarkDirty();
}

void CAnimationProgressBar::SetAlarmEvents(const std::vector<stTimeEventInfo> &events)
{
    // Alarms always get this fixed title, while time events take theirs from the command's second
    // parameter.
    m_strPopoverTitle = QStringLiteral("报警信息");
    m_vecEvents = events;
    MarkDirty();
}

void CAnimationProgressBar::SetTimeEvents(const std::vector<stTimeEventInfo> &events, const stCmd &param)
{
    m_strPopoverTitle = param.strParam2;
    m_timeOrdersParam = param;
    m_vecEvents = events;
    MarkDirty();
}

void CAnimationProgressBar::ClearRecords()
{
    if (!m_vecRecords.empty())
        m_vecRecords.clear();
    if (!m_vecPosOrders.empty())
        m_vecPosOrders.clear();
    if (!m_vecEvents.empty())
        m_vecEvents.clear();
    // Repaints at once, where MarkDirty only schedules an update.
    m_bDirty = true;
    repaint();
}

void CAnimationProgressBar::MarkDirty()
{
    m_bDirty = true;
    update();
}

void CAnimationProgressBar::UpdateScale()
{
    // At width 0 this is 0, which XToTime and MoveByPixels check for before dividing.
    m_fPixelsPerTick = float(width()) / kTicksAcross;
    m_fSecondsPerTick = TickSeconds(m_iLevel);
    MarkDirty();
}

void CAnimationProgressBar::UpdateUtcOffset()
{
    const QDateTime local = QDateTime::currentDateTime();
    QDateTime asUtc = local;
    asUtc.setTimeSpec(Qt::UTC);
    m_iUtcOffset = int(local.secsTo(asUtc));
}

void CAnimationProgressBar::SetScaleLevel(int level)
{
    // A level outside 0..5 is ignored without stopping any motion.
    if (level < 0 || level >= kLevelCount)
        return;
    // Any running move, glide or zoom stops first, so none keeps going at the old scale.
    StopAllMotion();
    m_iLevel = level;
    m_pScaleTextLabel->setText(LevelText(level));
    UpdateScale();
    emit SignalLevelChanged(TotalValue(level));
}

void CAnimationProgressBar::StopAllMotion()
{
    if (m_bScaling)
        EndScaleAnimation();
    StopGlide();
    StopMoveAnimation();
}

void CAnimationProgressBar::SetCenterMarkerVisible(bool visible)
{
    if (visible == m_bShowCenterMarker)
        return;
    m_bShowCenterMarker = visible;
    update();
}

void CAnimationProgressBar::SetTickLabelsAligned(bool aligned)
{
    m_bAlignTickLabels = aligned;
    MarkDirty();
}

void CAnimationProgressBar::SetWheelEnabled(bool enabled)
{
    m_bWheelEnabled = enabled;
}

void CAnimationProgressBar::SetCursorSource(CursorSource source)
{
    // An empty source falls back to the real cursor position.
    m_cursorSource = source ? std::move(source) : CursorSource([] { return QCursor::pos(); });
}

// --- Time and pixels -------------------------------------------------------

float CAnimationProgressBar::TimeToX(int64_t t) const
{
    // For example, at 300 s per tick and 80 px per tick, a time 150 s after the centre lands 40 px
    // right of the middle.
    return float(t - CentreSeconds()) * m_fPixelsPerTick / m_fSecondsPerTick + float(width() / 2);
}

float CAnimationProgressBar::TimeToXInView(int64_t t) const
{
    // Times more than half a day from the centre, or off the widget, give -1.
    if (std::llabs(t - CentreSeconds()) > kSecondsPerDay / 2)
        return -1;
    const float x = TimeToX(t);
    return (x < 0 || x > width()) ? -1 : x;
}

int64_t CAnimationProgressBar::XToTime(float x) const
{
    // With no scale yet, every x maps to the centre time.
    if (m_fPixelsPerTick <= 0)
        return CentreSeconds();
    // The offset in double: a float cannot hold epoch milliseconds.
    const double offsetMs = double(x - float(width() / 2)) * m_fSecondsPerTick / m_fPixelsPerTick * 1000;
    // Uses the centre in milliseconds, so the sub-second part counts; the division truncates
    // toward zero.
    return (m_llCurrentMs + int64_t(offsetMs)) / 1000;
}

int64_t CAnimationProgressBar::VisibleStartTime() const
{
    // Half the span on each side: at level 4, the centre minus 1800 s.
    return CentreSeconds() - SpanSeconds(m_iLevel) / 2;
}

int64_t CAnimationProgressBar::VisibleEndTime() const
{
    return CentreSeconds() + SpanSeconds(m_iLevel) / 2;
}

bool CAnimationProgressBar::IsInRange(int64_t seconds) const
{
    // Both ends are inclusive and compared in whole seconds.
    return seconds >= m_llRangeStartMs / 1000 && seconds <= m_llRangeEndMs / 1000;
}

int64_t CAnimationProgressBar::ClampToRange(int64_t seconds) const
{
    return qBound(m_llRangeStartMs / 1000, seconds, m_llRangeEndMs / 1000);
}

QDateTime CAnimationProgressBar::CurrentTime() const
{
    return QDateTime::fromSecsSinceEpoch(CentreSeconds());
}

void CAnimationProgressBar::GetTimeRange(QDateTime &start, QDateTime &end) const
{
    start = QDateTime::fromSecsSinceEpoch(m_llRangeStartMs / 1000);
    end = QDateTime::fromSecsSinceEpoch(m_llRangeEndMs / 1000);
}

void CAnimationProgressBar::SetTimeRange(const QDateTime &start, const QDateTime &end)
{
    // An invalid, empty or reversed range is ignored.
    if (!start.isValid() || !end.isValid() || start >= end)
        return;
    m_llRangeStartMs = start.toSecsSinceEpoch() * 1000;
    m_llRangeEndMs = end.toSecsSinceEpoch() * 1000;
    // A centre outside the new range animates to its start over one second.
    if (!IsInRange(CentreSeconds()))
        SetCurrentTime(start, true, 1000, 0);
}

void CAnimationProgressBar::MoveByPixels(float dx)
{
    if (m_fPixelsPerTick <= 0)
        return;
    // Dragging right moves the centre earlier: at 300 s and 80 px per tick, dx 8 takes 30 s off
    // the centre.
    m_llCurrentMs -= int64_t(double(m_fSecondsPerTick) * dx * 1000 / m_fPixelsPerTick);
    const int64_t centre = CentreSeconds();
    if (centre < m_llRangeStartMs / 1000)
        SetCurrentTime(QDateTime::fromMSecsSinceEpoch(m_llRangeStartMs), false, 1000, 0);
    else if (centre > m_llRangeEndMs / 1000)
        SetCurrentTime(QDateTime::fromMSecsSinceEpoch(m_llRangeEndMs), false, 1000, 0);
    else
        MarkDirty();
    // SetCurrentTime refuses during a press or a glide, which can carry the
    // centre past an end.
    m_bPastRange = !IsInRange(CentreSeconds());
}

// --- Moving to a time ------------------------------------------------------

void CAnimationProgressBar::SetCurrentTime(const QDateTime &time, bool animate, int durationMs, int speedMode)
{
    if (m_bPressed || m_bGliding)
        return;
    // Compared after clamping: a time past an end while the centre is at
    // that end would otherwise animate a whole day past the range and back.
    const int64_t target = ClampToRange(time.toSecsSinceEpoch());
    if (target == CentreSeconds())
        return;
    // Stopping a running move jumps to its target, which changes the centre, so the comparison is
    // made again below.
    StopMoveAnimation();
    // Stopping a move lands on its target and reports it; when that is
    // this target too, a day-long animation from there would only return.
    if (target == CentreSeconds())
        return;
    // The move and the zoom share one timer, so the zoom has to end before a move starts.
    if (animate && m_bScaling)
        EndScaleAnimation();
    UpdateUtcOffset();
    if (animate) {
        AnimateTo(target, durationMs, speedMode);
    } else {
        m_llCurrentMs = target * 1000;
        m_bPastRange = false;
        MarkDirty();
    }
    if (!m_bGliding)
        emit SignalStopAtTime(QDateTime::fromSecsSinceEpoch(target));
}

void CAnimationProgressBar::AnimateTo(int64_t target, int durationMs, int speedMode)
{
    m_bMoving = true;
    m_iMoveTarget = target;
    m_iMoveElapsed = 0;
    const int64_t s = target - CentreSeconds();
    // d is the distance used to set the speed. For a whole number of days, the centre jumps all
    // but one of them: for +3 days it jumps 2 and animates the last one, and for -2 days it jumps
    // -1 and animates -1.
    int64_t d = s % kSecondsPerDay;
    if (d == 0) {
        // A whole number of days: jump all but one, and animate that one.
        const int64_t days = s / kSecondsPerDay;
        m_llCurrentMs += (days + (days <= 0 ? 1 : -1)) * kSecondsPerDay * 1000;
        d = s > 0 ? kSecondsPerDay : -kSecondsPerDay;
    }
    const double pixels = double(d) * m_fPixelsPerTick / TickSeconds(m_iLevel);
    double speed = 0;
    // Mode 0 sets the speed from the duration, and a zero duration gives an infinite speed with
    // the move's sign.
    if (speedMode == 0)
        speed = durationMs != 0 ? pixels / durationMs : std::copysign(HUGE_VAL, pixels);
    // A crawl is raised to the minimum speed and the duration is recomputed: 10 px over 1000 ms is
    // 0.01 px/ms, which becomes 0.02 over 500 ms.
    if (std::fabs(speed) < kMinMoveSpeed) {
        speed = speed > 0 ? kMinMoveSpeed : -kMinMoveSpeed;
        durationMs = int(pixels / speed);
    }
    m_iMoveDuration = durationMs;
    // Drops the zoom step or any earlier move step, so each timeout runs only this step.
    disconnect(&m_animTimer, nullptr, this, nullptr);
    connect(&m_animTimer, &QTimer::timeout, this, &CAnimationProgressBar::MoveAnimationStep);
    m_animTimer.start();
}

void CAnimationProgressBar::MoveAnimationStep()
{
    if (!m_bMoving)
        return;
    m_iMoveElapsed += m_iTimerInterval;
    const int remaining = m_iMoveDuration - m_iMoveElapsed;
    // When less than one tick of time is left, stopping lands exactly on the target instead of
    // taking a last small step.
    if (remaining < m_iTimerInterval) {
        StopMoveAnimation();
        return;
    }
    const float x = TimeToX(m_iMoveTarget);
    // Each tick covers interval / remaining of the pixel distance still to go. With 100 px left, a
    // 20 ms interval and 200 ms remaining, the bar moves 10 px toward the target.
    MoveByPixels(-(float(m_iTimerInterval) * (x - float(width() / 2)) / float(remaining)));
}

void CAnimationProgressBar::StopMoveAnimation()
{
    if (!m_bMoving)
        return;
    // Cleared before SetCurrentTime below, whose own StopMoveAnimation call then returns at once.
    m_bMoving = false;
    m_animTimer.stop();
    disconnect(&m_animTimer, nullptr, this, nullptr);
    m_iMoveDuration = 0;
    m_iMoveElapsed = 0;
    const int64_t target = m_iMoveTarget;
    m_iMoveTarget = 0;
    SetCurrentTime(QDateTime::fromSecsSinceEpoch(target), false, 1000, 0);
}

// --- Zoom ------------------------------------------------------------------

void CAnimationProgressBar::ZoomStep(bool in)
{
    // In raises the level, which shortens the span.
    const int level = m_iLevel + (in ? 1 : -1);
    if (level < 0 || level >= kLevelCount)
        return;
    SetScaleLevel(level);
    // The usage event is the base plus the new level: zooming in to level 3 sends 75.
    CPickMgr::GetInstance()->AddPick(kZoomPickBase + level);
}

void CAnimationProgressBar::WheelZoom(int steps)
{
    const int dir = steps < 0 ? -1 : 1;
    if (!m_bScaling) {
        const int level = m_iLevel + dir;
        if (level < 0 || level >= kLevelCount)
            return;
        m_iScaleFromLevel = m_iLevel;
        m_iScaleToLevel = level;
        // While the zoom runs, the level holds the wider of the two ends.
        m_iLevel = qMin(m_iScaleFromLevel, m_iScaleToLevel);
        StartScaleAnimation();
    } else if (m_iScaleFromLevel - m_iScaleToLevel == dir) {
        std::swap(m_iScaleFromLevel, m_iScaleToLevel);
        m_iScaleElapsed = m_iScaleDuration - m_iScaleElapsed;
    }
    SetScaleLevel(m_iScaleToLevel);
}

void CAnimationProgressBar::StartScaleAnimation()
{
    m_bScaling = true;
    m_iScaleElapsed = 0;
    disconnect(&m_animTimer, nullptr, this, nullptr);
    connect(&m_animTimer, &QTimer::timeout, this, &CAnimationProgressBar::OnScaleAnimationTimeOut);
    m_animTimer.start();
    emit SignalScalingStarted();
}

void CAnimationProgressBar::EndScaleAnimation()
{
    m_bScaling = false;
    // Lands on the target level and restores the pixel scale for the current width.
    m_iLevel = m_iScaleToLevel;
    m_animTimer.stop();
    disconnect(&m_animTimer, nullptr, this, nullptr);
    UpdateScale();
    emit SignalScalingEnded();
    emit SignalLevelChanged(TotalValue(m_iLevel));
}

void CAnimationProgressBar::OnScaleAnimationTimeOut()
{
    if (!m_bScaling)
        return;
    m_iScaleElapsed += m_iTimerInterval;
    // Ends once the elapsed time passes the duration; until then each tick refreshes the scale.
    if (m_iScaleElapsed > m_iScaleDuration)
        EndScaleAnimation();
    else
        UpdateScale();
    emit SignalScaling();
}

// --- Geometry --------------------------------------------------------------

void CAnimationProgressBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cached drawing is resized along with the widget.
    m_pixmap = QPixmap(size());
    m_fRestPixelsPerTick = float(width()) / kTicksAcross;
    UpdateScale();
    m_pScaleBtnWidget->setGeometry(width() - kStripWidth, height() - kStripHeight, kStripWidth, kStripHeight);
    setAutoFillBackground(true);
}

void CAnimationProgressBar::HoldTimersForTest()
{
    // One day per interval, so no timeout fires while a test runs.
    constexpr int kDay = 24 * 3600 * 1000;
    for (QTimer *timer : {&m_animTimer, &m_glideTimer, &m_sampleTimer})
        timer->setInterval(kDay);
}

QString CAnimationProgressBar::CheckInvariants() const
{
    QStringList faults;
    if (m_iLevel < 0 || m_iLevel >= kLevelCount)
        faults << QStringLiteral("level %1 out of 0..5").arg(m_iLevel);
    if (m_bPressed && m_bGliding)
        faults << QStringLiteral("pressed while gliding");
    if (m_bScaling && m_bMoving)
        faults << QStringLiteral("zoom animation and animated move at once");
    // Skipped during a zoom and before the first resize, when the scale does not follow the width.
    if (!m_bScaling && !testAttribute(Qt::WA_PendingResizeEvent) && m_fPixelsPerTick != float(width()) / kTicksAcross)
        faults << QStringLiteral("pixels per tick %1 at width %2").arg(m_fPixelsPerTick).arg(width());
    // A centre outside the range is allowed only while m_bPastRange records it.
    if (!IsInRange(CentreSeconds()) && !m_bPastRange)
        faults << QStringLiteral("centre %1 outside the range").arg(CentreSeconds());
    // Groups are checked only when the cache is not marked dirty.
    if (!m_bDirty) {
        if (!GroupsCover(m_vecPosGroups, m_vecPosOrders))
            faults << QStringLiteral("POS groups do not hold every order once");
        if (!GroupsCover(m_vecAlarmGroups, m_vecEvents))
            faults << QStringLiteral("event groups do not hold every event once");
    }
    return faults.join(QStringLiteral("; "));
}
