/*
 * Tests the legend widget, the PieChartGeometry helpers and CHollowPieChart. PieChartGeometry
 * slices use sixteenths of a degree, and the tests also check its two-line hole text. For the
 * chart, the tests cover click hits in the click style, the fill when every value is zero, the
 * texts each style paints, legend eliding, text kept inside a narrow chart, and an unclipped
 * centre number. Painted texts and their rectangles come from PellixTest::PaintedTexts; pixel
 * checks come from grab(), which forces a paint.
 */
#include "pellix/media/charts/CHollowPieChart.h"
#include "pellix/media/charts/CInfomationFrame.h"
#include "pellix/media/charts/CTitleInformationWidget.h"
#include "../PieChartGeometry.h"

#include "PaintedTexts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

using namespace Pellix;

// Three opaque elements, A red, B green and C blue, each with value 1 unless values are given.
QList<PieChartStruct> Three(double a = 1, double b = 1, double c = 1)
{
    return {{"A", 0xffff0000, a}, {"B", 0xff00ff00, b}, {"C", 0xff0000ff, c}};
}

// The legend is 60 px high by default. LayoutElements builds the layout on its first call only: a
// later list is ignored and the count stays 2. An empty first call also fixes the layout, which
// then stays empty.
TEST(CTitleInformationWidget, LaysOutOnceEvenAfterAnEmptyList)
{
    CTitleInformationWidget legend;
    EXPECT_EQ(legend.height(), 60);
    // 0x803366cc has alpha 0x80. The swatch's style sheet drops the alpha and keeps rgb(51, 102,
    // 204), that is 0x33, 0x66 and 0xcc.
    legend.LayoutElements({TitleBar("Online", 0x803366cc), TitleBar("", 0xff000000)});
    ASSERT_NE(legend.layout(), nullptr);
    EXPECT_EQ(legend.layout()->count(), 2);
    legend.LayoutElements({TitleBar("Other", 0)});
    EXPECT_EQ(legend.layout()->count(), 2);

    CTitleInformationWidget empty;
    empty.LayoutElements({});
    empty.LayoutElements({TitleBar("Late", 0)});
    EXPECT_EQ(empty.layout()->count(), 0);

    const auto frames = legend.findChildren<CInfomationFrame*>();
    ASSERT_EQ(frames.size(), 2);
    const auto labels = frames[0]->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->styleSheet(), "background-color: rgb(51, 102, 204);");
    // The frame's first label is a 15 by 10 colour swatch and its second label holds the name.
    EXPECT_EQ(labels[0]->size(), QSize(15, 10));
    EXPECT_EQ(labels[1]->text(), "Online");
}

// Angles are in sixteenths of a degree, so 5760 is a full turn and a start of 1440 is 90 degrees.
// Three equal values each span 1920 (120 degrees), starting at 1440, 3360 and 5280. The first
// slice ends at 90 + 120 = 210 degrees.
TEST(PieChartGeometry, SlicesTruncateOnlyWhenDrawnAndZeroSumFillsWithTheFirst)
{
    const auto equal = PieChartGeometry::Slices(Three(), 1440);
    ASSERT_EQ(equal.size(), 3);
    EXPECT_EQ(equal[0].start, 1440);
    EXPECT_EQ(equal[1].start, 3360);
    EXPECT_EQ(equal[2].start, 5280);
    EXPECT_EQ(equal[0].span, 1920);
    EXPECT_DOUBLE_EQ(equal[0].endDegrees, 90 + 120);

    const QList<PieChartStruct> zeros = Three(0, 0, 0);
    // When the sum is zero, the first slice takes the whole 5760 and the others get 0. The
    // caller's list keeps its zeros.
    const auto zero = PieChartGeometry::Slices(zeros, 1440);
    EXPECT_EQ(zero[0].span, 5760);
    EXPECT_EQ(zero[1].span, 0);
    EXPECT_EQ(zeros[0].dValue, 0.0);  // the rule works on a copy
}

TEST(PieChartGeometry, HoleTextLines)
{
    const struct {
        QString content;
        QStringList lines;
    } cases[] = {{"12|34|56", {"12", "56"}}, {"12", {"12", ""}}, {"|12", {"12", ""}}, {"", {"", ""}}};
    for (const auto& c : cases)
        EXPECT_EQ(PieChartGeometry::HoleLines(c.content), c.lines) << qPrintable(c.content);
}

