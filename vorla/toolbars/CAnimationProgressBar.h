// The 48-pixel time line of the playback view: a window of time centred on the
// playback position, with a tick scale in local time, the recorded segments
// and clustered POS and alarm/event marks. The user drags it (with a glide
// after a fast flick), clicks it, zooms it with the wheel or the zoom strip,
// and hovers marks to list the orders or events behind them in a pop-over;
// the chosen time leaves through the signals.
//
// GUI thread only. The bar filters every event of the application (to hide
// its pop-over when the pointer leaves it, and to see clicks on POS marks);
// the filter never consumes an event and goes with the bar. Press and move
// times come from win32::GetTickCount64; the cursor's screen position from a
// replaceable source. The three timers (30 ms zoom/move animation, 30 ms
// glide, 150 ms velocity sample) run the public steps below, which tests
// call directly.
#pragma once

#include "stCmd.h"
#include "stMarkGroup.h"
#include "stPosOrderInfo.h"
#include "stRecordFrame.h"
#include "stTimeEventInfo.h"

#include <QDateTime>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

class QLabel;
class QModelIndex;
class QStandardItemModel;

namespace Brantel {
class CPopoverDialog;
class CTableView;
} // namespace Brantel

class CAnimationProgressBar : public QWidget {
    Q_OBJECT
public:
    // Zoom levels, widest first; the bar always spans twelve major ticks.
    enum TotalValue { Level24h = 0, Level12h, Level6h, Level2h, Level1h, Level12m };
    Q_ENUM(TotalValue)

    static constexpr int kLevelCount = 6;
    static constexpr int kTicksAcross = 12;
    static constexpr int kBarHeight = 48;
    static constexpr int kMarkSize = 16;
    // A group of more items shows this count.
    static constexpr int kMaxShownCount = 99;
    // Seconds of one major tick, of the visible span, and the strip's text.
    static float TickSeconds(int level);
    static int SpanSeconds(int level);
    static QString LevelText(int level);
    // Items closer in time than this to a group's first item join the group.
    static int GroupGapSeconds(int level);

    using CursorSource = std::function<QPoint()>;

    // One major tick of the scale; the label is empty where none is drawn.
    struct stTick {
        float x;
        int64_t t;
        QString label;
    };

    explicit CAnimationProgressBar(QWidget *parent = nullptr);
    ~CAnimationProgressBar() override;

    void SetRecordFrames(const RecordFrameVector &frames);
    void SetPosOrders(const std::vector<stPosOrderInfo> &orders);
    // Rows of a paged answer as they grow: a further page of the same
    // sequence adds only the rows past those shown, so a day of pages stays
    // linear; anything else replaces the marks.
    void UpdatePosOrders(const std::vector<stPosOrderInfo> &rows, bool sameSequence);
    void SetAlarmEvents(const std::vector<stTimeEventInfo> &events);
    void SetTimeEvents(const std::vector<stTimeEventInfo> &events, const stCmd &param);
    void ClearRecords();

    int GetScaleLevel() const { return m_iLevel; }
    // Values outside 0..5 are ignored.
    void SetScaleLevel(int level);
    // Moves the centre; nothing while a button is held or a glide runs.
    void SetCurrentTime(const QDateTime &time, bool animate = false, int durationMs = 1000, int speedMode = 0);
    QDateTime CurrentTime() const;
    void GetTimeRange(QDateTime &start, QDateTime &end) const;
    void SetTimeRange(const QDateTime &start, const QDateTime &end);

    void ZoomStep(bool in);
    void WheelZoom(int steps);
    void MoveByPixels(float dx);

    float TimeToX(int64_t t) const;
    float TimeToXInView(int64_t t) const;
    int64_t XToTime(float x) const;
    int64_t VisibleStartTime() const;
    int64_t VisibleEndTime() const;

    void SetCenterMarkerVisible(bool visible);
    void SetTickLabelsAligned(bool aligned);
    void SetWheelEnabled(bool enabled);

    // The screen position of the cursor (QCursor::pos by default).
    void SetCursorSource(CursorSource source);

