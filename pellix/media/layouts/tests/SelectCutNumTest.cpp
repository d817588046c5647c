/*
 * Widget tests for the split-count selector panel, built over a layout manager that each test
 * initialises from the standard fixture with type 2. Buttons are found by their object names. The
 * tests cover which buttons hide under a window maximum, the button texts and size, and the order
 * of the supported split types. They also cover the type each click emits, the grid rows with and
 * without a host frame, and that a press outside the shown panel closes it.
 */
#include "LayoutFixtures.h"
#include "pellix/foundation/CToolButton.h"
#include "pellix/media/layouts/CSelectCutNum.h"
#include "pellix/media/layouts/CWidgetLayoutMgr.h"
#include "suite/testing/SpinUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Pellix;

class SelectCutNumTest : public ::testing::Test {
protected:
    // Every test needs a working manager, so a failed Init stops the test here.
    void SetUp() override
    {
        ASSERT_TRUE(
            manager.Init(LayoutFixtures::Path("standard.xml"), &container, {}, struSplitTypeData::SplitType(2)));
    }
    // Returns null when no child has that name, which is why callers assert non-null before using
    // the result.
    CToolButton* Button(CSelectCutNum& selector, const char* name)
    {
        return selector.findChild<CToolButton*>(QLatin1String(name));
    }

    QWidget container;
    CWidgetLayoutMgr manager;
};

TEST_F(SelectCutNumTest, HidesButtonsOfLayoutsAboveTheMaximum)
{
    CSelectCutNum selector(&manager, nullptr);
    selector.SetMaxWndNum(9);
    struct Case {
        const char* name;
        bool hidden;
    };
    // Under a maximum of 9 only the 16-window button is expected hidden; the 64- and 48-window
    // buttons stay shown.
    const Case cases[] = {{"m_pBtn1_1", false}, {"m_pBtn2_4", false},  {"m_pBtn3_6", false},   {"m_pBtn3_9", false},
                          {"m_pBtn4_16", true}, {"m_pBtn8_64", false}, {"m_pBtn8x6_48", false}};
    for (const Case& c : cases) {
        ASSERT_NE(Button(selector, c.name), nullptr) << c.name;
        EXPECT_EQ(Button(selector, c.name)->isHidden(), c.hidden) << c.name;
    }
    // After the refresh the 16-window button reads "16" while the 25-window one reads "0".
    selector.UpdateBtnText();
    EXPECT_EQ(Button(selector, "m_pBtn4_16")->text(), "16");
    EXPECT_EQ(Button(selector, "m_pBtn5_25")->text(), "0");
    EXPECT_EQ(Button(selector, "m_pBtn1_1")->size(), QSize(33, 28));
}

TEST_F(SelectCutNumTest, SupportedTypesInRegistrationOrder)
{
    CSelectCutNum selector(&manager, nullptr);
    selector.SetMaxWndNum(1);
    // The 999 entry must not survive: the call replaces the vector's contents, so the size equals
    // the expected list alone.
    QVector<struSplitTypeData::SplitType> types{struSplitTypeData::SplitType(999)};
    selector.GetSupportSplitType(types);
    // The order is not sorted: 18 comes before 17.
    const QVector<int> expected{1, 2, 3, 4, 5, 7, 8, 15, 16, 18, 17, 100, 101, 102, 103, 104, 105, 106, 107, 108};
    ASSERT_EQ(types.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(types[i], expected[i]) << i;
    }
}

TEST_F(SelectCutNumTest, ClicksEmitTheButtonsType)
{
    CSelectCutNum selector(&manager, nullptr);
    QSignalSpy clicked(&selector, &CSelectCutNum::SignalClickedBtn);
    Button(selector, "m_pBtn6_36")->click();
    Button(selector, "m_pBtn8_64")->click();
    Button(selector, "m_pBtn8x6_7")->click();
    ASSERT_EQ(clicked.count(), 3);
    // The emitted value is the split type, not a number from the button name: the 36-window button
    // gives 18.
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 18);
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 17);
    EXPECT_EQ(clicked.at(2).at(0).toInt(), 104);
}

TEST_F(SelectCutNumTest, GridRowsWithAndWithoutHostFrame)
{
    CSelectCutNum bare(&manager, nullptr);
    auto* frame = new CFrame;
    CSelectCutNum hosted(&manager, frame);
    // Without a host frame the grid has 6 rows; the frame adds a seventh row at index 6 that spans
    // all 6 columns, and the panel becomes a pop-up.
    EXPECT_EQ(qobject_cast<QGridLayout*>(bare.layout())->rowCount(), 6);
    auto* grid = qobject_cast<QGridLayout*>(hosted.layout());
    EXPECT_EQ(grid->rowCount(), 7);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(frame), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 6);
    EXPECT_EQ(columnSpan, 6);
    EXPECT_TRUE(hosted.windowFlags().testFlag(Qt::Popup));
}

// A press outside the open panel closes it as a pop-up window.
TEST_F(SelectCutNumTest, OnScreenOutsidePressClosesThePanel)
{
    // Exposing windows and routing a real mouse press need a window system, which the offscreen
    // platform lacks.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "needs a window system";
    }
    QWidget host;
    host.setGeometry(100, 100, 600, 400);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    CSelectCutNum selector(&manager, nullptr, &host);
    QSignalSpy clicked(&selector, &CSelectCutNum::SignalClickedBtn);
    selector.move(150, 150);
    selector.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&selector));
    // A click on a button inside the panel emits the type but leaves the panel open.
    QTest::mouseClick(Button(selector, "m_pBtn2_4"), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(selector.isVisible());
    // (-30, -30) is relative to the selector, so the press lands outside it; SpinUntil polls until
    // the panel hides.
    QTest::mousePress(&selector, Qt::LeftButton, Qt::NoModifier, QPoint(-30, -30));
    EXPECT_TRUE(suite::SpinUntil([&] { return !selector.isVisible(); }));
}

}  // namespace
