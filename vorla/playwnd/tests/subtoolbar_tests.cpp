// The sub tool bar: button sets per mode and hide mask, codes and picks per
// click, the shared talk debounce, the zoom tip, pop-up placement, quality
// texts and the volume feedback.
#include "CPublicConfig.h"
#include "CSubToolBar.h"
#include "CVideoParam.h"
#include "CVideoSetting.h"
#include "CVolumeDlg.h"
#include "PickWatch.h"
#include "PlaywndTestEnv.h"
#include "QtDigZoomInTip.h"
#include "stInitParam.h"
#include "win32/Clock.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>

namespace {

const char *const kButtons[] = {"tBtn_Fec",        "tBtn_sub_sound",      "tBtn_sub_Snap",
                                "tBtn_sub_record", "tBtn_sub_talk",       "tBtn_sub_instancePlay",
                                "tBtn_sub_fangda", "tBtn_sub_videoLevel", "tBtn_sub_videoParam"};

void SetMasks(int preview, int playback)
{
    stInitParam param;
    param.iPreviewHideItem = preview;
    param.iPlayBackHideItem = playback;
    CPublicConfig::GetInstance()->SetInitParam(param);
}

// The talk clock, in milliseconds since the program started.
std::atomic<int64_t> g_nowMs{0};

class SubToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake clock returns the program's start tick plus g_nowMs, so g_nowMs reads as
        // milliseconds since start: setting it to 1000 puts the next click one second after the
        // program started.
        win32::SetTickSourceForTest([] { return CSubToolBar::ProgramStartTick() + uint64_t(g_nowMs.load()); });
        // The config is one object for the whole process, so masks are cleared both before and
        // after each test; otherwise one test's hide mask would reach the next test's bar.
        SetMasks(0, 0);
        host.resize(900, 300);
        host.show();
        // 4 is the bar's window index; CodesPressesAndPicksPerMode expects it back as the third
        // argument of every SigSubToolBtns.
        bar = new CSubToolBar(&host, 4);
        bar->setGeometry(2, 265, 897, 32);
        bar->show();
        // Positions read through mapToGlobal and the visibility checks in later tests need the
        // host to be shown on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void TearDown() override
    {
        // Puts the real tick source back, so code that runs after this fixture reads the real
        // clock.
        win32::SetTickSourceForTest(nullptr);
        SetMasks(0, 0);
    }
    QToolButton *Button(const char *name) { return bar->findChild<QToolButton *>(QLatin1String(name)); }
    // A click as the user makes it: the slot runs on a later turn.
    void Click(const char *name)
    {
        // processEvents drains what the click queued, so a signal spy holds the result before the
        // caller checks it.
        Button(name)->click();
        QCoreApplication::processEvents();
    }
    // Builds one character per entry of kButtons, 'x' for a button that is not hidden and '-' for
    // one that is; isHidden reflects only explicit hiding, so the result does not depend on the
    // host being on screen.
    QString Shown()
    {
        QString shown;
        for (const char *name : kButtons)
            shown += Button(name)->isHidden() ? QLatin1Char('-') : QLatin1Char('x');
        return shown;
    }

    QWidget host;
    CSubToolBar *bar = nullptr;
};

TEST_F(SubToolBarTest, ButtonSetsPerModeAndMask)
{
    struct Case {
        int preview, playback, mode;
        const char *shown; // fisheye, sound, snap, record, talk, instant, zoom, quality, params
    };
    // Each pattern follows kButtons' order. In mode 0, preview bits 2 and 64 hide only the second
    // and seventh buttons (sound, zoom). In mode 1, a preview mask of 511 changes nothing, while
    // playback bit 16 hides the seventh. In mode 4, playback bits 1 and 8 turn "xxxx-----" into
    // "-xx------". Mode 7 with no masks shows all nine.
    const Case cases[] = {
        {0, 0, 0, "xxxxxxxxx"},  {511, 0, 0, "---------"},   {2 | 64, 0, 0, "x-xxxx-xx"}, {0, 0, 1, "xxxx--x--"},
        {0, 16, 1, "xxxx-----"}, {511, 0, 1, "xxxx--x--"},   {0, 0, 3, "xxxxx----"},      {16, 0, 3, "xxxx-----"},
        {0, 0, 4, "xxxx-----"},  {0, 1 | 8, 4, "-xx------"}, {0, 0, 7, "xxxxxxxxx"},
    };
    for (const Case &c : cases) {
        SetMasks(c.preview, c.playback);
        bar->SetToolMode(c.mode);
        // The streamed masks and mode name the case that failed.
        EXPECT_EQ(Shown(), QLatin1String(c.shown)) << c.preview << "/" << c.playback << " mode " << c.mode;
    }
}