    // The timer steps.
    void MoveAnimationStep();
    void GlideStep();
    void SampleVelocity();

    // Read-outs for the owner's tests.
    float PixelsPerTick() const { return m_fPixelsPerTick; }
    float SecondsPerTick() const { return m_fSecondsPerTick; }
    int64_t CurrentMs() const { return m_llCurrentMs; }
    double Velocity() const { return m_dVelocity; }
    bool IsPressed() const { return m_bPressed; }
    bool IsGliding() const { return m_bGliding; }
    bool IsMoving() const { return m_bMoving; }
    bool IsScaling() const { return m_bScaling; }
    int UtcOffset() const { return m_iUtcOffset; }
    const std::vector<stMarkGroup<stPosOrderInfo>> &PosGroups() const { return m_vecPosGroups; }
    const std::vector<stMarkGroup<stTimeEventInfo>> &AlarmGroups() const { return m_vecAlarmGroups; }
    Brantel::CPopoverDialog *PopoverDialog() const { return m_pPopoverDialog; }
    Brantel::CTableView *TableView() const { return m_pTableView; }
    QWidget *ScaleStrip() const { return m_pScaleBtnWidget; }
    // The major ticks as painted: seven leftwards from the reference tick,
    // then seven rightwards; minor ticks lie MinorTickSpacing apart.
    std::vector<stTick> MajorTicks() const;
    float MinorTickSpacing() const { return float(int(m_fPixelsPerTick / 6)); }
    // Where a tick's label is drawn, as wide and high as its text; empty
    // when the label would not lie whole on the bar (it is then left out).
    QRectF TickLabelRect(const stTick &tick) const;
    // The time under the pointer shows: the pointer is over the bar, at a
    // place it knows.
    bool ShowsHoverText() const { return m_bMouseIn && m_bHoverKnown; }
    // Where the time under the pointer is drawn, on its own background.
    QRect HoverTextRect() const;
    QString HoverText() const;
    // The timers keep their state but never fire, so tests drive the steps.
    void HoldTimersForTest();
    // Empty when the bar's state is consistent, else what is wrong.
    QString CheckInvariants() const;

signals:
    void SignalClickedAtTime(time_t utc_time);
    void SignalDragAtTime(uint utc_time);
    void SignalStopAtTime(QDateTime date_time);
    void SignalMovingAtAtTime(uint utc_time);
    void SignalLevelChanged(CAnimationProgressBar::TotalValue level);
    void SignalEnter();
    void SignalLeave();
    void SignalScalingStarted();
    void SignalScalingEnded();
    void SignalScaling();
    void SignalPosInfo(QString posResultId);

public slots:
    void OnScaleAnimationTimeOut();
    void GetClickedtradeNo(const QModelIndex &index);
    void GetClickedAlarmItem(const QModelIndex &index);
    void ScaleMouseMove();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Construction and scale (CAnimationProgressBar.cpp).
    void BuildScaleStrip();
    void UpdateScale();
    void UpdateUtcOffset();
    void MarkDirty();
    int64_t CentreSeconds() const { return m_llCurrentMs / 1000; }
    bool IsInRange(int64_t seconds) const;
    int64_t ClampToRange(int64_t seconds) const;
    void StartScaleAnimation();
    void EndScaleAnimation();
    void AnimateTo(int64_t target, int durationMs, int speedMode);
    void StopMoveAnimation();
    void StopAllMotion();

    // Painting (CAnimationProgressBarPaint.cpp).
    void PaintBackground(QPainter &painter) const;
    void PaintSegments(QPainter &painter) const;
    void PaintScale(QPainter &painter) const;
    void PaintHover(QPainter &painter);
    void PaintCenterMarker(QPainter &painter) const;
    void RegroupMarks();
    template <typename Item> void PaintGroups(QPainter &painter, const std::vector<stMarkGroup<Item>> &groups) const;
    // A group's square with its count, a circle for one item.
    const QPixmap &MarkGlyph(int shown) const;
    QString FormatTickLabel(int64_t t) const;
    double PixelsPerSecond() const;

