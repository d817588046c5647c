// The layout, ratio and calendar pop-ups, offscreen.
#include "CComplexCalendarTimePopup.h"
#include "CLayout.h"
#include "CRadioSelect.h"
#include "ToolbarsTestEnv.h"

#include "brantel/CPrimaryButton.h"
#include "brantel/CShadowWidget.h"
#include "brantel/CTimeEdit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Tests the layout, ratio and calendar pop-ups without a tool bar. Each click is checked for the
// value its signal carries, the usage id it records where one applies, and that the pop-up hides
// afterwards. The ways a pop-up closes are covered too: a press outside, a WindowDeactivate event,
// and Return or Enter in the time editor. The layout pop-up's two heights for preview and playback
// mode are checked, as are the calendar's corner mask and shadow. Screenshots are saved along the
// way.
QToolButton *Button(QWidget *popup, const char *name)
{
    return popup->findChild<QToolButton *>(QLatin1String(name));
}

// Counts a button only if it is visible and its bottom, shifted by its parent's y, lies inside the
// pop-up's height. Buttons cut off by the shorter playback height are therefore left out. The
// names are sorted for comparison.
QStringList VisibleButtons(QWidget *popup)
{
    QStringList names;
    for (QToolButton *button : popup->findChildren<QToolButton *>())
        if (button->isVisible() && button->geometry().bottom() + button->parentWidget()->y() < popup->height())
            names << button->objectName();
    names.sort();
    return names;
}

// kind is the value SigSetLayout carries; pick is the usage id the click records.
struct LayoutCase {
    const char *button;
    bool playback;
    int kind;
    int pick;
};

TEST(LayoutPopupTest, EveryKindEmitsItsLayoutAndUsageEvent)
{
    // The 1X1, 2X2 and 3X3 buttons appear twice: in playback mode they emit the same kinds 1, 2
    // and 6 but record ids 79 to 81 instead of 26 to 28.
    const LayoutCase cases[] = {
        {"toolButton_1X1", false, 1, 26},   {"toolButton_2X2", false, 2, 27},     {"toolButton_1_5", false, 3, 32},
        {"toolButton_3_4", false, 4, 33},   {"toolButton_1_7", false, 5, 34},     {"toolButton_3X3", false, 6, 28},
        {"toolButton_2_8", false, 7, 36},   {"toolButton_1_9", false, 8, 35},     {"toolButton_1_12", false, 9, 37},
        {"toolButton_4_9", false, 10, 38},  {"toolButton_1_1_12", false, 11, 39}, {"toolButton_4X4", false, 12, 29},
        {"toolButton_1_16", false, 13, 40}, {"toolButton_4_6", false, 14, 96},    {"toolButton_5X5", false, 15, 31},
        {"toolButton_1X1", true, 1, 79},    {"toolButton_2X2", true, 2, 80},      {"toolButton_3X3", true, 6, 81},
    };
    PickWatch picks;
    CLayout popup;
    QList<int> expectedPicks;
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.button);
        popup.SetPlaybackMode(c.playback);
        // A click hides the pop-up, so it is shown again in each round, and a fresh spy gives a
        // count of exactly one.
        popup.ShowPopup(true);
        ASSERT_TRUE(popup.isVisible());
        QSignalSpy kinds(&popup, &CLayout::SigSetLayout);
        QTest::mouseClick(Button(&popup, c.button), Qt::LeftButton);
        ASSERT_EQ(kinds.count(), 1);
        EXPECT_EQ(kinds.at(0).at(0).toInt(), c.kind);
        EXPECT_FALSE(popup.isVisible());
        expectedPicks << c.pick;
    }
    EXPECT_EQ(picks.Ids(expectedPicks.size()), expectedPicks);
}