TEST_F(SubToolBarTest, CodesPressesAndPicksPerMode)
{
    PickWatch picks;
    QSignalSpy clicks(bar, &CSubToolBar::SigSubToolBtns);
    struct Row {
        const char *name;
        int code;
        int previewPick, playbackPick;
    };
    // Each row gives the code sent in SigSubToolBtns and the pick expected in preview and in
    // playback modes; fisheye, sound, snap, record and zoom pick 41 to 45 in playback, and the
    // other buttons keep their preview pick.
    const Row table[] = {
        {"tBtn_Fec", 32, 1, 41},       {"tBtn_sub_sound", 0, 2, 42},      {"tBtn_sub_Snap", 3, 3, 43},
        {"tBtn_sub_record", 4, 4, 44}, {"tBtn_sub_talk", 5, 5, 5},        {"tBtn_sub_instancePlay", 7, 6, 6},
        {"tBtn_sub_fangda", 8, 7, 45}, {"tBtn_sub_videoLevel", 10, 8, 8}, {"tBtn_sub_videoParam", 11, 9, 9},
    };
    QList<int> wanted;
    // Starting at 100000 ms keeps even the first talk click far from program start, where
    // TalkSoonAfterProgramStartIsDropped shows talk clicks are dropped.
    int64_t now = 100000;
    for (int mode : {0, 1, 3, 4}) {
        bar->SetToolMode(mode);
        // Modes 1 and 4 are the ones that read the playback hide mask in ButtonSetsPerModeAndMask,
        // and here they also take the playback picks.
        const bool playback = mode == 1 || mode == 4;
        for (const Row &c : table) {
            // Every talk click after a quiet spell.
            now += 5000;
            g_nowMs = now;
            QToolButton *button = Button(c.name);
            // The checked state is read before the click because the expected press flag and the
            // final state are both derived from it.
            const bool wasChecked = button->isChecked();
            clicks.clear();
            Click(c.name);
            ASSERT_EQ(clicks.count(), 1) << c.name;
            // Argument 0 is the button code, argument 1 the press flag and argument 2 the window
            // index.
            EXPECT_EQ(clicks.at(0).at(0).toInt(), c.code);
            EXPECT_EQ(clicks.at(0).at(2).toInt(), 4);
            const bool press = clicks.at(0).at(1).toBool();
            // Three behaviours: record, zoom and fisheye keep the state the click gave; talk
            // reports the request but reverts; every other button always sends false.
            if (c.code == 4 || c.code == 8 || c.code == 32) {
                EXPECT_EQ(press, !wasChecked) << c.name; // the checked state the click gave
                EXPECT_EQ(button->isChecked(), !wasChecked);
            } else if (c.code == 5) {
                EXPECT_EQ(press, !wasChecked);              // what the click asked for
                EXPECT_EQ(button->isChecked(), wasChecked); // put back until confirmed
            } else {
                EXPECT_FALSE(press) << c.name;
            }
            // Every click, talk included, adds one pick, since each talk click here comes 5000 ms
            // after any earlier one and is accepted.
            wanted << (playback ? c.playbackPick : c.previewPick);
        }
        // Close what the clicks opened.
        bar->VolumePopup()->hide();
        bar->ZoomTip()->hide();
    }
    // All 36 picks, nine buttons times four modes, must arrive in click order.
    EXPECT_EQ(picks.Ids(wanted.size()), wanted);
}

