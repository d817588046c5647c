/*
 * Tests CTabListView, a list of tab entries that sits at kNarrowWidth and, after a hover delay
 * timer, animates its geometry out to an expanded width over kAnimationMs. The tests check how the
 * expanded width follows entry text, how enter and leave drive the timer and the animation,
 * removal by text, and that an entry whose icon files cannot load still paints its text. The
 * fixture adds two entries, the first with icon paths that do not exist, and fixes the height at
 * 200.
 */
#include "pellix/dialogs/tabs/CTabListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPropertyAnimation>
#include <QStandardItemModel>
#include <QTimer>

namespace {

using Pellix::CTabListView;

// Expected expanded width for a text: its advance in a default font at 9.75 points, plus a fixed
// 118.
int WidthAt975(const QString& text)
{
    QFont font;
    font.setPointSizeF(9.75);
    return QFontMetrics(font).horizontalAdvance(text) + 118;
}

// Sends a bare Enter event, as if the pointer had crossed into the widget, without moving any real
// cursor.
void Enter(QWidget& widget)
{
    QEvent event(QEvent::Enter);
    QApplication::sendEvent(&widget, &event);
}

void Leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

class TabListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.AddTab(QStringLiteral("/missing/normal.png"), QStringLiteral("/missing/sel.png"), QStringLiteral("Live"));
        view.AddTab(QString(), QString(), QStringLiteral("Playback"));
        view.SetStableHeight(200);
    }
    QWidget parent;
    CTabListView view{&parent};
};

// The expanded width starts at 230 for the two short entries. It grows at once when a wider entry
// is added, but the view itself stays narrow and only the animation's target changes. A shorter
// entry inserted later leaves the width as it was.
TEST_F(TabListViewTest, ExpandedWidthGrowsAtOnceAndNeverShrinks)
{
    EXPECT_EQ(view.ExpandedWidth(), 230);
    const QString longText(40, QLatin1Char('W'));
    view.AddTab(QString(), QString(), longText);
    EXPECT_EQ(view.ExpandedWidth(), WidthAt975(longText));
    EXPECT_EQ(view.width(), CTabListView::kNarrowWidth);
    // The animation's end rectangle starts at the origin and keeps the stable height of 200.
    EXPECT_EQ(view.Animation()->endValue().toRect(), QRect(0, 0, WidthAt975(longText), 200));
    view.InsertTab(QString(), QString(), QStringLiteral("Short"), 0);
    EXPECT_EQ(view.ExpandedWidth(), WidthAt975(longText));
    EXPECT_EQ(view.currentIndex().row(), 1);  // the first entry stays current
}

// Leaving before the delay runs out stops the timer. Firing it by hand afterwards must not start
// the animation, so the view stays narrow.
TEST_F(TabListViewTest, EnterAndLeaveWithinDelayNeverWiden)
{
    Enter(view);
    EXPECT_TRUE(view.HoverTimer()->isActive());
    Leave(view);
    EXPECT_FALSE(view.HoverTimer()->isActive());
    view.FireHoverTimerForTest();
    EXPECT_EQ(view.Animation()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(view.width(), CTabListView::kNarrowWidth);
}

// At 150 ms the width is strictly between narrow and expanded. Leave turns the same animation
// backward without a jump, so the width stays at that halfway value, and time 0 brings it back to
// narrow. A fresh hover run to kAnimationMs ends at the full expanded rectangle.
TEST_F(TabListViewTest, HoverWidensAndLeavingReversesFromCurrentWidth)
{
    Enter(view);
    view.FireHoverTimerForTest();
    QPropertyAnimation* animation = view.Animation();
    ASSERT_EQ(animation->state(), QAbstractAnimation::Running);
    animation->setCurrentTime(150);
    const int halfway = view.width();
    EXPECT_GT(halfway, CTabListView::kNarrowWidth);
    EXPECT_LT(halfway, view.ExpandedWidth());
    Leave(view);
    EXPECT_EQ(animation->direction(), QAbstractAnimation::Backward);
    EXPECT_EQ(view.width(), halfway);
    animation->setCurrentTime(0);
    EXPECT_EQ(view.width(), CTabListView::kNarrowWidth);
    // The animation is stopped so the next hover starts it from the Stopped state.
    animation->stop();

    Enter(view);
    view.FireHoverTimerForTest();
    animation->setCurrentTime(CTabListView::kAnimationMs);
    EXPECT_EQ(view.geometry(), QRect(0, 0, view.ExpandedWidth(), 200));
}

// An unknown text removes nothing. "Live" removes both Live rows, the fixture's and the one added
// here, which leaves only Playback.
TEST_F(TabListViewTest, RemoveTabRemovesEveryEntryWithThatText)
{
    view.AddTab(QString(), QString(), QStringLiteral("Live"));
    view.RemoveTab(QStringLiteral("Unknown"));
    EXPECT_EQ(view.Model()->rowCount(), 3);
    view.RemoveTab(QStringLiteral("Live"));
    ASSERT_EQ(view.Model()->rowCount(), 1);
    EXPECT_EQ(view.Model()->index(0, 0).data(CTabListView::TextRole).toString(), QStringLiteral("Playback"));
}

TEST_F(TabListViewTest, EntryWithoutLoadableIconShowsItsText)
{
    // At 230 by 200, the first row's icon column (x 4 to 43) must have no dark pixel, with value
    // under 200, while the text span from x 52 to 149 has some.
    view.resize(230, 200);
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    view.render(&image);
    // Text pixels in the first row beyond the icon column, none inside it.
    int textPixels = 0;
    int iconPixels = 0;
    for (int y = 5; y < 35; ++y) {
        for (int x = 4; x < 44; ++x) {
            iconPixels += image.pixelColor(x, y).value() < 200 ? 1 : 0;
        }
        for (int x = 52; x < 150; ++x) {
            textPixels += image.pixelColor(x, y).value() < 200 ? 1 : 0;
        }
    }
    EXPECT_GT(textPixels, 0);
    EXPECT_EQ(iconPixels, 0);
}

}  // namespace