TEST(LayoutPopupTest, PlaybackModeOffersOneFourAndNineWindows)
{
    CLayout popup;
    // The pop-up is a top-level Qt::Popup window with no parent.
    EXPECT_TRUE(popup.windowFlags() & Qt::Popup);
    EXPECT_EQ(popup.parentWidget(), nullptr);
    popup.ShowPopup(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    EXPECT_EQ(popup.height(), CLayout::kPreviewHeight);
    EXPECT_EQ(VisibleButtons(&popup).size(), 15);
    SaveShot(popup.grab().toImage(), QStringLiteral("layout_preview.png"));

    // Switching the mode while it is open changes nothing until the next showing.
    popup.SetPlaybackMode(true);
    EXPECT_EQ(popup.height(), CLayout::kPreviewHeight);
    EXPECT_TRUE(Button(&popup, "toolButton_4X4")->isVisible());
    popup.ShowPopup(false);
    EXPECT_FALSE(popup.isVisible());
    // The new mode takes effect only when the pop-up is shown again: the playback height leaves
    // just three buttons visible.
    popup.ShowPopup(true);
    EXPECT_EQ(popup.height(), CLayout::kPlaybackHeight);
    EXPECT_EQ(VisibleButtons(&popup), QStringList({QStringLiteral("toolButton_1X1"), QStringLiteral("toolButton_2X2"),
                                                   QStringLiteral("toolButton_3X3")}));
    SaveShot(popup.grab().toImage(), QStringLiteral("layout_playback.png"));

    popup.SetPlaybackMode(false);
    popup.ShowPopup(true);
    EXPECT_EQ(popup.height(), CLayout::kPreviewHeight);
    EXPECT_TRUE(Button(&popup, "toolButton_4_6")->isVisible());
}

TEST(LayoutPopupTest, ClosesOnDeactivationAndOnAPressOutside)
{
    CLayout popup;
    QSignalSpy kinds(&popup, &CLayout::SigSetLayout);
    popup.ShowPopup(true);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&popup, &deactivate);
    EXPECT_FALSE(popup.isVisible());

    popup.ShowPopup(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    // A press at (-20, -20) falls outside the pop-up. Qt closes a Qt::Popup window on such a
    // press, and no layout is emitted.
    QTest::mouseClick(&popup, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(kinds.count(), 0);
}

TEST(LayoutPopupTest, GeometryMovesOrKeepsTheCurrentSize)
{
    CLayout popup;
    popup.ShowPopup(true);
    // -1 keeps the current value for that dimension: the first call only moves the pop-up, and the
    // second keeps the width but sets the height to 150.
    popup.SetPopupGeometry(40, 50, -1, -1);
    EXPECT_EQ(popup.pos(), QPoint(40, 50));
    EXPECT_EQ(popup.height(), CLayout::kPreviewHeight);
    const int width = popup.width();
    popup.SetPopupGeometry(10, 20, -1, 150);
    EXPECT_EQ(popup.geometry(), QRect(10, 20, width, 150));
}

struct RatioCase {
    const char *button;
    const char *text;
    int ratio;
    int pick;
};

TEST(RatioPopupTest, ButtonsTopDownGiveTheirRatiosAndUsageEvents)
{
    const RatioCase cases[] = {
        {"tbtn_4_3", "4:3", 2, 83},
        {"tbtn_16_9", "16:9", 3, 84},
        {"tbtn_Or", "原比例", 4, 85},
        {"tbtn_Fill", "拉伸", 1, 86},
    };
    PickWatch picks;
    CRadioSelect popup;
    popup.setGeometry(100, 100, 80, 128);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    SaveShot(popup.grab().toImage(), QStringLiteral("ratio_popup.png"));
    int lastY = -1;
    QList<int> expectedPicks;
    // The buttons are visited top-down, and each must sit lower than the one before. The pop-up is
    // shown again in each round because a click hides it.
    for (const RatioCase &c : cases) {
        SCOPED_TRACE(c.button);
        popup.show();
        QToolButton *button = Button(&popup, c.button);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(button->size(), QSize(80, 32));
        EXPECT_GT(button->mapTo(&popup, QPoint(0, 0)).y(), lastY);
        lastY = button->mapTo(&popup, QPoint(0, 0)).y();
        QSignalSpy ratios(&popup, &CRadioSelect::sigChangeChannelRatioBtns);
        QTest::mouseClick(button, Qt::LeftButton);
        // The click reaches the list through the event loop.
        EXPECT_EQ(ratios.count(), 0);
        // Waits up to 5 seconds for the queued signal.
        ASSERT_TRUE(ratios.wait(5000));
        EXPECT_EQ(ratios.at(0).at(0).toInt(), c.ratio);
        EXPECT_FALSE(popup.isVisible());
        expectedPicks << c.pick;
    }
    EXPECT_EQ(picks.Ids(expectedPicks.size()), expectedPicks);
}

TEST(RatioPopupTest, APressOutsideOrDeactivationClosesWithoutASignal)
{
    CRadioSelect popup;
    QSignalSpy ratios(&popup, &CRadioSelect::sigChangeChannelRatioBtns);
    popup.setGeometry(100, 100, 80, 128);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    // WA_Mapped confirms the window is on screen before the press at (200, 300), which lies
    // outside the 80 by 128 pop-up.
    EXPECT_TRUE(popup.testAttribute(Qt::WA_Mapped));
    QTest::mouseClick(&popup, Qt::LeftButton, {}, QPoint(200, 300));
    EXPECT_FALSE(popup.isVisible());
    popup.show();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&popup, &deactivate);
    EXPECT_FALSE(popup.isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(ratios.count(), 0);
}

// Each test starts with the pop-up shown at 200,100, sized 340 by 380, and holding 10:30:00 on 15
// May 2024.
class CalendarPopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        popup.SetDateTime(QDateTime(QDate(2024, 5, 15), QTime(10, 30, 0)));
        popup.resize(340, 380);
        popup.move(200, 100);
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    }

    CComplexCalendarTimePopup popup;
};