TEST_F(SubToolBarTest, TalkClicksAreDebouncedOnOneClockForAllBars)
{
    PickWatch picks;
    // A second bar, window index 5, on the same host; the steps show that a talk click on it and
    // one on bar are timed against the same stamp.
    CSubToolBar other(&host, 5);
    QSignalSpy clicks(bar, &CSubToolBar::SigSubToolBtns);
    QSignalSpy otherClicks(&other, &CSubToolBar::SigSubToolBtns);
    auto *talk = Button("tBtn_sub_talk");
    auto *otherTalk = other.findChild<QToolButton *>(QStringLiteral("tBtn_sub_talk"));
    // Sound is on at 70 beforehand, so the drop to 0 and the mute icon checked below can only come
    // from accepted talk clicks.
    bar->SetVolumeState(true, 70);
    ASSERT_EQ(bar->VolumePopup()->Value(), 70);

    // Far on, so the stamp of any earlier test is old.
    const int64_t base = 1000000;
    struct Step {
        int64_t at;
        CSubToolBar *which;
        bool accepted;
    };
    // A click goes out only when 3000 ms or more have passed since the last talk click on any bar,
    // accepted or dropped, and every click renews the stamp. For example, the click at base +
    // 12000 is exactly 3000 ms after the dropped one at base + 9000.
    const Step steps[] = {
        {base, bar, true},           {base + 2999, bar, false}, // too soon, and renews the stamp
        {base + 5000, bar, false},                              // 2001 ms after the dropped click
        {base + 8000, &other, true},                            // quiet for 3000 ms: the other bar sends
        {base + 9000, bar, false},                              // the stamp is shared
        {base + 12000, bar, true},
    };
    for (const Step &s : steps) {
        g_nowMs = s.at;
        QToolButton *button = s.which == bar ? talk : otherTalk;
        QSignalSpy &spy = s.which == bar ? clicks : otherClicks;
        spy.clear();
        const bool before = button->isChecked();
        button->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), s.accepted ? 1 : 0) << s.at - base;
        // Dropped or not, the button shows the confirmed state.
        EXPECT_EQ(button->isChecked(), before) << s.at - base;
        if (s.accepted) {
            EXPECT_TRUE(spy.at(0).at(1).toBool());
            // An accepted talk click sets the sending bar's volume pop-up to 0.
            EXPECT_EQ(s.which->VolumePopup()->Value(), 0);
        }
    }
    // The talk clicks also switched bar's sound icon to the muted one.
    EXPECT_TRUE(Button("tBtn_sub_sound")->styleSheet().contains(QStringLiteral("ic_quol-mute_nor.png")));
    // Three accepted clicks, three picks; a snapshot pick follows them.
    Click("tBtn_sub_Snap");
    // Each accepted talk click picks 5 whichever bar sent it, dropped clicks pick nothing, and the
    // snapshot click then picks 3.
    EXPECT_EQ(picks.Ids(4), QList<int>({5, 5, 5, 3}));
}

TEST_F(SubToolBarTest, TalkSoonAfterProgramStartIsDropped)
{
    // Runs first in its own process only; here the stamp may be later, which
    // drops the click all the same.
    g_nowMs = 1000;
    QSignalSpy clicks(bar, &CSubToolBar::SigSubToolBtns);
    Click("tBtn_sub_talk");
    EXPECT_EQ(clicks.count(), 0);
    // A dropped click leaves the button unchecked, its confirmed state.
    EXPECT_FALSE(Button("tBtn_sub_talk")->isChecked());
}

TEST_F(SubToolBarTest, ZoomCheckedPicksAndShowsTheTipThatKeepsTheBar)
{
    PickWatch picks;
    // The tip only opens while Tips/DigZoomIn is "1"; the end of the test writes "1" back because
    // the config is shared by every test.
    CPublicConfig::GetInstance()->WriteValue(QStringLiteral("Tips"), QStringLiteral("DigZoomIn"), QStringLiteral("1"));
    QSignalSpy clicks(bar, &CSubToolBar::SigSubToolBtns);
    bar->SetZoomChecked(false);
    EXPECT_FALSE(bar->ZoomTip()->isVisible());
    bar->SetZoomChecked(true);
    EXPECT_TRUE(Button("tBtn_sub_fangda")->isChecked());
    EXPECT_TRUE(bar->ZoomTip()->isVisible());
    // SetZoomChecked changes the button and the tip without emitting SigSubToolBtns, unlike a
    // click.
    EXPECT_EQ(clicks.count(), 0);
    // With the bar at (2, 265) and the host at global (X, Y), mapToGlobal(bar->pos()) gives (X+4,
    // Y+530); subtracting 265 gives (X+4, Y+265). That is the bar's global top edge, offset 2 to
    // the right.
    const QPoint g = bar->mapToGlobal(bar->pos()) - QPoint(0, bar->y());
    // The tip is centred 108 px left of the zoom button's x, with its bottom on the bar's top
    // edge.
    EXPECT_EQ(bar->ZoomTip()->pos(), QPoint(g.x() + Button("tBtn_sub_fangda")->x() - 108 - bar->ZoomTip()->width() / 2,
                                            g.y() - bar->ZoomTip()->height()));
    SaveShot(bar->ZoomTip()->grab().toImage(), QStringLiteral("subtoolbar_zoomtip.png"));
    // The bar stays while the tip is open.
    bar->HideBar();
    EXPECT_TRUE(bar->isVisible());
    bar->ZoomTip()->hide();
    // With the tip closed, HideBar does hide the bar.
    bar->HideBar();
    EXPECT_FALSE(bar->isVisible());
    // Off: the tip stays shut; a playback bar picks 45.
    CPublicConfig::GetInstance()->WriteValue(QStringLiteral("Tips"), QStringLiteral("DigZoomIn"), QStringLiteral("0"));
    bar->SetToolMode(1);
    bar->SetZoomChecked(true);
    EXPECT_FALSE(bar->ZoomTip()->isVisible());
    // Pick 7 came from the preview SetZoomChecked(true) and 45 from the playback one;
    // SetZoomChecked(false) picked nothing, and a tip that stays shut does not stop the pick.
    EXPECT_EQ(picks.Ids(2), QList<int>({7, 45}));
    CPublicConfig::GetInstance()->WriteValue(QStringLiteral("Tips"), QStringLiteral("DigZoomIn"), QStringLiteral("1"));
}

