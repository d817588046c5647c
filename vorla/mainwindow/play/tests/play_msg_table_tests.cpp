// The reaction to every play result code, in both modes, from the one table.
#include "CPlayMsgTable.h"

#include <gtest/gtest.h>

namespace {
using T = CPlayMsgTable;

// Builds the input every case starts from. The parts that reach the texts get fixed values: error
// code 7, error text "E" and title "S C". Each shows up where the reaction puts it, e.g. code 5 in
// mode 0 reads "S C 预览失败 错误码 7:E", so a text that drops or moves a part fails. The other Input
// fields keep whatever the Input type starts them with.
T::Input MakeInput(int code, int mode)
{
    T::Input in;
    in.code = code;
    in.mode = mode;
    in.errorCode = 7;
    in.errorText = QStringLiteral("E");
    in.title = QStringLiteral("S C");
    return in;
}

// One expected reaction per code and mode, compared field by field with what React returns.
// applies is false where the table has no reaction for that code in that mode; such rows expect
// every other field at its neutral value (kKeep, kNoErrorTip, kNoFollow, zero kinds).
struct Case {
    int code;
    int mode;
    bool applies;
    const char *status; // null: no status text
    // Compared only when status is set. 1 goes with an empty status (codes 3, 13 and 30), 0 with
    // the stop text of code 14, and 2 with the connecting, searching and failure texts.
    int state;
    T::Switch waiting;
    T::ErrorTip errorTip;
    // Expected true only for codes 2, 3 and 13, the rows whose caption becomes "Previewing" or
    // "Playbacking" together with the empty or connecting status.
    bool errorTipOff;
    const char *caption; // null: caption unchanged
    // Always compared, even with no tip text. 2 goes with failure tips, 3 with the recording
    // failures, and 6 with the pause, resume, reverse, talk and speed notices, all of which last
    // 2000 ms.
    int tipKind;
    // Text and tipMs are compared only when this is set, so a row with a kind but no text would
    // check the kind alone.
    const char *tip;
    int tipMs;
    // kOn where a play has started (3, 13) or on the volume and sound codes (51, 52); kOff where a
    // connect or a seek begins (2, 12).
    T::Switch timer;
    // The follow-up step React asks the window to take, such as kLiveStarted for code 3 or
    // kNextSegment for code 20; kNoFollow means none.
    T::Follow follow;
};

// Untranslated tr() texts read as their source text here.
const Case kCases[] = {
    {1, 0, true, "LumeqTesmar初始化失败,请刷新页面重试!(错误码 7)", 2, T::kOff, T::kErrorTipZero, false, nullptr, 0,
     nullptr, 0, T::kKeep, T::kNoFollow},
    {1, 1, false, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kNoFollow},
    {2, 0, true, "S C Connecting", 2, T::kOn, T::kNoErrorTip, true, "Previewing", 0, nullptr, 0, T::kOff, T::kNoFollow},
    {2, 1, false, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kNoFollow},
    {3, 0, true, "", 1, T::kOff, T::kNoErrorTip, true, "Previewing", 0, nullptr, 0, T::kOn, T::kLiveStarted},
    {4, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kLiveStopped},
    {5, 0, true, "S C 预览失败 错误码 7:E", 2, T::kOff, T::kErrorTipWithCode, false, nullptr, 0, nullptr, 0, T::kKeep,
     T::kNoFollow},
    {6, 0, true, "S C 设备断线或网络异常 错误码 7:E", 2, T::kOff, T::kErrorTipWithCode, false, nullptr, 0, nullptr, 0,
     T::kKeep, T::kNoFollow},
    {7, 0, true, "Reconnecting", 2, T::kOn, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kNoFollow},
    {8, 0, true, "重连网络异常 错误码 7:E", 2, T::kOff, T::kErrorTipWithCode, false, nullptr, 0, nullptr, 0, T::kKeep,
     T::kNoFollow},
    {9, 1, true, "S C Searching", 2, T::kOn, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kNoFollow},
    {9, 0, false, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kNoFollow},
    {10, 1, true, "录像搜索失败 错误码 7:E", 2, T::kOff, T::kErrorTipWithCode, false, nullptr, 0, nullptr, 0, T::kKeep,
     T::kNoFollow},
    {11, 0, true, nullptr, 0, T::kOff, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kNoFollow},
    {11, 1, true, nullptr, 0, T::kOff, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kNoFollow},
    {12, 1, true, "Seeking", 2, T::kKeep, T::kNoErrorTip, false, "Playbacking", 0, nullptr, 0, T::kOff, T::kNoFollow},
    {13, 1, true, "", 1, T::kOff, T::kNoErrorTip, true, "Playbacking", 0, nullptr, 0, T::kOn, T::kPlaybackStarted},
    {13, 0, false, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kNoFollow},
    {14, 1, true, "播放已停止", 0, T::kKeep, T::kErrorTipStopped, false, nullptr, 0, nullptr, 0, T::kKeep,
     T::kPlaybackStopped},
    {15, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 6, "播放已暂停", 2000, T::kKeep,
     T::kRefreshStatus},
    {16, 1, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 6, "播放已恢复", 2000, T::kKeep,
     T::kRefreshStatus},
    {17, 1, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 6, "开始回退播放", 2000, T::kKeep,
     T::kNoFollow},
    {18, 1, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 6, "回退播放结束", 2000, T::kKeep,
     T::kNoFollow},
    {19, 1, true, "回放失败 错误码 7:E", 2, T::kKeep, T::kErrorTipWithCode, false, nullptr, 0, nullptr, 0, T::kKeep,
     T::kNoFollow},
    {20, 1, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kNextSegment},
    {21, 1, true, "设备断线或网络异常 错误码 7:E", 2, T::kKeep, T::kErrorTipWithCode, false, nullptr, 0, nullptr, 0,
     T::kKeep, T::kNoFollow},
    {22, 1, true, "Playback reconnecting", 2, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep,
     T::kNoFollow},
    {23, 1, true, "回放重连异常 错误码 7:E", 2, T::kKeep, T::kErrorTipWithCode, false, nullptr, 0, nullptr, 0, T::kKeep,
     T::kNoFollow},
    {24, 1, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 6, "播放已暂停:无法设置倍数", 2000, T::kKeep,
     T::kNoFollow},
    {25, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 6, "Start Talk", 2000, T::kKeep,
     T::kTalkStarted},
    {26, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 6, "Stop Talk", 2000, T::kKeep,
     T::kTalkStopped},
    {27, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 2, "对讲异常(7),请尝试切换对讲模式", 2000,
     T::kKeep, T::kTalkFailed},
    {29, 0, true, "网络波动或设备无码流", 2, T::kKeep, T::kErrorTipWithCode, false, nullptr, 0, nullptr, 0, T::kKeep,
     T::kNoFollow},
    {30, 1, true, "", 1, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kNoFollow},
    {31, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kPictureSaved},
    {32, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 2, "抓图失败(7)", 5000, T::kKeep, T::kNoFollow},
    {33, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kReportCapture},
    {34, 1, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 2, "上传图片失败(7)", 5000, T::kKeep,
     T::kReportEmptyCapture},
    {35, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kReportCapture},
    {36, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 2, "抓图失败(7)", 5000, T::kKeep,
     T::kReportEmptyCapture},
    {38, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 2, "自动抓图失败(7)", 5000, T::kKeep,
     T::kNoFollow},
    {40, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 3, "录像失败(7)", 5000, T::kKeep, T::kNoFollow},
    {42, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 3, "录像失败:录像文件内容为空", 5000, T::kKeep,
     T::kNoFollow},
    {43, 1, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 3, "录像失败(7)", 5000, T::kKeep, T::kNoFollow},
    {47, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 2, "云台控制失败,请确认设备是否支持云台控制(7)",
     2000, T::kKeep, T::kNoFollow},
    {51, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kOn, T::kVolumeSet},
    {52, 1, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kOn, T::kSoundSwitched},
    {61, 0, true, "获取设备详情超时或失败,请重试! 错误码 7:E", 2, T::kKeep, T::kErrorTipWithCode, false, nullptr, 0,
     nullptr, 0, T::kKeep, T::kNoFollow},
    {61, 1, false, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kNoFollow},
    {62, 1, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kRefreshDevice},
    {63, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kFisheyeFailed},
    {67, 0, true, nullptr, 0, T::kKeep, T::kNoErrorTip, false, nullptr, 0, nullptr, 0, T::kKeep, T::kKeepLive},
};
} // namespace

