/*
 * Works out the right-click menu of one play window as a map from item type to shown text, so
 * items come out in ascending type order. Build picks the set by play state, then by model: a
 * nonzero iModel means playback, and live view splits into instant play or normal. The normal live
 * and playback sets ask the configuration singleton whether each item's hide-mask bit lets it
 * show, and each toggle adds one item of its pair by the status flag. Close is in every non-empty
 * set. IconPath maps the same types to resource images.
 */
#include "PlayMenuItems.h"

#include "CPublicConfig.h"

#include <QCoreApplication>

namespace {

// Live-view hide-mask bits.
enum PreviewBit {
    // Bits passed to IsPreviewItemShown. The playback set below uses some of the same values for
    // other items (0x10 is talk here and zoom there), so each set only works with its own query.
    kPvSound = 0x2,
    kPvSnap = 0x4,
    kPvRecord = 0x8,
    kPvTalk = 0x10,
    kPvZoom = 0x40,
    kPvQuality = 0x80,
    kPvParam = 0x100,
    kPvWiper = 0x20000,
    kPvCorridor = 0x40000,
    kPvMotion = 0x80000,
    kPvRules = 0x100000
};
// Playback hide-mask bits.
enum PlaybackBit {
    kPbSound = 0x2,
    kPbSnap = 0x4,
    kPbRecord = 0x8,
    kPbZoom = 0x10,
    kPbDownload = 0x200000,
    kPbPause = 0x400000,
    kPbStop = 0x800000
};

// The lookup context is fixed, so translations must be filed under "CMultiPlayWndManger"; renaming
// it drops every translated label.
QString Tr(const char *text)
{
    return QCoreApplication::translate("CMultiPlayWndManger", text);
}

// The configuration is asked anew on every call, so a changed mask shows the next time a menu is
// built.
bool PreviewShown(int bit)
{
    return CPublicConfig::GetInstance()->IsPreviewItemShown(bit);
}

bool PlaybackShown(int bit)
{
    return CPublicConfig::GetInstance()->IsPlaybackItemShown(bit);
}

} // namespace

// A playback window needs both the playback and the live menu bits; a live window needs only the
// latter. The fisheye view closes the menu whatever the masks say.
bool PlayMenuItems::IsMenuAllowed(const stPlayOperStatus &status)
{
    if (status.iModel != 0 && !PlaybackShown(kPlaybackMenuBit))
        return false;
    if (!PreviewShown(kPreviewMenuBit))
        return false;
    return !status.bFishEye;
}

std::map<int, QString> PlayMenuItems::Build(const stPlayOperStatus &status, int hoveredMouseMode)
{
    // Connecting offers Close only; any other state outside playing and paused gives an empty map.
    switch (status.iPlayState) {
    case kConnecting:
        return {{kClose, Tr("Close")}};
    case kPlaying:
    case kPaused:
        if (status.iModel != 0)
            return PlaybackItems(status, hoveredMouseMode);
        return status.bInstantPlaying ? InstantItems() : LiveItems(status, hoveredMouseMode);
    default:
        return {};
    }
}

// Instant play ignores the hide masks and the status flags: these five items always show.
std::map<int, QString> PlayMenuItems::InstantItems()
{
    return {{kFrameBackward, Tr("Stop Backward")},
            {kFrameForward, Tr("Frame Forward")},
            {kSaveInstant, Tr("Save InsPlay")},
            {kExitInstant, Tr("Exit InsPlay")},
            {kClose, Tr("Close")}};
}