TEST_F(SubToolBarTest, PopupPlacementAndState)
{
    const QPoint g = bar->mapToGlobal(bar->pos()) - QPoint(0, bar->y());
    EXPECT_FALSE(bar->IsPopupShown());

    // Quality: an empty list gives the four defaults, 32 per row.
    bar->SetQualityList({});
    ASSERT_EQ(bar->QualityList().size(), 4u);
    EXPECT_EQ(bar->QualityList().at(0), QStringLiteral("流畅"));
    EXPECT_EQ(bar->QualityList().at(3), QStringLiteral("超清"));
    bar->ShowQualityPopup();
    EXPECT_TRUE(bar->IsPopupShown());
    // Four rows of 32 px give 128.
    EXPECT_EQ(bar->QualityPopup()->height(), 128);
    EXPECT_EQ(bar->QualityPopup()->pos(),
              QPoint(g.x() + Button("tBtn_sub_videoLevel")->x() + 5 - bar->QualityPopup()->width() / 2, g.y() - 128));
    SaveShot(bar->QualityPopup()->grab().toImage(), QStringLiteral("subtoolbar_quality.png"));
    bar->QualityPopup()->hide();
    bar->SetQualityList({{1, QStringLiteral("均衡")}, {2, QStringLiteral("高清")}});
    bar->ShowQualityPopup();
    // Two levels give two rows, 64 px, so the pop-up sits 64 px above the bar.
    EXPECT_EQ(bar->QualityPopup()->y(), g.y() - 64);
    bar->QualityPopup()->hide();
    // Once every pop-up is closed, IsPopupShown reports false.
    EXPECT_FALSE(bar->IsPopupShown());

    // Volume: a sound click toggles it, placed above the sound button.
    Click("tBtn_sub_sound");
    EXPECT_TRUE(bar->VolumePopup()->isVisible());
    EXPECT_TRUE(bar->IsPopupShown());
    EXPECT_EQ(bar->VolumePopup()->pos(),
              QPoint(g.x() + Button("tBtn_sub_sound")->x() + 16 - 20, g.y() - bar->VolumePopup()->height()));
    Click("tBtn_sub_sound");
    EXPECT_FALSE(bar->VolumePopup()->isVisible());

    // Video parameters: filled silently, then toggled.
    QSignalSpy params(bar, &CSubToolBar::SigVideoParam);
    stVideoParam p;
    p.channelId = QStringLiteral("ch-9");
    p.brightness = 30;
    bar->ShowVideoParam(p);
    EXPECT_TRUE(bar->VideoParamPopup()->isVisible());
    EXPECT_EQ(bar->VideoParamPopup()->Param().brightness, 30);
    EXPECT_EQ(bar->VideoParamPopup()->pos(),
              QPoint(g.x() + Button("tBtn_sub_videoParam")->x() - 88 - bar->VideoParamPopup()->width() / 2,
                     g.y() - bar->VideoParamPopup()->height()));
    EXPECT_TRUE(bar->IsPopupShown());
    bar->ToggleVideoParamPopup();
    EXPECT_FALSE(bar->VideoParamPopup()->isVisible());
    // Neither ShowVideoParam's fill nor the toggle emits SigVideoParam.
    EXPECT_EQ(params.count(), 0);
    EXPECT_FALSE(bar->IsPopupShown());

    // A quality pick goes out as the bar's level.
    QSignalSpy levels(bar, &CSubToolBar::SigVideoBtns);
    // Emitting the pop-up's signal directly tests only the forwarding, not a click in the pop-up.
    emit bar->QualityPopup()->SigVideoBtns(2);
    ASSERT_EQ(levels.count(), 1);
    EXPECT_EQ(levels.at(0).at(0).toInt(), 2);
}