TEST(PlayMsgTable, EveryCodeInBothModes)
{
    for (const Case &c : kCases) {
        // Labels each failing expectation with its row's code and mode, since one loop checks
        // every row.
        SCOPED_TRACE(testing::Message() << "code " << c.code << " mode " << c.mode);
        const T::Reaction r = T::React(MakeInput(c.code, c.mode));
        EXPECT_EQ(c.applies, r.applies);
        // A non-null expected status must meet a set flag and a null one a cleared flag. A
        // reaction that sets an empty status therefore differs from one that sets none; codes 3,
        // 13 and 30 expect the empty text.
        EXPECT_EQ(c.status != nullptr, r.setStatus);
        if (c.status) {
            EXPECT_EQ(QString::fromUtf8(c.status), r.status);
            // The state is only meaningful alongside a status, so it is left unchecked otherwise.
            EXPECT_EQ(c.state, r.state);
        }
        EXPECT_EQ(c.waiting, r.waiting);
        EXPECT_EQ(c.errorTip, r.errorTip);
        EXPECT_EQ(c.errorTipOff, r.errorTipOff);
        EXPECT_EQ(c.caption != nullptr, r.setCaption);
        if (c.caption) {
            EXPECT_EQ(QString::fromUtf8(c.caption), r.caption);
        }
        EXPECT_EQ(c.tipKind, r.tipKind);
        if (c.tip) {
            EXPECT_EQ(QString::fromUtf8(c.tip), r.tip);
            EXPECT_EQ(c.tipMs, r.tipMs);
        }
        EXPECT_EQ(c.timer, r.timer);
        EXPECT_EQ(c.follow, r.follow);
        // No row sets gridPlaying, so no reaction here may end early; code 4 with gridPlaying set
        // is checked in ConditionsOfSingleCodes.
        EXPECT_FALSE(r.endEarly);
    }
}