// The toggles use insert with a pair, so exactly one of each pair goes in, keyed by the type that
// matches the current state (an open sound offers kCloseSound).
std::map<int, QString> PlayMenuItems::LiveItems(const stPlayOperStatus &status, int hoveredMouseMode)
{
    std::map<int, QString> items;
    if (PreviewShown(kPvSound))
        items.insert(status.bSoundOpen ? std::make_pair(int(kCloseSound), Tr("Close Sound"))
                                       : std::make_pair(int(kOpenSound), Tr("Open Sound")));
    if (PreviewShown(kPvRecord))
        items.insert(status.bRecording ? std::make_pair(int(kStopRecord), Tr("Stop Recoed"))
                                       : std::make_pair(int(kStartRecord), Tr("Emerg Record")));
    if (PreviewShown(kPvTalk))
        items.insert(status.bTalking ? std::make_pair(int(kStopTalk), Tr("Stop Talk"))
                                     : std::make_pair(int(kStartTalk), Tr("Start Talk")));
    if (PreviewShown(kPvMotion))
        items.insert(status.bMdetection ? std::make_pair(int(kHideMotion), QStringLiteral("隐藏移动侦测分析"))
                                        : std::make_pair(int(kShowMotion), QStringLiteral("显示移动侦测分析")));
    if (PreviewShown(kPvRules))
        items.insert(status.bIntelligent ? std::make_pair(int(kHideRules), QStringLiteral("隐藏规则信息"))
                                         : std::make_pair(int(kShowRules), QStringLiteral("显示规则信息")));
    if (PreviewShown(kPvSnap))
        items[kSnap] = Tr("Snap");
    if (PreviewShown(kPvQuality))
        items[kSwitchQuality] = Tr("Switch Quality");
    if (PreviewShown(kPvParam))
        items[kVideoParam] = Tr("Video Param");
    if (PreviewShown(kPvWiper))
        items[kWiper] = QStringLiteral("雨刷");
    // When the corridor is unsupported, the item keeps the "open" text but takes its own type, so
    // the receiver can tell it from a real toggle.
    if (PreviewShown(kPvCorridor)) {
        if (!status.bCorridorSupported)
            items[kCorridorUnsupported] = QStringLiteral("打开走廊模式");
        else
            items[kCorridor] = status.bCorridorOn ? QStringLiteral("关闭走廊模式") : QStringLiteral("打开走廊模式");
    }
    items[kClose] = Tr("Close");
    // The digital zoom item depends on the hovered mouse mode, not on the status: kZoomMode offers
    // leaving, any other mode offers entering.
    if (PreviewShown(kPvZoom))
        items.insert(hoveredMouseMode == kZoomMode ? std::make_pair(int(kExitDigital), Tr("Exit Digital"))
                                                   : std::make_pair(int(kIntoDigital), Tr("Into Digital")));
    return items;
}

std::map<int, QString> PlayMenuItems::PlaybackItems(const stPlayOperStatus &status, int hoveredMouseMode)
{
    std::map<int, QString> items;
    if (PlaybackShown(kPbSound))
        items.insert(status.bSoundOpen ? std::make_pair(int(kCloseSound), Tr("Close Sound"))
                                       : std::make_pair(int(kOpenSound), Tr("Open Sound")));
    // Only one of Pause and Play shows, chosen by the current state; Build calls this only when
    // playing or paused.
    if (PlaybackShown(kPbPause)) {
        if (status.iPlayState == kPlaying)
            items[kPause] = Tr("Pause");
        else if (status.iPlayState == kPaused)
            items[kPlay] = Tr("Play");
    }
    if (PlaybackShown(kPbRecord))
        items.insert(status.bRecording ? std::make_pair(int(kStopRecord), Tr("Stop Record"))
                                       : std::make_pair(int(kStartRecord), Tr("Start Record")));
    if (PlaybackShown(kPbDownload))
        items[kDownload] = Tr("下载录像");
    if (PlaybackShown(kPbStop))
        items[kStopPlay] = Tr("Stop Play");
    if (PlaybackShown(kPbSnap))
        items[kSnap] = Tr("Snap");
    items[kClose] = Tr("Close");
    if (PlaybackShown(kPbZoom))
        items.insert(hoveredMouseMode == kZoomMode ? std::make_pair(int(kExitDigital), Tr("Exit Digital"))
                                                   : std::make_pair(int(kIntoDigital), Tr("Into Digital")));
    return items;
}

QString PlayMenuItems::IconPath(int type)
{
    // The two types of a toggle pair share one image, so the icon stays the same when the state
    // flips.
    static const std::map<int, const char *> icons = {{kOpenSound, "sound.png"},
                                                      {kCloseSound, "sound.png"},
                                                      {kSnap, "snap.png"},
                                                      {kStartTalk, "talking.png"},
                                                      {kStopTalk, "talking.png"},
                                                      {kIntoDigital, "digital.png"},
                                                      {kExitDigital, "digital.png"},
                                                      {kSwitchQuality, "level.png"},
                                                      {kVideoParam, "param.png"},
                                                      {kFrameBackward, "PreFrame.png"},
                                                      {kFrameForward, "NextFrame.png"},
                                                      {kSaveInstant, "saveIns.png"},
                                                      {kExitInstant, "ExitIns.png"},
                                                      {kPause, "pause.png"},
                                                      {kPlay, "play.png"},
                                                      {kStopPlay, "stop.png"},
                                                      {kStartRecord, "record.png"},
                                                      {kStopRecord, "record.png"},
                                                      {kWiper, "wiper32.png"},
                                                      {kCorridor, "corridor.png"},
                                                      {kCorridorUnsupported, "corridor.png"},
                                                      {kClose, "close.png"},
                                                      {kShowMotion, "md.png"},
                                                      {kHideMotion, "md.png"},
                                                      {kShowRules, "intel.png"},
                                                      {kHideRules, "intel.png"},
                                                      {kDownload, "download.png"}};
    // Types missing here get an empty path and thus no icon.
    const auto it = icons.find(type);
    if (it == icons.end())
        return QString();
    return QStringLiteral(":/action/image/playtool/action/") + QLatin1String(it->second);
}
