/*
 * Turns one play-engine result into a Reaction. It finds the code's row in a constant table,
 * copies the row's switches and texts into the reaction, and then lets a switch on the code adjust
 * what depends on the window's current situation. Row texts go through the main window's
 * translation context and through Format, which fills "%d", "%s", "%t" and "%r" from the Input. A
 * code with no row, or whose row is for the other mode, gives a reaction with applies false and
 * every other field at its default. ShowsErrorText reads the same table, so the caller can skip
 * looking up an error text that no row displays.
 */
#include "CPlayMsgTable.h"

#include <QCoreApplication>

#include <cstring>
#include <iterator>

namespace {
using T = CPlayMsgTable;

// One code's reaction. Texts are UTF-8; `trText` is looked up in the main
// window's translation and stands for "%r" in `status`.
struct Row {
    // Matched by a linear scan that stops at the first hit, so if a code were listed twice only
    // its first row would ever react.
    int code;
    // kAnyMode reacts in both modes; kLive or kPlayback reacts only when Input::mode is equal to
    // it.
    int mode;
    T::Switch timer;
    T::Switch waiting;
    // True only for the rows that end a wait (codes 2, 3 and 13), which close an error tip left
    // open by an earlier failure.
    bool errorTipOff;
    const char *status; // null: no status text
    const char *trText;
    // Copied into the reaction only when status is not null, so rows without a status text leave
    // Reaction::state at 0.
    int state;
    T::ErrorTip errorTip;
    const char *caption; // translated; null: caption unchanged
    bool recordOff;
    // One of kInfo, kFailure or kRecordFailure, read only when tip is not null; 0 with a null tip
    // means no tip.
    int tipKind;
    const char *tip; // "%r" is the translated trText
    int tipMs;
    T::Follow follow;
};

// Values written to Reaction::state. kBusy and kFailure share a number, but they feed different
// fields and must not be swapped when editing a row.
constexpr int kBusy = 2;
constexpr int kPlaying = 1;
constexpr int kIdle = 0;
// Tip kinds, written to Reaction::tipKind.
constexpr int kInfo = 6;
constexpr int kFailure = 2;
constexpr int kRecordFailure = 3;
// Tip durations come from the header's constants, so changing those constants changes every row
// that uses them.
constexpr int kShort = T::kTipMs;
constexpr int kLong = T::kLongTipMs;

// clang-format off
const Row kRows[] = {
    {1, T::kLive, T::kKeep, T::kOff, false, "LumeqTesmar初始化失败,请刷新页面重试!(错误码 %d)", nullptr, kBusy, T::kErrorTipZero, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {2, T::kLive, T::kOff, T::kOn, true, "%t %r", QT_TRANSLATE_NOOP("CMainWindow", "Connecting"), kBusy, T::kNoErrorTip, QT_TRANSLATE_NOOP("CMainWindow", "Previewing"), false, 0, nullptr, 0, T::kNoFollow},
    {3, T::kLive, T::kOn, T::kOff, true, "", nullptr, kPlaying, T::kNoErrorTip, "Previewing", false, 0, nullptr, 0, T::kLiveStarted},
    {4, T::kLive, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, true, 0, nullptr, 0, T::kLiveStopped},
    {5, T::kLive, T::kKeep, T::kOff, false, "%t 预览失败 错误码 %d:%s", nullptr, kBusy, T::kErrorTipWithCode, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {6, T::kLive, T::kKeep, T::kOff, false, "%t 设备断线或网络异常 错误码 %d:%s", nullptr, kBusy, T::kErrorTipWithCode, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {7, T::kLive, T::kKeep, T::kOn, false, "%r", QT_TRANSLATE_NOOP("CMainWindow", "Reconnecting"), kBusy, T::kNoErrorTip, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {8, T::kLive, T::kKeep, T::kOff, false, "重连网络异常 错误码 %d:%s", nullptr, kBusy, T::kErrorTipWithCode, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {9, T::kPlayback, T::kKeep, T::kOn, false, "%t %r", QT_TRANSLATE_NOOP("CMainWindow", "Searching"), kBusy, T::kNoErrorTip, nullptr, true, 0, nullptr, 0, T::kNoFollow},
    {10, T::kPlayback, T::kKeep, T::kOff, false, "录像搜索失败 错误码 %d:%s", nullptr, kBusy, T::kErrorTipWithCode, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {11, T::kAnyMode, T::kKeep, T::kOff, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {12, T::kPlayback, T::kOff, T::kKeep, false, "%r", QT_TRANSLATE_NOOP("CMainWindow", "Seeking"), kBusy, T::kNoErrorTip, QT_TRANSLATE_NOOP("CMainWindow", "Playbacking"), false, 0, nullptr, 0, T::kNoFollow},
    {13, T::kPlayback, T::kOn, T::kOff, true, "", nullptr, kPlaying, T::kNoErrorTip, "Playbacking", false, 0, nullptr, 0, T::kPlaybackStarted},
    {14, T::kPlayback, T::kKeep, T::kKeep, false, "播放已停止", nullptr, kIdle, T::kErrorTipStopped, nullptr, true, 0, nullptr, 0, T::kPlaybackStopped},
    {15, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, kInfo, "播放已暂停", kShort, T::kRefreshStatus},
    {16, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, kInfo, "播放已恢复", kShort, T::kRefreshStatus},
    {17, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, kInfo, "开始回退播放", kShort, T::kNoFollow},
    {18, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, kInfo, "回退播放结束", kShort, T::kNoFollow},
    {19, T::kPlayback, T::kKeep, T::kKeep, false, "回放失败 错误码 %d:%s", nullptr, kBusy, T::kErrorTipWithCode, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {20, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, 0, nullptr, 0, T::kNextSegment},
    {21, T::kPlayback, T::kKeep, T::kKeep, false, "设备断线或网络异常 错误码 %d:%s", nullptr, kBusy, T::kErrorTipWithCode, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {22, T::kPlayback, T::kKeep, T::kKeep, false, "%r", QT_TRANSLATE_NOOP("CMainWindow", "Playback reconnecting"), kBusy, T::kNoErrorTip, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {23, T::kPlayback, T::kKeep, T::kKeep, false, "回放重连异常 错误码 %d:%s", nullptr, kBusy, T::kErrorTipWithCode, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {24, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, kInfo, "播放已暂停:无法设置倍数", kShort, T::kNoFollow},
    {25, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, QT_TRANSLATE_NOOP("CMainWindow", "Start Talk"), 0, T::kNoErrorTip, nullptr, false, kInfo, "%r", kShort, T::kTalkStarted},
    {26, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, QT_TRANSLATE_NOOP("CMainWindow", "Stop Talk"), 0, T::kNoErrorTip, nullptr, false, kInfo, "%r", kShort, T::kTalkStopped},
    {27, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, kFailure, "对讲异常(%d),请尝试切换对讲模式", kShort, T::kTalkFailed},
    {29, T::kAnyMode, T::kKeep, T::kKeep, false, "网络波动或设备无码流", nullptr, kBusy, T::kErrorTipWithCode, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {30, T::kAnyMode, T::kKeep, T::kKeep, false, "", nullptr, kPlaying, T::kNoErrorTip, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {31, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, 0, nullptr, 0, T::kPictureSaved},
    {32, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, kFailure, "抓图失败(%d)", kLong, T::kNoFollow},
    {33, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, 0, nullptr, 0, T::kReportCapture},
    {34, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, kFailure, "上传图片失败(%d)", kLong, T::kReportEmptyCapture},
    {35, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, 0, nullptr, 0, T::kReportCapture},
    {36, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, kFailure, "抓图失败(%d)", kLong, T::kReportEmptyCapture},
    {38, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, kFailure, "自动抓图失败(%d)", kLong, T::kNoFollow},
    {40, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, true, kRecordFailure, "录像失败(%d)", kLong, T::kNoFollow},
    {42, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, kRecordFailure, "录像失败:录像文件内容为空", kLong, T::kNoFollow},
    {43, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, kRecordFailure, "录像失败(%d)", kLong, T::kNoFollow},
    {47, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, kFailure, "云台控制失败,请确认设备是否支持云台控制(%d)", kShort, T::kNoFollow},
    {51, T::kAnyMode, T::kOn, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, 0, nullptr, 0, T::kVolumeSet},
    {52, T::kAnyMode, T::kOn, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, 0, nullptr, 0, T::kSoundSwitched},
    {61, T::kLive, T::kKeep, T::kKeep, false, "获取设备详情超时或失败,请重试! 错误码 %d:%s", nullptr, kBusy, T::kErrorTipWithCode, nullptr, false, 0, nullptr, 0, T::kNoFollow},
    {62, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, 0, nullptr, 0, T::kRefreshDevice},
    {63, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, 0, nullptr, 0, T::kFisheyeFailed},
    {67, T::kAnyMode, T::kKeep, T::kKeep, false, nullptr, nullptr, 0, T::kNoErrorTip, nullptr, false, 0, nullptr, 0, T::kKeepLive},
};
// clang-format on

const char *kPtzLimitText = "云台旋转已达到最大限制";

// Returns null for a code without a row (for example 28 or 37), which React turns into a reaction
// that does not apply.
const Row *FindRow(int code)
{
    for (const Row &row : kRows) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

// A null text gives an empty string, so "%r" in a row without trText is replaced by nothing.
QString Translated(const char *text)
{
    return text ? QCoreApplication::translate("CMainWindow", text) : QString();
}

// Both bounds are included. A code other than 47 is never a limit, whatever its error code.
bool IsPtzLimit(const CPlayMsgTable::Input &in)
{
    return in.code == 47 && in.errorCode >= T::kPtzLimitFirst && in.errorCode <= T::kPtzLimitLast;
}

// The conditions a row alone cannot say.
void ApplyConditions(const CPlayMsgTable::Input &in, CPlayMsgTable::Reaction &r)
{
    // Runs after the row has been copied, so anything set here overrides the row.
    switch (in.code) {
    case 2:
        // Sent before the play's first picture, handled after it (the
        // picture is painted ahead of queued work): the wait is over, the
        // picture stays and no waiting animation goes over it.
        if (in.pictureShown) {
            // The state is still recorded and still reported, but the painted picture is not
            // covered. kKeep replaces the row's kOn for the waiting animation.
            r.statusShown = false;
            r.statusPlaying = true;
            r.waiting = T::kKeep;
        }
        break;
    case 4:
        // While the grid records the window as playing, the common ending is skipped and the
        // recording indicator, which the row would turn off, is left alone.
        if (in.gridPlaying) {
            r.endEarly = true;
            r.recordIndicatorOff = false;
        }
        break;
    case 12:
        // This replaces the whole status that the row's "%r" produced, without going through
        // Format.
        r.status = Translated(in.syncPlay ? "Syncing" : "Seeking");
        break;
    case 14:
        // No status and no error tip. Because tipKind is 0 for this row, reportText then comes out
        // empty too.
        if (!in.showPlayStopTip) {
            r.setStatus = false;
            r.status.clear();
            r.errorTip = T::kNoErrorTip;
        }
        break;
    case 20:
        // A paused window does not go on to the next segment.
        if (in.paused)
            r.follow = T::kNoFollow;
        break;
    case 26:
        // With the talk strip already up, no tip is shown. reportText then falls back to the
        // status, which this row leaves empty.
        if (in.talkTipShown) {
            r.tipKind = 0;
            r.tip.clear();
        }
        break;
    case 47:
        // A turn that reached its limit is a notice, not a failure.
        if (IsPtzLimit(in)) {
            // The failure text is replaced by the limit notice, and React leaves reportText empty
            // for it.
            r.tip = QString::fromUtf8(kPtzLimitText);
            r.tipKind = kInfo;
        }
        break;
    default:
        break;
    }
}
} // namespace

// The order of steps matters: row copy, then conditions, then the report text. This lets the
// report reflect what ApplyConditions changed.
CPlayMsgTable::Reaction CPlayMsgTable::React(const Input &in)
{
    Reaction r;
    const Row *row = FindRow(in.code);
    // A row for the other mode counts as no row at all, with nothing set besides the defaults.
    if (!row || (row->mode != kAnyMode && row->mode != in.mode))
        return r;
    r.applies = true;
    r.timer = row->timer;
    r.waiting = row->waiting;
    r.errorTipOff = row->errorTipOff;
    // Computed once and used for both the status and the tip, so "%r" gives the same text in each.
    const QString translated = Translated(row->trText);
    if (row->status) {
        r.setStatus = true;
        r.status = Format(QString::fromUtf8(row->status), in, translated);
        r.state = row->state;
        // The connecting text stands while the waiting animation runs.
        r.statusPlaying = in.code != 2;
    }
    r.errorTip = row->errorTip;
    if (row->caption) {
        r.setCaption = true;
        r.caption = Translated(row->caption);
    }
    r.recordIndicatorOff = row->recordOff;
    // Without tip text, tipKind and tipMs stay 0 even if the row holds other values.
    if (row->tip) {
        r.tipKind = row->tipKind;
        r.tip = Format(QString::fromUtf8(row->tip), in, translated);
        r.tipMs = row->tipMs;
    }
    r.follow = row->follow;
    // After this, reportText is the tip when tipKind is non-zero and the status otherwise. For
    // example, code 15 reports its pause tip and code 5 reports its formatted status.
    ApplyConditions(in, r);
    // The limit of a PTZ turn is no failure worth reporting.
    if (!IsPtzLimit(in))
        r.reportText = r.tipKind ? r.tip : r.status;
    return r;
}

// Looks for a literal "%s" in the UTF-8 row texts. Code 5 gives true; code 32 gives false, since
// its tip has only "%d". An unknown code gives false.
bool CPlayMsgTable::ShowsErrorText(int code)
{
    const Row *row = FindRow(code);
    auto shows = [](const char *text) { return text && std::strstr(text, "%s"); };
    return row && (shows(row->status) || shows(row->tip));
}

// One pass over the format. Inserted text is never scanned again, so an errorText containing "%d"
// stays literal. The reserve is only a size hint.
QString CPlayMsgTable::Format(const QString &format, const Input &in, const QString &translated)
{
    QString out;
    out.reserve(format.size() + in.errorText.size() + in.title.size());
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // A '%' as the last character is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar key = format.at(i + 1);
        if (key == QLatin1Char('d'))
            out += QString::number(in.errorCode);
        else if (key == QLatin1Char('s'))
            out += in.errorText;
        else if (key == QLatin1Char('t'))
            out += in.title;
        else if (key == QLatin1Char('r'))
            out += translated;
        else {
            // An unknown key such as "%x" copies only the '%'. The key character is then handled
            // on the next turn of the loop as plain text.
            out += c;
            continue;
        }
        // Skips the key character that has just been replaced.
        ++i;
    }
    return out;
}