struct ClickCase {
    const char* what;
    QPointF pos;
    Qt::MouseButton button;
    // -1 means the signal is not emitted. Otherwise the signal must fire once, with true for 1 and
    // false for 0.
    int expected;  // -1 none, 0 false, 1 true
};

// Style7 is the click style and slice B (index 1) is marked as an exception. Only a left-button
// release inside the ring emits, true for B and false for the other slices; the hole and the exact
// centre report false.
TEST(CHollowPieChart, ClickStyleResolvesSlicesAndExceptions)
{
    CHollowPieChart chart;
    chart.SetDrawStyle(CHollowPieChart::Style7);
    chart.PrepareElements(Three());
    chart.SetExceptionItems({1});
    chart.resize(200, 200);
    // grab() paints, and the paint sets the radius (half of the 200 px side) and the slice
    // boundaries that clicks are tested against.
    chart.grab();
    EXPECT_DOUBLE_EQ(chart.Radius(), 100);
    ASSERT_EQ(chart.Boundaries().size(), 3);
    // Slices from twelve o'clock counter-clockwise: A up-left, B bottom, C right.
    const ClickCase cases[] = {
        {"hole, in A", {95, 95}, Qt::LeftButton, 0},
        {"B", {100, 180}, Qt::LeftButton, 1},
        {"C", {180, 100}, Qt::LeftButton, 0},
        {"twelve o'clock just left", {99.5, 20}, Qt::LeftButton, 0},
        {"twelve o'clock just right", {100.5, 20}, Qt::LeftButton, 0},
        {"centre", {100, 100}, Qt::LeftButton, 0},
        {"outside", {199, 199}, Qt::LeftButton, -1},
        {"right button", {100, 180}, Qt::RightButton, -1},
    };
    for (const ClickCase& c : cases) {
        QSignalSpy spy(&chart, &CHollowPieChart::SignalClickedException);
        QMouseEvent release(QEvent::MouseButtonRelease, c.pos, c.button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &release);
        if (c.expected < 0) {
            EXPECT_EQ(spy.count(), 0) << c.what;
        } else {
            ASSERT_EQ(spy.count(), 1) << c.what;
            EXPECT_EQ(spy[0][0].toBool(), c.expected == 1) << c.what;
        }
    }
    // Twelve o'clock sits between C's end and A's start: half a pixel right of it hits C (index
    // 2), half a pixel left hits A (index 0).
    EXPECT_EQ(PieChartGeometry::HollowHitIndex({100.5, 20}, {100, 100}, 100, chart.Boundaries()), 2);
    EXPECT_EQ(PieChartGeometry::HollowHitIndex({99.5, 20}, {100, 100}, 100, chart.Boundaries()), 0);

    // Leaving the click style forgets its ring: clicks report nothing.
    chart.SetDrawStyle(CHollowPieChart::Style1);
    chart.grab();
    QSignalSpy spy(&chart, &CHollowPieChart::SignalClickedException);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, 180), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&chart, &release);
    EXPECT_EQ(spy.count(), 0);
}

TEST(CHollowPieChart, AllZeroValuesFillTheRingWithTheFirst)
{
    CHollowPieChart chart;
    // Real values come first, then the style, then all zeros. The ring must follow the last list,
    // not keep the earlier slices.
    chart.PrepareElements(Three());
    chart.SetDrawStyle(CHollowPieChart::Style3);
    chart.resize(200, 200);
    chart.PrepareElements(Three(0, 0, 0));
    const QImage ring = chart.grab().toImage();
    EXPECT_EQ(ring.pixelColor(100, 100), QColor(Qt::white));  // hole
    // The 200 px chart's ring covers y = 8 at the top and x = 192 at the right. Both pixels show
    // A's red because A fills the whole ring.
    EXPECT_EQ(ring.pixelColor(100, 8), QColor(Qt::red));      // top of the ring
    EXPECT_EQ(ring.pixelColor(192, 100), QColor(Qt::red));    // the first fills it all
}

