// The quality list and the picture-parameter pop-up, offscreen.
#include "CPickMgr.h"
#include "PickWatch.h"
#include "CVideoParam.h"
#include "CVideoSetting.h"
#include "PlaywndTestEnv.h"

#include <QMutex>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWaitCondition>
#include <gtest/gtest.h>

namespace {

// One case: the levels given to SetLevels, the texts of the visible buttons from top to bottom,
// and the expected height.
struct QualityCase {
    std::map<int, QString> levels;
    QStringList shownTopDown;
    int height;
};

TEST(QualityListTest, RowsAndHeights)
{
    // The map's strings never appear; texts come from the buttons. Levels 3 and 0 take the top and
    // bottom rows. A level of 5 has no button, yet {0, 5} still gives 64 px. An empty map gives
    // height 0.
    const QualityCase cases[] = {
        {{{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}},
         {QStringLiteral("超清"), QStringLiteral("高清"), QStringLiteral("均衡"), QStringLiteral("流畅")},
         128},
        {{{0, "a"}, {3, "d"}}, {QStringLiteral("超清"), QStringLiteral("流畅")}, 64},
        {{{0, "a"}, {5, "x"}}, {QStringLiteral("流畅")}, 64},
        {{}, {}, 0},
    };
    int shot = 0;
    for (const QualityCase &c : cases) {
        SCOPED_TRACE(c.height);
        // A new list per case, so no row left visible by an earlier case can count.
        CVideoSetting list;
        list.SetLevels(c.levels);
        list.show();
        QStringList shown;
        for (const char *name : {"toolButton_Live", "toolButton_High", "toolButton_Better", "toolButton_Normal"}) {
            auto *button = list.findChild<QToolButton *>(QLatin1String(name));
            if (button->isVisible())
                shown << button->text();
        }
        EXPECT_EQ(shown, c.shownTopDown);
        EXPECT_EQ(list.height(), c.height);
        EXPECT_EQ(list.width(), 80);
        if (c.height == 128)
            SaveShot(list.grab().toImage(), QStringLiteral("quality_list_%1.png").arg(shot++));
    }
}

TEST(QualityListTest, APickEmitsTheLevelAndCloses)
{
    CVideoSetting list;
    // Only the keys matter here; the empty texts are not shown.
    list.SetLevels({{0, QString()}, {1, QString()}, {2, QString()}, {3, QString()}});
    list.show();
    QSignalSpy levels(&list, &CVideoSetting::SigVideoBtns);
    // The High button sends level 2.
    QTest::mouseClick(list.findChild<QToolButton *>(QStringLiteral("toolButton_High")), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(levels.count(), 1);
    EXPECT_EQ(levels.at(0).at(0).toInt(), 2);
    // The list hides itself after a pick.
    EXPECT_FALSE(list.isVisible());
}

// Formats one SigVideoParam report as "channel:brightness,contrast,saturation" so whole records
// compare as strings.
QString Values(const QVariantList &args)
{
    const auto p = args.at(0).value<stVideoParam>();
    return QStringLiteral("%1:%2,%3,%4").arg(p.channelId).arg(p.brightness).arg(p.contrast).arg(p.saturation);
}

class VideoParamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        popup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    }
    QSpinBox *Spin(const char *name) { return popup.findChild<QSpinBox *>(QLatin1String(name)); }
    QSlider *Slider(const char *name) { return popup.findChild<QSlider *>(QLatin1String(name)); }

    PickWatch picks;
    CVideoParam popup;
};