// The window looks the error text up only for the codes said to show it: no
// other code's reaction may change with it.
TEST(PlayMsgTable, OnlyCodesThatShowTheErrorTextChangeWithIt)
{
    // Sweeps past both ends of the coded range in both modes, so codes without any reaction are
    // held to the same rule.
    for (int code = -1; code <= 70; ++code) {
        for (int mode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "code " << code << " mode " << mode);
            T::Input without = MakeInput(code, mode);
            // The second input differs from the first only by its empty error text.
            without.errorText.clear();
            const T::Reaction a = T::React(MakeInput(code, mode));
            const T::Reaction b = T::React(without);
            // Only the three texts are compared; a difference in any of them means the reaction
            // used the error text.
            const bool differs = a.status != b.status || a.tip != b.tip || a.reportText != b.reportText;
            // The check runs one way. A code whose texts change must be listed by ShowsErrorText,
            // while a listed code whose texts stay equal still passes.
            if (differs) {
                EXPECT_TRUE(T::ShowsErrorText(code));
            }
        }
    }
    // Spot checks: code 5's status carries "E", code 2's "S C Connecting" does not, and code 60
    // has no reaction at all.
    EXPECT_TRUE(T::ShowsErrorText(5));
    EXPECT_FALSE(T::ShowsErrorText(2));
    EXPECT_FALSE(T::ShowsErrorText(60));
}

TEST(PlayMsgTable, CodesWithoutReactionRunOnlyTheCommonEnding)
{
    // Codes missing from kCases, together with 0, a negative code and 68, past the last code with
    // a reaction. Each, in either mode, must yield a reaction with nothing to do: no status, tip,
    // follow-up or report text.
    for (const int code : {28, 37, 39, 41, 44, 45, 46, 48, 49, 50, 53, 60, 64, 65, 66, 0, 68, -3}) {
        for (const int mode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "code " << code << " mode " << mode);
            const T::Reaction r = T::React(MakeInput(code, mode));
            EXPECT_FALSE(r.applies);
            EXPECT_FALSE(r.endEarly);
            EXPECT_FALSE(r.setStatus);
            EXPECT_EQ(0, r.tipKind);
            EXPECT_EQ(T::kNoFollow, r.follow);
            EXPECT_TRUE(r.reportText.isEmpty());
        }
    }
}