// Each style paints the ring and its own set of texts: the title, the
// legend's names, their values (whole numbers) and the hole's text.
TEST(CHollowPieChart, EveryStylePaintsWithTextsAndLegend)
{
    // Which texts each style is expected to paint.
    struct Case {
        CHollowPieChart::DrawStyle style;
        bool title;
        bool legend;
        bool values;
        bool hole;
    } cases[] = {
        {CHollowPieChart::Style1, true, true, true, false},    {CHollowPieChart::Style2, true, true, false, true},
        {CHollowPieChart::Style3, false, false, false, true},  {CHollowPieChart::Style4, true, true, true, false},
        {CHollowPieChart::Style5, true, true, false, true},    {CHollowPieChart::Style6, false, false, false, true},
        {CHollowPieChart::Style7, false, false, false, false},
    };
    CHollowPieChart chart;
    chart.resize(420, 220);
    // Values are shown as whole numbers, so 7.9 is expected as "7" (truncated, not rounded). The
    // negative value is in the list as well.
    chart.PrepareElements({{"Online", 0xff3a9a5a, 7.9}, {"Offline", 0xffcc3333, -2.5}, {"Idle", 0xff888888, 5}});
    chart.SetTitle("Devices");
    chart.SetContent("12|34|56");
    for (const Case& c : cases) {
        // The trace shows the 1-based number, matching the names Style1 to Style7.
        SCOPED_TRACE(int(c.style) + 1);
        chart.SetDrawStyle(c.style);
        const QImage image = chart.grab().toImage();
        bool ring = false;
        // Scans until the first pixel in the first slice's colour, 0x3a9a5a, is found.
        for (int y = 0; y < image.height() && !ring; ++y) {
            for (int x = 0; x < image.width() && !ring; ++x) {
                ring = image.pixelColor(x, y) == QColor(0x3a, 0x9a, 0x5a);
            }
        }
        EXPECT_TRUE(ring) << "the first slice's colour is not painted";
        const QStringList texts = PellixTest::PaintedTexts(&chart).Texts();
        const std::string shown = texts.join('|').toStdString();
        EXPECT_EQ(texts.contains(QStringLiteral("Devices")), c.title) << shown;
        EXPECT_EQ(texts.contains(QStringLiteral("Online")), c.legend) << shown;
        EXPECT_EQ(texts.contains(QStringLiteral("Idle")), c.legend) << shown;
        EXPECT_EQ(texts.contains(QStringLiteral("7")) && texts.contains(QStringLiteral("5")), c.values) << shown;
        // Matched by prefix because the hole's first line comes from "12|34|56" and starts with
        // "12".
        EXPECT_EQ(!texts.filter(QRegularExpression(QStringLiteral("^12"))).isEmpty(), c.hole) << shown;
    }
}

// Style 1 elides a legend name only above 100 px: names that fit are drawn
// whole, whatever their fractional width.
TEST(CHollowPieChart, LegendNamesThatFitAreDrawnWhole)
{
    const QString longName = QStringLiteral("Unconfigured cameras of the north gate");
    // Styles 1 and 4 draw the legend names in full when they fit. The long name is shortened but
    // still starts with "Unconfig".
    for (const auto style : {CHollowPieChart::Style1, CHollowPieChart::Style4}) {
        SCOPED_TRACE(int(style));
        CHollowPieChart chart;
        chart.resize(420, 220);
        chart.PrepareElements({{"Online", 0xff3a9a5a, 7}, {"Offline", 0xffcc3333, 2}, {longName, 0xff888888, 5}});
        chart.SetDrawStyle(style);
        const QStringList texts = PellixTest::PaintedTexts(&chart).Texts();
        EXPECT_TRUE(texts.contains(QStringLiteral("Online"))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("Offline"))) << texts.join('|').toStdString();
        EXPECT_FALSE(texts.contains(longName));
        EXPECT_FALSE(texts.filter(QStringLiteral("Unconfig")).isEmpty());
    }
    // ElideAbove leaves "Offline" whole at 200 px and ends it with an ellipsis (U+2026) at 30 px.
    EXPECT_EQ(PieChartGeometry::ElideAbove(QFont(), QStringLiteral("Offline"), 200), QStringLiteral("Offline"));
    EXPECT_TRUE(PieChartGeometry::ElideAbove(QFont(), QStringLiteral("Offline"), 30).endsWith(QChar(0x2026)));
}

