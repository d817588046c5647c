// The time line's levels, time-to-pixel rules, scale, grouping and painting.
#include "TimeBarFixture.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QSignalSpy>

#include <cmath>

namespace {

TEST(TimeBarLevelTest, TableOfTicksSpansAndTexts)
{
    const struct {
        float tick;
        int span;
        const char *text;
        int gap;
    } levels[] = {
        {7200, 86400, "24h", 1200}, {3600, 43200, "12h", 600}, {1800, 21600, " 6h", 300},
        {600, 7200, " 2h", 100},    {300, 3600, " 1h", 50},    {60, 720, "12m", 10},
    };
    // Each span is 12 ticks and each group gap is a 72nd of the span. For example, level 0 has
    // 7200 s ticks, an 86400 s span and a 1200 s gap.
    for (int level = 0; level < CAnimationProgressBar::kLevelCount; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(CAnimationProgressBar::TickSeconds(level), levels[level].tick);
        EXPECT_EQ(CAnimationProgressBar::SpanSeconds(level), levels[level].span);
        EXPECT_EQ(CAnimationProgressBar::SpanSeconds(level), int(levels[level].tick) * 12);
        EXPECT_EQ(CAnimationProgressBar::LevelText(level), QLatin1String(levels[level].text));
        EXPECT_EQ(CAnimationProgressBar::GroupGapSeconds(level), levels[level].gap);
    }
}

TEST_F(TimeBarFixture, TimeAndPixelsAtSeveralWidthsAndLevels)
{
    const struct {
        int width;
        int level;
        int64_t dt;   // seconds from the centre
        float x;      // TimeToX
        float inView; // TimeToXInView
    } cases[] = {
        {1440, 0, 0, 720, 720},          {1440, 0, 3600, 780, 780},          {1440, 0, -43200, 0, 0},
        {1440, 0, -43201, -0.0167f, -1}, {1440, 0, 50000, 1553.33f, -1},     {1440, 5, 60, 840, 840},
        {1440, 5, -360, 0, 0},           {1440, 5, 400, 1520, -1},           {1000, 3, 600, 583.33f, 583.33f},
        {1000, 3, -3600, 0, 0},          {601, 1, 3600, 350.083f, 350.083f}, {601, 4, -1800, -0.5f, -1},
    };
    // At 1440 px and level 0 the bar shows 60 s a pixel, so 3600 s lands 60 px right of 720. At
    // 601 px the centre is x 300, so level 1 puts 3600 s at 300 + 3600 / 71.88 = 350.08.
    // TimeToXInView gives -1 once x leaves the bar.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px, level " << c.level << ", " << c.dt << " s");
        bar.resize(c.width, CAnimationProgressBar::kBarHeight);
        bar.SetScaleLevel(c.level);
        EXPECT_NEAR(bar.TimeToX(kNoon + c.dt), c.x, 0.01);
        EXPECT_NEAR(bar.TimeToXInView(kNoon + c.dt), c.inView, 0.01);
        if (c.inView >= 0) {
            // Back from the pixel to the second (within one pixel's time).
            const double secondsPerPixel = CAnimationProgressBar::SpanSeconds(c.level) / double(c.width);
            // Converting back is allowed to miss by one pixel's worth of seconds, plus one.
            EXPECT_NEAR(double(bar.XToTime(c.x)), double(kNoon + c.dt), secondsPerPixel + 1);
        }
        // The visible range is the centre plus or minus half the span, whatever the width.
        EXPECT_EQ(bar.VisibleStartTime(), kNoon - CAnimationProgressBar::SpanSeconds(c.level) / 2);
        EXPECT_EQ(bar.VisibleEndTime(), kNoon + CAnimationProgressBar::SpanSeconds(c.level) / 2);
        Check();
    }
    // Epoch milliseconds survive the pixel maths: the middle is the centre.
    bar.resize(1440, CAnimationProgressBar::kBarHeight);
    bar.SetScaleLevel(5);
    // Level 5 shows 720 s over 1440 px, 0.5 s a pixel. So x 721 is still kNoon and x 722 is one
    // second later.
    EXPECT_EQ(bar.XToTime(720), kNoon);
    EXPECT_EQ(bar.XToTime(721), kNoon + 0);
    EXPECT_EQ(bar.XToTime(722), kNoon + 1);
}