TEST_F(SubToolBarTest, QualityTextAndVolumeFeedback)
{
    auto *quality = Button("tBtn_sub_videoLevel");
    const struct {
        int level;
        const char *text;
    } texts[] = {{-1, "清晰度"}, {0, "Noraml"}, {1, "Better"}, {2, "High"}, {3, "Live"}, {7, ""}};
    for (const auto &t : texts) {
        bar->SetQualityText(t.level);
        EXPECT_EQ(quality->text(), QString::fromUtf8(t.text)) << t.level;
    }

    QSignalSpy label(bar, &CSubToolBar::SigshowVolueLabel);
    auto *sound = Button("tBtn_sub_sound");
    const struct {
        int value, sent;
        const char *icon; // nullptr: unchanged
    } volumes[] = {{35, 100, "ic_quol-voice_nor.png"},
                   {0, 0, "ic_quol-mute_nor.png"},
                   {-4, 0, "ic_quol-mute_nor.png"},
                   {150, 150, nullptr}};
    for (const auto &v : volumes) {
        const QString before = sound->styleSheet();
        label.clear();
        bar->SlotSeekVolume(v.value);
        ASSERT_EQ(label.count(), 1);
        EXPECT_EQ(label.at(0).at(0).toInt(), v.sent) << v.value;
        if (v.icon)
            EXPECT_TRUE(sound->styleSheet().contains(QLatin1String(v.icon))) << v.value;
        else
            EXPECT_EQ(sound->styleSheet(), before);
    }
    // The volume pop-up's value reaches the bar and goes out.
    QSignalSpy seek(bar, &CSubToolBar::SigSeekVolume);
    emit bar->VolumePopup()->SigSeekVolume(35);
    ASSERT_EQ(seek.count(), 1);
    EXPECT_EQ(seek.at(0).at(0).toInt(), 35);
}

// Every play window has a bar: its pop-ups are made when first opened, and
// what was set before is there when they open.
TEST_F(SubToolBarTest, PopupsAreMadeWhenFirstOpenedWithWhatWasSetBefore)
{
    // The number of top-level widgets is counted up front, so the check below shows that setting
    // state on a new bar opens no window.
    const int windows = QApplication::topLevelWidgets().size();
    CSubToolBar other(&host, 6);
    other.setGeometry(2, 200, 897, 32);
    auto *sound = other.findChild<QToolButton *>(QStringLiteral("tBtn_sub_sound"));
    // Off, on, on, off covers both switches and a repeat, each changing the icon without a pop-up
    // existing.
    for (const bool on : {false, true, true, false}) {
        other.SetVolumeState(on, on ? 40 : 0);
        EXPECT_TRUE(sound->styleSheet().contains(QLatin1String(on ? "ic_quol-voice_nor.png" : "ic_quol-mute_nor.png")));
    }
    other.SetVolumeState(true, 40);
    other.SetQualityList({{0, QStringLiteral("A")}, {1, QStringLiteral("B")}});
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    // No volume dialog exists under the host until the pop-up is asked for below.
    EXPECT_TRUE(host.findChildren<CVolumeDlg *>().isEmpty());

    // The pop-up made on first access already holds the 40 set before it existed.
    EXPECT_EQ(other.VolumePopup()->Value(), 40);
    other.ShowQualityPopup();
    // The two levels set earlier give a 64 px list.
    EXPECT_EQ(other.QualityPopup()->height(), 64);
    other.QualityPopup()->hide();
}

TEST(SubToolBarSoundTest, TheSoundSwitchChoosesTheFirstIcon)
{
    QWidget host;
    // A new bar is built after each write, so its constructor sees the value it picks the first
    // sound icon from.
    for (const char *value : {"1", "0"}) {
        CPublicConfig::GetInstance()->WriteValue(QStringLiteral("Ability"), QStringLiteral("openSound"),
                                                 QLatin1String(value));
        CSubToolBar bar(&host, 0);
        const QString sheet = bar.findChild<QToolButton *>(QStringLiteral("tBtn_sub_sound"))->styleSheet();
        EXPECT_TRUE(sheet.contains(QLatin1String(value[0] == '1' ? "ic_quol-voice_nor.png" : "ic_quol-mute_nor.png")))
            << value;
    }
}

} // namespace