// A chart as narrow as the gallery's: every title, legend and hole text ends
// inside it. Style 5's legend names start far right and used to run past the
// edge ("Unconfigured" cut to "Unconfigurec").
TEST(CHollowPieChart, TextsEndInsideANarrowChart)
{
    // Uses the gallery's 300 by 160 size for all seven styles. Each painted text's right edge must
    // lie within the width, with 0.01 slack for fractional rectangles.
    for (int style = CHollowPieChart::Style1; style <= CHollowPieChart::Style7; ++style) {
        SCOPED_TRACE(style + 1);
        CHollowPieChart chart;
        chart.resize(300, 160);
        chart.PrepareElements({{QStringLiteral("Online"), 0xff3a9a5a, 42},
                               {QStringLiteral("Offline"), 0xffcc3333, 7},
                               {QStringLiteral("Recording"), 0xff3366cc, 18},
                               {QStringLiteral("Unconfigured"), 0xffaaaaaa, 5}});
        chart.SetTitle(QStringLiteral("Cameras"));
        chart.SetContent(QStringLiteral("72|cams"));
        chart.SetDrawStyle(static_cast<CHollowPieChart::DrawStyle>(style));
        const PellixTest::PaintedTexts painted(&chart);
        for (const PellixTest::PaintedTexts::Item& item : painted.Items()) {
            EXPECT_LE(item.rect.right(), chart.width() + 0.01)
                << item.text.toStdString() << " ends at " << item.rect.right();
        }
        // Style 5 must still draw the long legend name, shortened, not drop it.
        if (style == CHollowPieChart::Style5) {
            EXPECT_FALSE(painted.Texts().filter(QStringLiteral("Unconfig")).isEmpty());
        }
    }
}

// Rows from the first to the last that hold a pixel darker than `level`.
int InkHeight(const QImage& image, const QRect& area, int level = 100)
{
    // top stays -1 until a row with ink is found. Each row stops at its first dark pixel. Ink on
    // rows 40 to 52 gives 52 - 40 + 1 = 13, and no ink gives 0.
    int top = -1;
    int bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // qGray runs from 0 to 255, so the default level of 100 counts only fairly dark
            // pixels.
            if (qGray(image.pixel(x, y)) < level) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

// The ring's centre number is drawn whole: as tall as the same digits drawn
// without any box.
TEST(CHollowPieChart, CentreNumbersAreNotCut)
{
    // Each row pairs a style that draws a centre number with the font used for the reference
    // drawing of the same digits.
    const struct {
        CHollowPieChart::DrawStyle style;
        QFont font;
    } rows[] = {
        {CHollowPieChart::Style5,
         [] {
             QFont f(QStringLiteral("bold"));
             f.setPointSize(17);
             return f;
         }()},
        {CHollowPieChart::Style6,
         [] {
             QFont f(QStringLiteral("Segoe UI"));
             f.setPointSize(17);
             return f;
         }()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.style));
        CHollowPieChart chart;
        chart.resize(420, 220);
        // Light slices: only the number is dark.
        chart.PrepareElements({{"A", 0xffffd0d0, 1}, {"B", 0xffd0ffd0, 1}});
        chart.SetContent(QStringLiteral("72"));
        chart.SetDrawStyle(row.style);
        const QImage shot = chart.grab().toImage();
        // Only ink inside the hole's square, clipped to the image, is measured.
        const QRectF hole = PieChartGeometry::HollowPieSquare(row.style, 420, 220);
        const int drawn = InkHeight(shot, hole.toAlignedRect().intersected(shot.rect()));

        // The same digits drawn centred on a white 200 by 100 image, with no box to cut them, give
        // the full ink height.
        QImage reference(200, 100, QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            QPainter painter(&reference);
            painter.setFont(row.font);
            painter.setPen(Qt::black);
            painter.drawText(QRect(0, 0, 200, 100), Qt::AlignCenter, QStringLiteral("72"));
        }
        const int whole = InkHeight(reference, reference.rect());
        ASSERT_GT(whole, 0);
        // One row of slack: with a reference height of 17, the chart's number must be at least 16
        // rows tall.
        EXPECT_GE(drawn, whole - 1);
    }
}

}  // namespace
