// What the right-click menu offers: its gate, its items in live view,
// instant replay and playback under each flag and hide-mask bit, with the
// texts of the compiled Chinese translation and an icon for each type.
#include "PlayMenuItems.h"
#include "PlaywndTestEnv.h"

#include "CPublicConfig.h"
#include "stInitParam.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Items = std::vector<std::pair<int, QString>>;

// Copies the map into a vector of pairs so that EXPECT_EQ can compare a whole list against a
// brace-initialised table. A std::map iterates by ascending key, so the list comes out in type
// order.
Items ToItems(const std::map<int, QString> &map)
{
    return Items(map.begin(), map.end());
}

// Installs the Chinese catalogue around each test and keeps both hide masks at zero outside the
// moments a test sets them.
class MenuItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue path comes from SUITE_BIN_DIR. If that variable is unset or the file is
        // missing, the assertion ends the test before any text is compared. Every expected string
        // below matches only once this translator is installed.
        ASSERT_TRUE(translator.load(QString::fromLocal8Bit(qgetenv("SUITE_BIN_DIR")) + QStringLiteral("/vorla_zh.qm")));
        QCoreApplication::installTranslator(&translator);
        // CPublicConfig is one process-wide instance, so a mask left behind by one test would
        // remove items in the next. The masks are cleared here and again in TearDown.
        SetMasks(0, 0);
    }
    void TearDown() override
    {
        // The translator is removed before the fixture member that holds it is destroyed.
        QCoreApplication::removeTranslator(&translator);
        SetMasks(0, 0);
    }
    // Passes a fresh stInitParam that sets only the two masks, so any other field of the shared
    // configuration takes that struct's default.
    static void SetMasks(int preview, int playback)
    {
        stInitParam param;
        param.iPreviewHideItem = preview;
        param.iPlayBackHideItem = playback;
        CPublicConfig::GetInstance()->SetInitParam(param);
    }
    // The tests use play state 1 for playing, 2 for connecting, 3 for paused and 0 for idle.
    // iModel 0 marks live view.
    static stPlayOperStatus Live(int state = 1)
    {
        stPlayOperStatus s;
        s.iModel = 0;
        s.iPlayState = state;
        return s;
    }
    static stPlayOperStatus Playback(int state = 1)
    {
        // Built from Live so that both carry the same defaults and differ only in iModel.
        stPlayOperStatus s = Live(state);
        s.iModel = 1;
        return s;
    }
    QTranslator translator;
};

TEST_F(MenuItemsTest, GateFollowsModeMasksAndFisheye)
{
    // Each row gives the mode, the two masks, the fisheye flag and the expected gate. Preview bit
    // 0x200000 closes the menu in both modes. Playback bit 0x100000 closes it only in playback.
    // The same bit in the preview mask leaves live view open. Fisheye closes the menu in either
    // mode.
    const struct {
        int mode;
        int previewMask;
        int playbackMask;
        bool fisheye;
        bool open;
    } cases[] = {
        {0, 0, 0, false, true},         {1, 0, 0, false, true},         {0, 0, 0x100000, false, true},
        {1, 0, 0x100000, false, false}, {0, 0x200000, 0, false, false}, {1, 0x200000, 0, false, false},
        {0, 0x100000, 0, false, true},  {0, 0, 0, true, false},         {1, 0, 0, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.previewMask << " " << c.playbackMask << " " << c.fisheye);
        SetMasks(c.previewMask, c.playbackMask);
        stPlayOperStatus s = c.mode == 0 ? Live() : Playback();
        s.bFishEye = c.fisheye;
        EXPECT_EQ(PlayMenuItems::IsMenuAllowed(s), c.open);
    }
}

TEST_F(MenuItemsTest, LiveViewRecordingWithSoundOffListsInTypeOrder)
{
    stPlayOperStatus s = Live();
    s.bRecording = true;
    // With sound off the sound item is type 1, not 2. With bRecording set, type 20 appears instead
    // of 19. Type 23 is listed even though corridor support is not set.
    const Items expected = {{1, "打开声音"},      {3, "抓图"},      {5, "开始对讲"},          {8, "进入电子放大"},
                            {10, "切换清晰度"},   {11, "视频参数"}, {20, "停止录像"},         {21, "雨刷"},
                            {23, "打开走廊模式"}, {24, "关闭"},     {27, "显示移动侦测分析"}, {29, "显示规则信息"}};
    EXPECT_EQ(ToItems(PlayMenuItems::Build(s, 0)), expected);
}