TEST_F(TimeBarFixture, LevelZeroAt1440PixelsTicksEveryTwoHoursOnLocalTime)
{
    EXPECT_EQ(bar.UtcOffset(), 8 * 3600);
    // At level 0, 1440 px hold 12 ticks of 120 px each. Each tick has six 20 px minor steps.
    EXPECT_FLOAT_EQ(bar.PixelsPerTick(), 120);
    EXPECT_FLOAT_EQ(bar.MinorTickSpacing(), 20);
    EXPECT_NEAR(bar.TimeToX(kNoon + 3600) - bar.TimeToX(kNoon), 60, 0.01);

    const auto ticks = bar.MajorTicks();
    // The list starts with the reference tick at the centre. Indices 1 to 6 step left down to x 0,
    // and index 7 starts the right side.
    ASSERT_EQ(ticks.size(), 14u);
    // Local noon is a tick: the reference tick stands in the middle.
    EXPECT_FLOAT_EQ(ticks[0].x, 720);
    EXPECT_EQ(ticks[0].label, QStringLiteral("12:00"));
    for (const auto &tick : ticks) {
        EXPECT_EQ(std::fmod(tick.x, 120.0f), 0.0f) << tick.x;
        // With the 8 h offset, every tick falls on a local even hour.
        EXPECT_EQ((tick.t + 8 * 3600) % 7200, 0) << tick.t;
    }
    // Local midnight, at the bar's left edge, is labelled "00:00".
    EXPECT_FLOAT_EQ(ticks[6].x, 0);
    EXPECT_EQ(ticks[6].label, QStringLiteral("00:00"));
    EXPECT_FLOAT_EQ(ticks[7].x, 840);
    EXPECT_EQ(ticks[7].label, QStringLiteral("14:00"));

    // The painted ticks: majors every 120 px down to row 7, minors every 20 px to row 3.
    const QImage image = bar.grab().toImage();
    // A pixel counts as lit when its red channel exceeds 80. Row 6 is checked first because minor
    // ticks reach only row 2.
    const auto lit = [&](int x, int y) { return qRed(image.pixel(x, y)) > 80; };
    int majors = 0, minors = 0;
    for (int x = 0; x < kWidth; ++x) {
        // The centre marker's 25 px would be counted as ticks, so they are skipped.
        if (std::abs(x - kWidth / 2) <= 12)
            continue; // the centre marker
        if (lit(x, 6)) {
            ++majors;
            EXPECT_EQ(x % 120, 0) << x;
        } else if (lit(x, 2)) {
            ++minors;
            EXPECT_EQ(x % 20, 0) << x;
        }
    }
    EXPECT_GE(majors, 10);
    EXPECT_GE(minors, 50);

    // Aligned labels: every third tick, counted from local midnight.
    bar.SetTickLabelsAligned(true);
    QStringList labels;
    for (const auto &tick : bar.MajorTicks())
        if (!tick.label.isEmpty())
            labels << tick.label;
    labels.sort();
    EXPECT_EQ(labels, QStringList({QStringLiteral("00:00"), QStringLiteral("00:00"), QStringLiteral("06:00"),
                                   QStringLiteral("12:00"), QStringLiteral("18:00")}));
}

TEST_F(TimeBarFixture, LevelsOutsideTheTableAreIgnored)
{
    QSignalSpy levels(&bar, &CAnimationProgressBar::SignalLevelChanged);
    for (int level : {-1, 6, 100}) {
        // Each refused level leaves level 0 in place and sends no level signal.
        bar.SetScaleLevel(level);
        EXPECT_EQ(bar.GetScaleLevel(), 0);
    }
    EXPECT_EQ(levels.count(), 0);
    bar.SetScaleLevel(3);
    EXPECT_EQ(bar.GetScaleLevel(), 3);
    EXPECT_FLOAT_EQ(bar.SecondsPerTick(), 600);
    EXPECT_EQ(levels.count(), 1);
    Check();
}

TEST_F(TimeBarFixture, OrdersTenMinutesApartGroupAtLevelZero)
{
    const int64_t ten = kNoon - 2 * 3600; // 10:00 local
    // B lies 600 s after A and joins its group. C lies 600 s after B but 1200 s after A, one full
    // level-0 gap, and starts a new group. The two events 25 min apart form two groups.
    bar.SetPosOrders({Order(ten + 5 * 60, "A"), Order(ten + 15 * 60, "B"), Order(ten + 25 * 60, "C")});
    bar.SetAlarmEvents({Event(ten + 5 * 60), Event(ten + 30 * 60)});
    bar.repaint();
    Check();
    const auto &groups = bar.PosGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].items.size(), 2u);
    EXPECT_EQ(groups[1].items.size(), 1u);
    EXPECT_EQ(groups[1].items[0].tradeNo, QStringLiteral("C"));
    // Squares sit at the first item's time, 16 px wide, 20 px above the bottom.
    EXPECT_EQ(groups[0].rect, QRect(int(bar.TimeToX(ten + 5 * 60)) - 8, 28, 16, 16));
    EXPECT_EQ(bar.AlarmGroups().size(), 2u);
}

