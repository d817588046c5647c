/*
 * Tests the pure helpers behind CPieChartWidget (ring labels, legend row positions, gauge needle
 * angles). The tests also check that only a real style change repaints and that the cached side
 * follows resizes. For CPieChartGroupBox, they check which parts each style shows and that the
 * legend is filled only once. CountingChart counts its paints, and Values builds named test
 * elements with distinct colours.
 */
#include "../PieChartGroupBoxUi.h"
#include "pellix/media/charts/CPieChartGroupBox.h"
#include "pellix/media/charts/CPieChartWidget.h"
#include "../PieChartGeometry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>

#include <cmath>

namespace {

using namespace Pellix;

// Counts its own paints to show what repaints.
class CountingChart : public CPieChartWidget {
public:
    // Incremented in paintEvent before the base paint runs.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        CPieChartWidget::paintEvent(event);
    }
};

// Names are E0, E1 and so on. The colour grows by 0x102030 before each use, so the first element
// is 0xff3060b0.
QList<PieChartStruct> Values(std::initializer_list<double> values)
{
    QList<PieChartStruct> list;
    unsigned color = 0xff204080;
    for (double v : values)
        list.append({QString("E%1").arg(list.size()), color += 0x102030, v});
    return list;
}

// Value labels: 1000000 prints as "1e+06", 2.5 as "2.5", and zero or negative values get "".
// DrawTypeNone gives no labels, and an unknown type gives "" for each element.
TEST(CPieChartWidget, RingLabels)
{
    EXPECT_EQ(PieChartGeometry::RingLabels(Values({1000000, 2.5, 0, -1}), DrawTypeValue),
              QStringList({"1e+06", "2.5", "", ""}));
    EXPECT_TRUE(PieChartGeometry::RingLabels(Values({1, 2}), DrawTypeNone).isEmpty());
    EXPECT_EQ(PieChartGeometry::RingLabels(Values({1}), static_cast<DrawType>(5)), QStringList({""}));
    const auto slices = PieChartGeometry::Slices(Values({1, 0, 3}), 0);
    EXPECT_EQ(slices[1].span, 0);
}

// For height 300 and 6 rows: top 90, rows 24 apart from 114 to 234, total at 250 and separator at
// 258. The last checks show rounding (7.9 + 0.2 gives 8) next to truncation (7.9 gives "7").
TEST(CPieChartWidget, LegendRowsSeparatorAndTotal)
{
    const auto rows = PieChartGeometry::LegendStyleRows(300, 6);
    EXPECT_EQ(rows.top, 90);
    EXPECT_EQ(rows.rows.first(), 90 + 24);
    EXPECT_EQ(rows.rows.last(), 90 + 144);
    EXPECT_EQ(rows.separator, 90 + 168);
    EXPECT_EQ(rows.total, 90 + 160);
    EXPECT_EQ(qRound(7.9 + 0.2), 8);
    EXPECT_EQ(QString::number(qint64(7.9)), "7");
}

// Needle angles are in radians and converted to degrees, rounded to thousandths. {0, 1, 0} and
// {1.9} give 90, {1, 1} gives 45 and 135, and {0, 2} or no values give no needle.
TEST(CPieChartWidget, GaugeNeedles)
{
    const struct {
        std::initializer_list<double> values;
        QVector<double> degrees;
    } cases[] = {{{0, 1, 0}, {90}}, {{1.9}, {90}}, {{1, 1}, {45, 135}}, {{0, 2}, {}}, {{}, {}}};
    for (const auto& c : cases) {
        QVector<double> degrees;
        for (double r : PieChartGeometry::GaugeNeedles(Values(c.values)))
            degrees << std::round(r * 180 / M_PI * 1000) / 1000;
        EXPECT_EQ(degrees, c.degrees);
    }
}

// Switching to DrawStyleNone and back to the ring before events run causes no extra paint. A
// change to the legend style does repaint. Side() keeps its value until the next resize.
TEST(CPieChartWidget, StylesPaintAndOnlyRealChangesRepaint)
{
    CountingChart chart;
    chart.resize(400, 200);
    chart.show();
    chart.PrepareElements(Values({1, 0, 1}));
    QApplication::processEvents();
    const int painted = chart.paints;
    chart.SetDrawStyle(DrawStyleNone);
    chart.SetDrawStyle(DrawStyleRing);
    QApplication::processEvents();
    EXPECT_EQ(chart.paints, painted);
    const int ringSide = chart.Side();
    chart.SetDrawStyle(DrawStyleLegend);
    QApplication::processEvents();
    EXPECT_GT(chart.paints, painted);
    EXPECT_EQ(chart.Side(), ringSide);  // kept until the next resize
    chart.resize(400, 201);
    EXPECT_EQ(chart.Side(), 200);

    // The gauge over one element: upper half in its colour, needle up.
    chart.SetDrawStyle(DrawStyleGauge);
    chart.PrepareElements({{"Only", 0xff00aa00, 1}});
    const QImage gauge = chart.grab().toImage();
    EXPECT_EQ(gauge.pixelColor(110, 150), QColor(0, 0xaa, 0));
    // An empty gauge paints nothing (and divides by nothing).
    chart.ClearAllElements();
    const QImage empty = chart.grab().toImage();
    // An empty gauge paints only the background, so a point in the gauge area matches the corner.
    EXPECT_EQ(empty.pixelColor(110, 150), empty.pixelColor(1, 199));
}

// The default style is 1: icon and information widget hidden, module label centred, information
// text ignored. Ring style is 0, mirrored in m_istyle, with the icon shown, the label left-aligned
// and the text accepted. A second PrepareElements leaves the legend from the first call.
TEST(CPieChartGroupBox, PartsPerStyleAndLegendFilledOnce)
{
    CPieChartGroupBox box;
    const PieChartGroupBoxUi& ui = box.Form();
    EXPECT_EQ(box.objectName(), "PieChartGroupBoxUi");
    EXPECT_EQ(box.GetStyle(), 1);
    EXPECT_TRUE(ui.pIconLabel->isHidden());
    EXPECT_TRUE(ui.pInfomationWidget->isHidden());
    EXPECT_EQ(ui.pModuleLabel->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    box.SetInformationLabelText("ignored");
    EXPECT_EQ(ui.pPieChartWidget->InformationLabel()->text(), "");

    box.SetDrawStyle(DrawStyleRing);
    EXPECT_EQ(box.GetStyle(), 0);
    EXPECT_EQ(box.property("m_istyle").toInt(), 0);
    EXPECT_FALSE(ui.pIconLabel->isHidden());
    EXPECT_EQ(ui.pModuleLabel->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    box.SetInformationLabelText("3 of 4 online");
    EXPECT_EQ(ui.pPieChartWidget->InformationLabel()->text(), "3 of 4 online");

    box.PrepareElements(Values({1, 2}));
    box.PrepareElements(Values({1, 2, 3}));
    EXPECT_EQ(ui.pInfomationWidget->layout()->count(), 2);
}

}  // namespace