TEST_F(MenuItemsTest, LiveViewFlagsChooseTheirItem)
{
    // Each row names a flag setter, the zoom mode passed to Build, the type that must appear with
    // its text, and the alternative type that must not appear.
    const struct {
        const char *what;
        std::function<void(stPlayOperStatus &)> set;
        int zoomMode;
        int present;
        QString text;
        int absent;
    } cases[] = {
        {"sound on", [](stPlayOperStatus &s) { s.bSoundOpen = true; }, 0, 2, "关闭声音", 1},
        {"not recording", [](stPlayOperStatus &) {}, 0, 19, "紧急录像", 20},
        {"talking", [](stPlayOperStatus &s) { s.bTalking = true; }, 0, 6, "停止对讲", 5},
        {"motion shown", [](stPlayOperStatus &s) { s.bMdetection = true; }, 0, 28, "隐藏移动侦测分析", 27},
        {"rules shown", [](stPlayOperStatus &s) { s.bIntelligent = true; }, 0, 30, "隐藏规则信息", 29},
        {"corridor on",
         [](stPlayOperStatus &s) {
             // With support set, type 22 appears and its text follows bCorridorOn. Type 23, which
             // the default list shows, is then absent.
             s.bCorridorSupported = true;
             s.bCorridorOn = true;
         },
         0, 22, "关闭走廊模式", 23},
        {"corridor off", [](stPlayOperStatus &s) { s.bCorridorSupported = true; }, 0, 22, "打开走廊模式", 23},
        {"hovered window zoomed", [](stPlayOperStatus &) {}, 1, 9, "退出电子放大", 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        stPlayOperStatus s = Live();
        c.set(s);
        const auto items = PlayMenuItems::Build(s, c.zoomMode);
        // The assertion comes first because map::at throws std::out_of_range on a missing key.
        ASSERT_TRUE(items.count(c.present));
        EXPECT_EQ(items.at(c.present), c.text);
        EXPECT_FALSE(items.count(c.absent));
    }
}

TEST_F(MenuItemsTest, EachHideBitRemovesItsItems)
{
    // Each row names the mode whose mask receives the bit and the types that bit must remove.
    const struct {
        bool playback;
        int bit;
        std::vector<int> gone;
    } cases[] = {
        {false, 0x2, {1, 2}},       {false, 0x4, {3}},          {false, 0x8, {19, 20}},      {false, 0x10, {5, 6}},
        {false, 0x40, {8, 9}},      {false, 0x80, {10}},        {false, 0x100, {11}},        {false, 0x20000, {21}},
        {false, 0x40000, {22, 23}}, {false, 0x80000, {27, 28}}, {false, 0x100000, {29, 30}}, {true, 0x2, {1, 2}},
        {true, 0x4, {3}},           {true, 0x8, {19, 20}},      {true, 0x10, {8, 9}},        {true, 0x200000, {31}},
        {true, 0x400000, {16, 17}}, {true, 0x800000, {18}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.playback ? "playback " : "live ") << std::hex << c.bit);
        SetMasks(c.playback ? 0 : c.bit, c.playback ? c.bit : 0);
        const auto all = PlayMenuItems::Build(c.playback ? Playback() : Live(), 0);
        // The same status is rebuilt with no masks to obtain the full list for comparison.
        SetMasks(0, 0);
        const auto full = PlayMenuItems::Build(c.playback ? Playback() : Live(), 0);
        for (int type : c.gone)
            EXPECT_FALSE(all.count(type)) << type;
        // Only one type of a pair such as 1/2 is present at a time, so this counts the ones
        // actually present. For live bit 0x2, the full list holds type 1 but not 2, so present is
        // 1. The masked list must then be exactly one item shorter, which shows the bit removed
        // nothing else.
        size_t present = 0;
        for (int type : c.gone)
            present += full.count(type);
        EXPECT_EQ(all.size() + present, full.size());
        EXPECT_TRUE(all.count(PlayMenuItems::kClose));
    }
}

TEST_F(MenuItemsTest, InstantReplayOffersExactlyFiveItemsWhateverTheMask)
{
    // Instant replay must give the same five items with no bits set and with many bits set.
    for (int mask : {0, 0x1ffff, 0x1fffff}) {
        SetMasks(mask, 0);
        stPlayOperStatus s = Live();
        s.bInstantPlaying = true;
        const Items expected = {
            {12, "单帧后退"}, {13, "单帧前进"}, {14, "保存即时回放"}, {15, "退出即时回放"}, {24, "关闭"}};
        EXPECT_EQ(ToItems(PlayMenuItems::Build(s, 0)), expected) << mask;
    }
}

TEST_F(MenuItemsTest, PlaybackItemsByPlayState)
{
    const Items playing = {{1, "打开声音"}, {3, "抓图"},      {8, "进入电子放大"}, {16, "暂停"},
                           {18, "停止"},    {19, "开始录像"}, {24, "关闭"},        {31, "下载录像"}};
    EXPECT_EQ(ToItems(PlayMenuItems::Build(Playback(1), 0)), playing);
    // Paused with recording and sound on, the list offers 17 instead of 16, 20 and 2. Zoom mode 1
    // gives type 9.
    stPlayOperStatus paused = Playback(3);
    paused.bRecording = true;
    paused.bSoundOpen = true;
    const auto items = PlayMenuItems::Build(paused, 1);
    EXPECT_EQ(items.at(17), QStringLiteral("播放"));
    EXPECT_EQ(items.at(20), QStringLiteral("停止录像"));
    EXPECT_EQ(items.at(2), QStringLiteral("关闭声音"));
    EXPECT_EQ(items.at(9), QStringLiteral("退出电子放大"));
    EXPECT_FALSE(items.count(16));
}

TEST_F(MenuItemsTest, ConnectingOffersCloseAndIdleNothing)
{
    // The extra parentheses stop the commas inside Items{...} from splitting the macro's
    // arguments.
    EXPECT_EQ(ToItems(PlayMenuItems::Build(Live(2), 0)), (Items{{24, "关闭"}}));
    EXPECT_EQ(ToItems(PlayMenuItems::Build(Playback(2), 0)), (Items{{24, "关闭"}}));
    // The idle state yields an empty map, not even Close.
    EXPECT_TRUE(PlayMenuItems::Build(Live(0), 0).empty());
}

TEST_F(MenuItemsTest, EveryTypeWithAnIconFindsItsImage)
{
    std::vector<int> withIcon;
    // Types 0 to 40 are scanned. Each non-empty icon path must name an existing file. The expected
    // list shows that 0, 4, 7, 25, 26 and everything above 31 have no icon.
    for (int type = 0; type <= 40; ++type) {
        const QString path = PlayMenuItems::IconPath(type);
        if (path.isEmpty())
            continue;
        withIcon.push_back(type);
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    const std::vector<int> expected = {1,  2,  3,  5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                       17, 18, 19, 20, 21, 22, 23, 24, 27, 28, 29, 30, 31};
    EXPECT_EQ(withIcon, expected);
}

} // namespace