TEST_F(TimeBarFixture, CountsAboveNinetyNineShowNinetyNineAndOneIsACircle)
{
    const QColor mark(255, 91, 0);
    std::vector<stPosOrderInfo> many;
    for (int i = 0; i < 150; ++i)
        many.push_back(Order(kNoon - 3600 + i));
    many.push_back(Order(kNoon + 3 * 3600));
    bar.SetPosOrders(many);
    bar.repaint();
    ASSERT_EQ(bar.PosGroups().size(), 2u);
    EXPECT_EQ(bar.PosGroups()[0].items.size(), 150u);
    const QImage image = bar.grab().toImage();
    const QRect square = bar.PosGroups()[0].rect;
    const QRect circle = bar.PosGroups()[1].rect;
    // A filled square reaches its corners, a circle does not.
    EXPECT_EQ(QColor(image.pixel(square.topLeft() + QPoint(2, 2))), mark);
    EXPECT_NE(QColor(image.pixel(circle.topLeft() + QPoint(2, 2))), mark);
    EXPECT_EQ(QColor(image.pixel(circle.center() + QPoint(0, 6))), mark);
    SaveShot(image, QStringLiteral("timebar_counts.png"));
}

TEST_F(TimeBarFixture, SegmentsPaintWhereTheirTimeLies)
{
    const QColor segment(78, 111, 174);
    RecordFrameVector frames(2);
    frames[0].tStartTime = kNoon - 2 * 3600;
    frames[0].tEndTime = kNoon - 3600;
    frames[1].tStartTime = kNoon + 3 * 86400; // farther than a span: not drawn
    frames[1].tEndTime = kNoon + 3 * 86400 + 3600;
    bar.SetRecordFrames(frames);
    const QImage image = bar.grab().toImage();
    const int inside = int(bar.TimeToX(kNoon - 5400));
    // Row 36 lies inside the recording band and row 20 above it. The half hour after noon has no
    // recording.
    EXPECT_EQ(QColor(image.pixel(inside, 36)), segment);
    EXPECT_NE(QColor(image.pixel(int(bar.TimeToX(kNoon + 1800)), 36)), segment);
    EXPECT_NE(QColor(image.pixel(inside, 20)), segment);
    // The one-pixel black line at the bottom.
    EXPECT_EQ(QColor(image.pixel(inside, 47)), QColor(Qt::black));
}