    // Pointer, glide and pop-over (CAnimationProgressBarInput.cpp).
    int CursorX() const;
    // m_ptHover from where the pointer is now, when that is on the bar.
    void TakePointerPlace();
    void StartGlide();
    void StopGlide();
    void TakeReleaseOnPosMark(const QPoint &pos);
    void HidePopoverOutside(const QPoint &globalPos);
    template <typename Item> void CheckPopover(const std::vector<stMarkGroup<Item>> &groups, bool pos);
    void BuildPopover(const QRectF &target, int width, int height);
    void FillPosList(const std::vector<stPosOrderInfo> &orders);
    void FillEventList(const std::vector<stTimeEventInfo> &events);
    QString EventRowText(const stTimeEventInfo &event) const;

    QWidget *m_pScaleBtnWidget = nullptr;
    QLabel *m_pScaleTextLabel = nullptr;
    bool m_bMouseIn = false;
    QPoint m_ptHover;
    // m_ptHover is where the pointer is (not the (0, 0) of no place).
    bool m_bHoverKnown = false;
    std::vector<stMarkGroup<stTimeEventInfo>> m_vecAlarmGroups;
    std::vector<stMarkGroup<stPosOrderInfo>> m_vecPosGroups;
    Brantel::CPopoverDialog *m_pPopoverDialog = nullptr;
    Brantel::CTableView *m_pTableView = nullptr;
    // The list model of the pop-over; replaced with it.
    QStandardItemModel *m_pPopoverModel = nullptr;
    QRect m_rcPopoverGroup;
    bool m_bWheelEnabled = true;
    bool m_bShowCenterMarker = true;
    bool m_bAlignTickLabels = false;
    bool m_bDirty = true;
    bool m_bScaling = false;
    bool m_bGliding = false;
    bool m_bMoving = false;
    bool m_bPressed = false;
    bool m_bPressStoppedGlide = false;
    // The pointer has moved the platform's drag distance since the press;
    // smaller motions belong to an ordinary click.
    bool m_bDragging = false;
    QPoint m_ptPress;
    // The release of this press was a click on a single-order POS mark,
    // which already seeked to the order.
    bool m_bReleaseTakenByMark = false;
    // A drag or glide carried the centre past a range end (only those can).
    bool m_bPastRange = false;
    int m_iDragSide = 2;
    int m_iTimerInterval = 30;
    int m_iLevel = Level24h;
    int m_iScaleFromLevel = 0;
    int m_iScaleToLevel = 0;
    int m_iScaleDuration = 800;
    int m_iScaleElapsed = 0;
    int m_iMoveDuration = 0;
    int m_iMoveElapsed = 0;
    int m_iTickHeight = 8;
    int m_iUtcOffset = 0;
    int m_iCursorX = 0;
    // Seconds since the epoch; 64 bits, as the range reaches 2105.
    int64_t m_iMoveTarget = 0;
    float m_fRestPixelsPerTick = 0;
    float m_fPixelsPerTick = 0;
    float m_fSecondsPerTick = 0;
    float m_fLastX = 0;
    int64_t m_llCurrentMs = 0;
    int64_t m_llPressMs = 0;
    int64_t m_llLastMoveMs = 0;
    int64_t m_llRangeStartMs = 0;
    int64_t m_llRangeEndMs = 0;
    double m_dVelocity = 0;
    QTimer m_animTimer;
    QTimer m_glideTimer;
    QTimer m_sampleTimer;
    QPixmap m_pixmap;
    QPixmap m_centreMarker;
    // Mark pictures by shown count (1 to 99), drawn on first use.
    static constexpr int kGlyphMargin = 1;
    mutable std::array<QPixmap, kMaxShownCount + 1> m_markGlyphs;
    RecordFrameVector m_vecRecords;
    std::vector<stPosOrderInfo> m_vecPosOrders;
    std::vector<stTimeEventInfo> m_vecEvents;
    QString m_strPopoverTitle;
    stCmd m_timeOrdersParam;
    CursorSource m_cursorSource;
};