TEST_F(VideoParamTest, RestoreSequencesAndTheirPicks)
{
    stVideoParam atDefault;
    atDefault.channelId = QStringLiteral("ch1");
    popup.SetParam(atDefault);
    QSignalSpy reports(&popup, &CVideoParam::SigVideoParam);
    QTest::mouseClick(popup.findChild<QToolButton *>(QStringLiteral("tBtn_DefaultParam")), Qt::LeftButton);
    ASSERT_EQ(reports.count(), 1);
    // Restore on values already at 60 sends one full report and picks 13.
    EXPECT_EQ(Values(reports.at(0)), QStringLiteral("ch1:60,60,60"));
    EXPECT_EQ(picks.Ids(1), QList<int>({13}));
    SaveShot(popup.grab().toImage(), QStringLiteral("video_param.png"));

    stVideoParam changed;
    changed.channelId = QStringLiteral("ch2");
    changed.brightness = 10;
    changed.contrast = 20;
    changed.saturation = 30;
    popup.SetParam(changed);
    reports.clear();
    QTest::mouseClick(popup.findChild<QToolButton *>(QStringLiteral("tBtn_DefaultParam")), Qt::LeftButton);
    QStringList seen;
    for (const auto &args : reports)
        seen << Values(args);
    // From 10, 20, 30, restore sets brightness, contrast and saturation to 60 one at a time. Each
    // report carries the other values as they stand at that point, then a final full report
    // follows. The picks are 10, 11, 12 and then 13.
    EXPECT_EQ(seen, QStringList({QStringLiteral("ch2:60,20,30"), QStringLiteral("ch2:60,60,30"),
                                 QStringLiteral("ch2:60,60,60"), QStringLiteral("ch2:60,60,60")}));
    EXPECT_EQ(picks.Ids(5), QList<int>({13, 10, 11, 12, 13}));
}

TEST_F(VideoParamTest, AGroovePressAtTheMiddleGivesFifty)
{
    QSlider *contrast = Slider("horizontalSlider_2");
    // 160 px wide, so x = 80 presses the groove at its middle.
    ASSERT_EQ(contrast->width(), 160);
    QSignalSpy reports(&popup, &CVideoParam::SigVideoParam);
    QTest::mousePress(contrast, Qt::LeftButton, Qt::NoModifier, QPoint(80, 16));
    // The press alone moves the slider to 50, and the linked spin box follows before release.
    EXPECT_EQ(contrast->value(), 50);
    EXPECT_EQ(Spin("spinBox_ratio")->value(), 50);
    QTest::mouseRelease(contrast, Qt::LeftButton, Qt::NoModifier, QPoint(80, 16));
    ASSERT_GE(reports.count(), 1);
    // After release, the last report carries contrast 50.
    EXPECT_EQ(reports.last().at(0).value<stVideoParam>().contrast, 50);
}

TEST_F(VideoParamTest, ComponentPicksAreMadeOncePerShowing)
{
    Spin("spinBox_brightness")->setValue(30);
    Spin("spinBox_brightness")->setValue(31);
    popup.hide();
    popup.show();
    Spin("spinBox_brightness")->setValue(32);
    // Two changes within one showing pick 10 once; after hide and show, the next change picks 10
    // again.
    EXPECT_EQ(picks.Ids(2), QList<int>({10, 10}));
}

TEST_F(VideoParamTest, SetParamIsSilentAndTheNextChangeCarriesTheNewRecord)
{
    QSignalSpy reports(&popup, &CVideoParam::SigVideoParam);
    stVideoParam page;
    page.channelId = QStringLiteral("cam-7");
    page.brightness = 40;
    page.contrast = 45;
    page.saturation = 55;
    popup.SetParam(page);
    // SetParam fills the spin boxes and sliders without reporting.
    EXPECT_EQ(reports.count(), 0);
    EXPECT_EQ(Spin("spinBox_ratio")->value(), 45);
    EXPECT_EQ(Slider("horizontalSlider_3")->value(), 55);
    Spin("spinBox_saturation")->setValue(70);
    ASSERT_EQ(reports.count(), 1);
    // The report carries SetParam's channel and values together with the user's change.
    EXPECT_EQ(Values(reports.at(0)), QStringLiteral("cam-7:40,45,70"));
    // The only pick is the user's change.
    EXPECT_EQ(picks.Ids(1), QList<int>({12}));
}

} // namespace