// A recording over the whole view ends before the zoom strip instead of
// running on under it, at every width and level.
TEST_F(TimeBarFixture, TheRecordingBandEndsBeforeTheZoomStrip)
{
    const QColor segment(78, 111, 174);
    RecordFrameVector frames(1);
    frames[0].tStartTime = kNoon - 3 * 86400;
    frames[0].tEndTime = kNoon + 3 * 86400;
    bar.SetRecordFrames(frames);
    const int row = CAnimationProgressBar::kBarHeight - 12;
    for (int width : {1440, 613}) {
        for (int level : {0, 5}) {
            SCOPED_TRACE(testing::Message() << width << " px, level " << level);
            bar.resize(width, CAnimationProgressBar::kBarHeight);
            bar.SetScaleLevel(level);
            const QRect strip = bar.ScaleStrip()->geometry();
            ASSERT_TRUE(bar.rect().contains(strip));
            // The bar's own paint, without the strip standing over it.
            QImage own(bar.size(), QImage::Format_RGB32);
            // Only the bar's own background and paint are rendered, not its children, so the strip
            // does not cover the band being measured.
            bar.render(&own, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            int last = -1;
            for (int x = 0; x < width; ++x)
                if (QColor(own.pixel(x, row)) == segment)
                    last = x;
            // The band's last pixel must fall within the 8 px before the strip's left edge.
            EXPECT_LT(last, strip.left()) << "the band runs under the strip";
            EXPECT_GE(last, strip.left() - 8) << "the band stops short";
            EXPECT_EQ(QColor(own.pixel(width / 4, row)), segment);
        }
    }
    bar.resize(kWidth, CAnimationProgressBar::kBarHeight);
    bar.SetScaleLevel(0);
    SaveShot(bar.grab().toImage(), QStringLiteral("timebar-band-end.png"));
}

TEST_F(TimeBarFixture, TickLabelsAndTheHoverTimeAreWholeAndReadable)
{
    for (int width : {1440, 1000, 613}) {
        SCOPED_TRACE(width);
        bar.resize(width, CAnimationProgressBar::kBarHeight);
        int shown = 0;
        for (const CAnimationProgressBar::stTick &tick : bar.MajorTicks()) {
            const QRectF r = bar.TickLabelRect(tick);
            // An empty rectangle marks a label that is not shown.
            if (r.isEmpty())
                continue;
            ++shown;
            EXPECT_GE(r.left(), 0) << tick.label.toStdString();
            EXPECT_LE(r.right(), width) << tick.label.toStdString();
            QFont font(QStringLiteral("Microsoft YaHei UI"));
            font.setPixelSize(12);
            const QFontMetricsF m(font);
            // Each shown label's rectangle is wide and tall enough for its text at 12 px.
            EXPECT_GE(r.width(), m.horizontalAdvance(tick.label));
            EXPECT_GE(r.height(), m.height());
        }
        EXPECT_GT(shown, 3);
    }
    bar.resize(kWidth, CAnimationProgressBar::kBarHeight);
    // The hover time at either end and in the middle: whole, on its own
    // background over the tick labels.
    QEvent enter(QEvent::Enter);
    // The enter event makes the bar show the hover time for the moves below.
    QApplication::sendEvent(&bar, &enter);
    for (int x : {2, kWidth / 2, kWidth - 2}) {
        SCOPED_TRACE(x);
        Move(x, Qt::NoButton);
        const QRect box = bar.HoverTextRect();
        EXPECT_TRUE(bar.rect().contains(box));
        QFont font(QStringLiteral("Microsoft YaHei UI"));
        font.setPixelSize(12);
        EXPECT_GE(box.width(), QFontMetrics(font).horizontalAdvance(bar.HoverText()));
        const QImage image = bar.grab().toImage();
        // The box's bottom corners show its own dark background, which proves the box is painted
        // whole over the labels.
        EXPECT_EQ(QColor(image.pixel(box.left(), box.bottom())), QColor(51, 51, 51));
        EXPECT_EQ(QColor(image.pixel(box.right(), box.bottom())), QColor(51, 51, 51));
    }
}

TEST_F(TimeBarFixture, TheHoverTimeCoversNoTickLabel)
{
    for (int level : {0, 3, 5}) {
        SCOPED_TRACE(level);
        bar.SetScaleLevel(level);
        QEvent leave(QEvent::Leave);
        // Leaving first records every label's place with no hover box on the bar.
        QApplication::sendEvent(&bar, &leave);
        std::vector<QRectF> before;
        for (const CAnimationProgressBar::stTick &tick : bar.MajorTicks())
            before.push_back(bar.TickLabelRect(tick));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&bar, &enter);
        for (const CAnimationProgressBar::stTick &under : bar.MajorTicks()) {
            if (under.x < 0 || under.x >= kWidth)
                continue;
            SCOPED_TRACE(under.label.toStdString());
            Move(int(under.x), Qt::NoButton);
            const QRect box = bar.HoverTextRect();
            const std::vector<CAnimationProgressBar::stTick> ticks = bar.MajorTicks();
            ASSERT_EQ(ticks.size(), before.size());
            for (size_t i = 0; i < ticks.size(); ++i) {
                const QRectF label = bar.TickLabelRect(ticks[i]);
                EXPECT_FALSE(label.intersects(box)) << ticks[i].label.toStdString();
                // Only the labels under the box give way.
                if (!before[i].intersects(box)) {
                    EXPECT_EQ(label, before[i]) << ticks[i].label.toStdString();
                }
            }
            if (level == 0 && under.label == QLatin1String("06:00"))
                SaveShot(bar.grab().toImage(), QStringLiteral("timebar-hover.png"));
        }
    }
}

TEST_F(TimeBarFixture, MarksOutsideTheViewAreGroupedOffScreen)
{
    // At level 5 the view spans 720 s, so orders days away and an alarm in 1971 still form groups,
    // with rectangles placed off the bar.
    bar.SetPosOrders({Order(kNoon - 3 * 86400), Order(kNoon), Order(kNoon + 5 * 86400)});
    bar.SetAlarmEvents({Event(QDateTime(QDate(1971, 1, 1), QTime(0, 0)).toSecsSinceEpoch())});
    bar.SetScaleLevel(5);
    bar.repaint();
    Check();
    const auto &groups = bar.PosGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_LT(groups[0].rect.right(), 0);
    EXPECT_TRUE(bar.rect().contains(groups[1].rect));
    EXPECT_GT(groups[2].rect.left(), kWidth);
    ASSERT_EQ(bar.AlarmGroups().size(), 1u);
    EXPECT_LT(bar.AlarmGroups()[0].rect.right(), 0);
}

TEST_F(TimeBarFixture, ClearingAnEmptyBarOnlyRepaints)
{
    // Clearing an empty bar logs nothing. Clearing after an order leaves no order groups.
    bar.ClearRecords();
    EXPECT_TRUE(log.isEmpty());
    bar.SetPosOrders({Order(kNoon)});
    bar.ClearRecords();
    EXPECT_TRUE(bar.PosGroups().empty());
    Check();
}

} // namespace
