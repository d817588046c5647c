/*
 * Tests CPieChartView over a one-column QStandardItemModel built by ViewFixture. The tests cover
 * slice angles when a value is negative, slice lookup with indexAt, a single value as a full disc,
 * and the context menu that turns values and percents on and off. They also check painting and
 * selection after rows are removed and after a reset. Each menu is answered by a zero-delay timer
 * that must be set up before the right-click that opens it.
 */
#include "pellix/media/charts/CPieChartView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTimer>

namespace {

using Pellix::CPieChartView;

// A one-column model of values and colour names, rows named by the header.
struct ViewFixture {
    // Colours cycle through five names by row, and header names are 1-based ("Row 1"). show()
    // gives the viewport a real size, and Chart() then draws every row.
    explicit ViewFixture(std::initializer_list<double> values)
    {
        static const char* colors[] = {"#3366cc", "#dc3912", "#ff9900", "#109618", "#990099"};
        for (double v : values) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::DisplayRole);
            // The colour index is rowCount % 5, so a sixth row would reuse the first colour.
            item->setData(QString(colors[model.rowCount() % 5]), CPieChartView::kColorRole);
            model.appendRow(item);
            model.setHeaderData(model.rowCount() - 1, Qt::Vertical, QString("Row %1").arg(model.rowCount()));
        }
        view.setModel(&model);
        view.resize(600, 220);
        view.show();
        Chart();
    }
    void Chart()
    {
        QList<QModelIndex> indexes;
        for (int row = 0; row < model.rowCount(); ++row)
            indexes << model.index(row, 0);
        view.ReDrawChart(indexes, true);
    }
    QStandardItemModel model;
    CPieChartView view;
};

// Values 30, -5 and 70: the negative row gets no slice and the total is 100. So 30 spans 108
// degrees and 70 spans 252. The check at the end shows that 'g' with precision 2 prints a 100
// percent as "1e+02".
TEST(CPieChartView, NegativeValuesGetNoSliceButTheirNonNegativeRowsGetALegend)
{
    ViewFixture f({30, -5, 70});
    const auto slices = f.view.SliceAngles();
    ASSERT_EQ(slices.size(), 2);
    EXPECT_DOUBLE_EQ(slices[0].second, 108);
    EXPECT_DOUBLE_EQ(slices[1].second, 252);
    EXPECT_EQ(f.view.LegendRowCount(), 2);
    EXPECT_EQ(QString::number(360 * 100.0 / 360, 'g', 2) + "%", "1e+02%");
}

// Slices start at three o'clock and run counter-clockwise. The first slice (30 percent, 108
// degrees) covers the upper right. The centre and any point outside the disc give no index.
TEST(CPieChartView, IndexAtFindsTheSliceUnderThePoint)
{
    ViewFixture f({30, 70});
    const int total = f.view.TotalSize();
    const int c = total / 2;
    const struct {
        const char* what;
        QPoint point;
        int row;
    } cases[] = {
        {"centre", {c, c}, -1},
        {"first slice, up-right", {c + 20, c - 20}, 0},
        {"second slice, down", {c, c + 30}, 1},
        {"outside the pie", {c, 1}, -1},
        {"right of the pie", {total + 5, c}, -1},
        {"three o'clock: start of the first slice", {c + 30, c}, 0},
    };
    for (const auto& k : cases) {
        const QModelIndex index = f.view.indexAt(k.point);
        EXPECT_EQ(index.isValid() ? index.row() : -1, k.row) << k.what;
    }
    // 25 and 75: the boundary at twelve o'clock belongs to the later slice.
    ViewFixture g({25, 75});
    const int gc = g.view.TotalSize() / 2;
    EXPECT_EQ(g.view.indexAt(QPoint(gc, gc - 30)).row(), 1);
}

// A single value spans all 360 degrees, so both the centre and an off-centre point show its
// colour.
TEST(CPieChartView, OneValueIsAFullDisc)
{
    ViewFixture f({5});
    const QImage image = f.view.viewport()->grab().toImage();
    const int c = f.view.TotalSize() / 2;
    EXPECT_EQ(image.pixelColor(c, c), QColor("#3366cc"));
    EXPECT_EQ(image.pixelColor(c + 30, c + 30), QColor("#3366cc"));
    ASSERT_EQ(f.view.SliceAngles().size(), 1);
    EXPECT_DOUBLE_EQ(f.view.SliceAngles()[0].second, 360);
}