TEST(PlayMsgTable, ConditionsOfSingleCodes)
{
    // Code 4 (follow kLiveStopped) depends on gridPlaying. When set, the reaction ends early and
    // leaves the record indicator alone; when clear, it runs on and turns the indicator off.
    T::Input in = MakeInput(4, 0);
    in.gridPlaying = true;
    T::Reaction r = T::React(in);
    EXPECT_TRUE(r.endEarly) << "a window the grid still shows playing ends early";
    EXPECT_FALSE(r.recordIndicatorOff);
    in.gridPlaying = false;
    r = T::React(in);
    EXPECT_FALSE(r.endEarly);
    EXPECT_TRUE(r.recordIndicatorOff);

    in = MakeInput(2, 0);
    in.pictureShown = true;
    r = T::React(in);
    EXPECT_FALSE(r.statusShown) << "a connecting report after the play's picture leaves the picture";
    EXPECT_TRUE(r.statusPlaying);
    EXPECT_EQ(T::kKeep, r.waiting);
    EXPECT_EQ(2, r.state);
    EXPECT_EQ("S C Connecting", r.reportText);
    EXPECT_EQ("Previewing", r.caption);
    in.pictureShown = false;
    r = T::React(in);
    EXPECT_TRUE(r.statusShown);
    EXPECT_FALSE(r.statusPlaying);
    EXPECT_EQ(T::kOn, r.waiting);

    in = MakeInput(12, 1);
    // With syncPlay, code 12 in mode 1 reports "Syncing" in place of the table's "Seeking".
    in.syncPlay = true;
    EXPECT_EQ("Syncing", T::React(in).status);

    in = MakeInput(14, 1);
    // With showPlayStopTip false, code 14 sets no status and no error tip, unlike its table row
    // with MakeInput's input. It still turns the record indicator off and follows with
    // kPlaybackStopped.
    in.showPlayStopTip = false;
    r = T::React(in);
    EXPECT_FALSE(r.setStatus);
    EXPECT_EQ(T::kNoErrorTip, r.errorTip);
    EXPECT_TRUE(r.recordIndicatorOff);
    EXPECT_EQ(T::kPlaybackStopped, r.follow);

    in = MakeInput(20, 1);
    // Paused, code 20 no longer goes on to the next segment, which its table row does with
    // kNextSegment.
    in.paused = true;
    EXPECT_EQ(T::kNoFollow, T::React(in).follow);

    in = MakeInput(26, 0);
    // talkTipShown removes only the tip of code 26; the rest of its table row stands.
    in.talkTipShown = true;
    r = T::React(in);
    EXPECT_EQ(0, r.tipKind) << "no tip while the talk strip is up";
    EXPECT_EQ(T::kTalkStopped, r.follow) << "the talk status is still reported";
}

// A failed PTZ command is said in the failure look; a turn that reached its
// limit is a notice in the information look, and not reported.
TEST(PlayMsgTable, PtzLimitAndFailureTexts)
{
    // Error codes that code 47 may carry, with the tip each must give and whether the failure is
    // also reported.
    struct Case {
        int errorCode;
        const char *tip;
        bool reported;
    } cases[] = {
        {510514, "云台控制失败,请确认设备是否支持云台控制(510514)", true},
        {510515, "云台旋转已达到最大限制", false},
        {510517, "云台旋转已达到最大限制", false},
        {510518, "云台旋转已达到最大限制", false},
        {510519, "云台控制失败,请确认设备是否支持云台控制(510519)", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.errorCode);
        // Code 47 in mode 0 with only the error code changed from MakeInput's.
        T::Input in = MakeInput(47, 0);
        in.errorCode = c.errorCode;
        const T::Reaction r = T::React(in);
        EXPECT_EQ(QString::fromUtf8(c.tip), r.tip);
        // Reported means React filled reportText.
        EXPECT_EQ(c.reported, !r.reportText.isEmpty());
        // Worked: 510514 gives the failure text ending "(510514)", kind 2 and a report; 510515
        // gives the limit notice, kind 6 and no report. Only the listed codes are checked.
        EXPECT_EQ(c.reported ? 2 : 6, r.tipKind);
    }
}

TEST(PlayMsgTable, FormatReadsTheErrorTextOnlyOnce)
{
    T::Input in = MakeInput(5, 0);
    // Error text and title both contain % sequences. Had Format rescanned the substituted values,
    // "%d", "%s" or "%t" would be replaced a second time; the expected status keeps them exactly
    // as given.
    in.errorText = QStringLiteral("100%d %s");
    in.title = QStringLiteral("%t");
    EXPECT_EQ(QStringLiteral("%t 预览失败 错误码 7:100%d %s"), T::React(in).status);
    // Format leaves sequences it does not know, here "%b" and a trailing "%", as they stand.
    EXPECT_EQ(QStringLiteral("a%b%"), T::Format(QStringLiteral("a%b%"), in));
}
