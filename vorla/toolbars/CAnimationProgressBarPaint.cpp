// Painting of the time line: background, segments, scale, hover time, mark
// groups and centre marker, all into the off-screen pixmap.
#include "CAnimationProgressBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>

#include <functional>

namespace {

const QColor kSegmentColour(78, 111, 174);
const QColor kMarkColour(255, 91, 0);
const QColor kBarColour(51, 51, 51);
constexpr int kMajorTicks = 7;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int kMinorTicks = 5;
constexpr int kMinorTickHeight = 4;
constexpr qreal kScaleOpacity = 0.3;
constexpr int kMarkBottomInset = 20;
constexpr int kSegmentHeight = 16;
// Space between the recording band's end and the zoom strip.
constexpr int kBandStripGap = 4;
// Squares far off screen keep a position that fits an int.
constexpr double kFarX = 1 << 30;

QFont YaHei(int pixels)
{
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPixelSize(pixels);
    return font;
}

int64_t FloorMod(int64_t value, int64_t divisor)
{
    const int64_t r = value % divisor;
    return r < 0 ? r + divisor : r;
}

int64_t ItemSeconds(const stPosOrderInfo &order)
{
    return order.dateTime.toLongLong() / 1000;
}

int64_t ItemSeconds(const stTimeEventInfo &event)
{
    return event.time.toLongLong() / 1000;
}

// Walks the list in stored order: an item joins the open group while it lies
// less than `gap` seconds from the group's first item.
template <typename Item>
std::vector<stMarkGroup<Item>> Group(const std::vector<Item> &items, int64_t gap,
                                     const std::function<QRect(int64_t)> &square)
{
    std::vector<stMarkGroup<Item>> groups;
    int64_t first = 0;
    for (const Item &item : items) {
        const int64_t t = ItemSeconds(item);
        if (groups.empty() || std::llabs(t - first) >= gap) {
            groups.push_back({square(t), {}});
            first = t;
        }
        groups.back().items.push_back(item);
    }
    return groups;
}

} // namespace

double CAnimationProgressBar::PixelsPerSecond() const
{
    return double(width()) / SpanSeconds(m_iLevel);
}

void CAnimationProgressBar::paintEvent(QPaintEvent *)
{
    m_bDirty = false;
    if (m_pixmap.size() != size())
        m_pixmap = QPixmap(size());
    if (m_pixmap.isNull())
        return;
    QPainter painter(&m_pixmap);
    PaintBackground(painter);
    PaintSegments(painter);
    PaintScale(painter);
    if (ShowsHoverText())
        PaintHover(painter);
    RegroupMarks();
    PaintGroups(painter, m_vecPosGroups);
    PaintGroups(painter, m_vecAlarmGroups);
    if (m_bShowCenterMarker)
        PaintCenterMarker(painter);
    painter.end();
    QPainter(this).drawPixmap(0, 0, m_pixmap);
}

void CAnimationProgressBar::PaintBackground(QPainter &painter) const
{
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(QRect(0, 0, width(), height() - 1), kBarColour);
}

void CAnimationProgressBar::PaintSegments(QPainter &painter) const
{
    const int64_t centre = CentreSeconds();
    const int64_t span = SpanSeconds(m_iLevel);
    const double pps = PixelsPerSecond();
    const double half = width() / 2.0;
    // The zoom strip stands over the band's right end: the band stops before
    // it rather than disappearing under it.
    painter.save();
    if (m_pScaleBtnWidget && !m_pScaleBtnWidget->isHidden())
        painter.setClipRect(QRect(0, 0, qMax(0, m_pScaleBtnWidget->x() - kBandStripGap), height()));
    for (const stRecordFrame &frame : m_vecRecords) {
        if (frame.tEndTime < centre - span || frame.tStartTime > centre + span)
            continue;
        painter.fillRect(QRectF(half + double(frame.tStartTime - centre) * pps, height() - kMarkBottomInset,
                                double(frame.tEndTime - frame.tStartTime) * pps, kSegmentHeight),
                         kSegmentColour);
    }
    painter.restore();
}

std::vector<CAnimationProgressBar::stTick> CAnimationProgressBar::MajorTicks() const
{
    std::vector<stTick> ticks;
    const int tick = int(m_fSecondsPerTick);
    if (tick <= 0)
        return ticks;
    const int64_t centre = CentreSeconds();
    // The reference tick is the last one at or before the centre in local time.
    const int64_t offset = FloorMod(centre + m_iUtcOffset, kSecondsPerDay) % tick;
    const float x0 = -m_fPixelsPerTick * float(offset) / float(tick) + float(width() / 2);
    const int64_t t0 = centre - offset;
    const auto add = [&](float x, int64_t t) {
        const bool labelled =
            !m_bAlignTickLabels || FloorMod(t + m_iUtcOffset, kSecondsPerDay) % (int64_t(3) * tick) == 0;
        ticks.push_back({x, t, labelled ? FormatTickLabel(t) : QString()});
    };
    for (int i = 0; i < kMajorTicks; ++i)
        add(x0 - m_fPixelsPerTick * float(i), t0 - int64_t(i) * tick);
    for (int i = 1; i <= kMajorTicks; ++i)
        add(x0 + m_fPixelsPerTick * float(i), t0 + int64_t(i) * tick);
    return ticks;
}