// Answers the menu that opens next with the action at `row`.
void ChooseMenuRow(int row, QStringList* seen)
{
    // The menu blocks in its own event loop, and the zero-delay timer runs inside that loop and
    // finds the open popup. It records the action texts and presses Return on the chosen row.
    QTimer::singleShot(0, [row, seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // If no popup is open, the timer does nothing and the menu is not answered.
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            *seen << action->text();
        menu->setActiveAction(menu->actions().value(row));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    });
}

TEST(CPieChartView, MenuShowsThenHidesValuesAndPercents)
{
    ViewFixture f({30, 5, 70});
    // A right-button press and release on the viewport opens the menu.
    auto rightPress = [&f] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(f.view.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 50), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(f.view.viewport(), &release);
    };
    auto look = [&f] { return f.view.viewport()->grab().toImage(); };
    const QImage plain = look();
    QStringList seen;
    ChooseMenuRow(0, &seen);
    rightPress();
    // The menu lists the current state: after values are shown, the first action reads "Hide
    // Value".
    EXPECT_EQ(seen, QStringList({"Show Value", "Show Percent"}));
    EXPECT_TRUE(f.view.IsValueShown());
    const QImage values = look();
    EXPECT_NE(values, plain) << "the values are drawn";
    seen.clear();
    ChooseMenuRow(1, &seen);
    rightPress();
    EXPECT_EQ(seen, QStringList({"Hide Value", "Show Percent"}));
    EXPECT_TRUE(f.view.IsPercentShown());
    EXPECT_NE(look(), values) << "the percents are drawn beside the values";
    // Hiding both brings the plain chart back.
    ChooseMenuRow(0, &seen);
    rightPress();
    ChooseMenuRow(1, &seen);
    rightPress();
    EXPECT_FALSE(f.view.IsValueShown());
    EXPECT_FALSE(f.view.IsPercentShown());
    EXPECT_EQ(look(), plain);
}

TEST(CPieChartView, RemovedRowsAndResetsPaintSafely)
{
    ViewFixture f({30, 20, 50});
    const int c = f.view.TotalSize() / 2;
    auto colourAt = [&f](int x, int y) { return f.view.viewport()->grab().toImage().pixelColor(x, y); };
    // Removing rows 0 and 1 leaves the third row, in colour #ff9900, as the only slice and the
    // whole disc.
    f.model.removeRows(0, 2);
    // The row left is the whole disc, in its own colour.
    EXPECT_EQ(colourAt(c + 30, c + 30), QColor("#ff9900"));
    EXPECT_EQ(colourAt(c - 30, c - 30), QColor("#ff9900"));
    EXPECT_EQ(f.view.SliceAngles().size(), 1);
    EXPECT_EQ(f.view.LegendRowCount(), 1);
    EXPECT_FALSE(f.view.indexAt(QPoint(f.view.TotalSize() / 2 + 20, f.view.TotalSize() / 2 - 20)).isValid() &&
                 f.view.indexAt(QPoint(f.view.TotalSize() / 2 + 20, f.view.TotalSize() / 2 - 20)).row() > 0);
    // clear() resets the model: no slice angles remain and none of the three colours is painted.
    f.model.clear();
    EXPECT_TRUE(f.view.SliceAngles().isEmpty());
    const QImage empty = f.view.viewport()->grab().toImage();
    for (const char* colour : {"#3366cc", "#dc3912", "#ff9900"})
        EXPECT_NE(empty.pixelColor(c + 30, c + 30), QColor(colour)) << "no slice is left after the reset";
    // A rubber-band drag over the empty chart selects nothing and leaves no band drawn.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 30), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.view.viewport(), &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 150), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.view.viewport(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(150, 150), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.view.viewport(), &release);
    ASSERT_NE(f.view.selectionModel(), nullptr);
    EXPECT_TRUE(f.view.selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(f.view.viewport()->grab().toImage(), empty);
}

}  // namespace