TEST_F(CalendarPopupTest, ReturnOrEnterInTheTimeEditorConfirmsOnce)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        popup.show();
        // Focus is put on the hour section so that the key goes to the time editor.
        popup.FocusHourSection();
        QSignalSpy confirmed(&popup, &CComplexCalendarTimePopup::ConfirmBtnClicked);
        QTest::keyClick(popup.GetTimeEdit(), key);
        // The signal may already have arrived during the key click; otherwise the test waits for
        // it.
        if (confirmed.isEmpty()) {
            ASSERT_TRUE(confirmed.wait(5000));
        }
        // Nothing further is on its way.
        QTest::qWait(200);
        ASSERT_EQ(confirmed.count(), 1);
        // The unchanged date-time is what gets confirmed.
        EXPECT_EQ(confirmed.at(0).at(0).toDateTime(), QDateTime(QDate(2024, 5, 15), QTime(10, 30, 0)));
        EXPECT_FALSE(popup.isVisible());
    }
}

TEST_F(CalendarPopupTest, APressOutsideHidesWithoutASignal)
{
    QSignalSpy confirmed(&popup, &CComplexCalendarTimePopup::ConfirmBtnClicked);
    // The press at (-30, 10) lies left of the pop-up.
    QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(-30, 10));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(confirmed.count(), 0);
}

TEST_F(CalendarPopupTest, IsAFramelessPopupWithRoundedCornersAndAShadow)
{
    EXPECT_TRUE(popup.windowFlags() & Qt::Popup);
    EXPECT_TRUE(popup.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(QApplication::activePopupWidget(), &popup);
    const QRegion mask = popup.mask();
    // Both corner pixels are outside the mask while (2, 0) and the centre are inside, so the
    // corners are cut away.
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(popup.width() - 1, popup.height() - 1)));
    EXPECT_TRUE(mask.contains(QPoint(2, 0)));
    EXPECT_TRUE(mask.contains(QPoint(popup.width() / 2, popup.height() / 2)));
    EXPECT_TRUE(popup.ShadowWidget()->isVisible());
    // Return is also the confirm button's shortcut, so the single count in the key test covers
    // that path as well.
    EXPECT_EQ(popup.GetConfirmBtn()->shortcut(), QKeySequence(Qt::Key_Return));
    // The shadow widget is drawn under the pop-up so that the screenshot shows both.
    SaveShot(Compose({popup.ShadowWidget(), &popup}, QColor(90, 90, 90)), QStringLiteral("calendar_popup.png"));
}

} // namespace