void CAnimationProgressBar::PaintScale(QPainter &painter) const
{
    const std::vector<stTick> ticks = MajorTicks();
    const float minor = MinorTickSpacing();
    painter.save();
    painter.setPen(Qt::white);
    painter.setFont(YaHei(12));
    painter.setOpacity(kScaleOpacity);
    const auto minors = [&](float x, float direction) {
        for (int i = 1; i <= kMinorTicks; ++i) {
            const float at = x + direction * minor * float(i);
            painter.drawLine(QPointF(at, 0), QPointF(at, kMinorTickHeight));
        }
    };
    for (size_t i = 0; i < ticks.size(); ++i) {
        const stTick &tick = ticks[i];
        painter.drawLine(QPointF(tick.x, 0), QPointF(tick.x, m_iTickHeight));
        // Leftward ticks carry their minors to the left, rightward ones to
        // the right; the first rightward one fills the gap on both sides.
        const bool leftward = i < size_t(kMajorTicks);
        minors(tick.x, leftward ? -1 : 1);
        if (i == size_t(kMajorTicks))
            minors(tick.x, -1);
        const QRectF label = TickLabelRect(tick);
        if (!label.isEmpty())
            painter.drawText(label, Qt::AlignCenter, tick.label);
    }
    painter.restore();
}

QString CAnimationProgressBar::FormatTickLabel(int64_t t) const
{
    return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("hh:mm"));
}

QRectF CAnimationProgressBar::TickLabelRect(const stTick &tick) const
{
    if (tick.label.isEmpty())
        return QRectF();
    const QFontMetricsF metrics(YaHei(12));
    const qreal w = metrics.horizontalAdvance(tick.label) + 2;
    const QRectF r(qreal(tick.x) - w / 2, m_iTickHeight, w, metrics.height());
    // A label cut at either end reads as another time ("00" for "10:00").
    if (r.left() < 0 || r.right() > width())
        return QRectF();
    // The hover time stands over the labels' row, and the bar is too low for
    // it to stand anywhere else above the band: the label under it gives way
    // rather than peeking out below it.
    if (ShowsHoverText() && r.intersects(HoverTextRect()))
        return QRectF();
    return r;
}

QString CAnimationProgressBar::HoverText() const
{
    const int half = width() / 2;
    const double secondsPerPixel = double(SpanSeconds(m_iLevel)) / qMax(1, width());
    const int64_t t = CentreSeconds() + int64_t((m_ptHover.x() - half) * secondsPerPixel);
    return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QRect CAnimationProgressBar::HoverTextRect() const
{
    const QFontMetrics metrics(YaHei(12));
    const int w = metrics.horizontalAdvance(HoverText()) + 8;
    QRect r(m_ptHover.x() - w / 2, 0, w, metrics.height());
    if (r.right() >= width())
        r.moveRight(width() - 1);
    if (r.left() < 0)
        r.moveLeft(0);
    return r;
}

void CAnimationProgressBar::PaintHover(QPainter &painter)
{
    if (!m_vecPosGroups.empty())
        CheckPopover(m_vecPosGroups, true);
    if (!m_vecAlarmGroups.empty())
        CheckPopover(m_vecAlarmGroups, false);
    painter.save();
    // On the bar's colour, over the ticks; the labels under it are left out.
    const QRect box = HoverTextRect();
    painter.fillRect(box, kBarColour);
    painter.setPen(Qt::white);
    painter.setFont(YaHei(12));
    painter.drawText(box, Qt::AlignCenter, HoverText());
    painter.restore();
}

void CAnimationProgressBar::RegroupMarks()
{
    const int64_t centre = CentreSeconds();
    const double pps = PixelsPerSecond();
    const double half = width() / 2.0;
    const int top = height() - kMarkBottomInset;
    const auto square = [&](int64_t t) {
        const double x = qBound(-kFarX, half + double(t - centre) * pps - kMarkSize / 2, kFarX);
        return QRect(int(x), top, kMarkSize, kMarkSize);
    };
    const int64_t gap = GroupGapSeconds(m_iLevel);
    m_vecPosGroups = Group<stPosOrderInfo>(m_vecPosOrders, gap, square);
    m_vecAlarmGroups = Group<stTimeEventInfo>(m_vecEvents, gap, square);
}

const QPixmap &CAnimationProgressBar::MarkGlyph(int shown) const
{
    QPixmap &glyph = m_markGlyphs[size_t(shown)];
    if (!glyph.isNull())
        return glyph;
    // Drawn once per count with a margin for the pen; the bar then stamps
    // it, as thousands of marks are painted every 30 ms while it glides.
    glyph = QPixmap(kMarkSize + 2 * kGlyphMargin, kMarkSize + 2 * kGlyphMargin);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(kMarkColour);
    painter.setFont(YaHei(10));
    const QRect square(kGlyphMargin, kGlyphMargin, kMarkSize, kMarkSize);
    if (shown == 1)
        painter.drawEllipse(square);
    else
        painter.drawRect(square);
    painter.drawText(square, Qt::AlignCenter, QString::number(shown));
    return glyph;
}

template <typename Item>
void CAnimationProgressBar::PaintGroups(QPainter &painter, const std::vector<stMarkGroup<Item>> &groups) const
{
    const QRect visible = rect();
    for (const stMarkGroup<Item> &group : groups) {
        // Groups off screen are kept for hit tests but not drawn.
        if (!visible.intersects(group.rect))
            continue;
        const size_t count = group.items.size();
        const int shown = count > size_t(kMaxShownCount) ? kMaxShownCount : int(count);
        painter.drawPixmap(group.rect.topLeft() - QPoint(kGlyphMargin, kGlyphMargin), MarkGlyph(shown));
    }
}

void CAnimationProgressBar::PaintCenterMarker(QPainter &painter) const
{
    painter.drawPixmap(QRect(width() / 2 - 10, -4, 21, 56), m_centreMarker);
}
