// What the grid's right-click menu offers for one play window: whether it
// opens at all, its items (type and shown text, in ascending type) by play
// mode, state and the item hide masks, and each type's icon. No widgets.
#pragma once

#include "stPlayOperStatus.h"

#include <QString>

#include <map>

class PlayMenuItems {
public:
    // Item types, as the main window reads them from sigMenuAction.
    enum Type {
        kOpenSound = 1,
        kCloseSound = 2,
        kSnap = 3,
        kStartTalk = 5,
        kStopTalk = 6,
        kIntoDigital = 8,
        kExitDigital = 9,
        kSwitchQuality = 10,
        kVideoParam = 11,
        kFrameBackward = 12,
        kFrameForward = 13,
        kSaveInstant = 14,
        kExitInstant = 15,
        kPause = 16,
        kPlay = 17,
        kStopPlay = 18,
        kStartRecord = 19,
        kStopRecord = 20,
        kWiper = 21,
        kCorridor = 22,
        kCorridorUnsupported = 23,
        kClose = 24,
        kShowMotion = 27,
        kHideMotion = 28,
        kShowRules = 29,
        kHideRules = 30,
        kDownload = 31
    };
    enum PlayState { kPlaying = 1, kConnecting = 2, kPaused = 3 };
    // Hide-mask bits that close the whole menu.
    static constexpr int kPlaybackMenuBit = 0x100000;
    static constexpr int kPreviewMenuBit = 0x200000;
    // The mouse mode of digital zoom.
    static constexpr int kZoomMode = 1;

    // False when the masks hide the menu or the fisheye view is on.
    static bool IsMenuAllowed(const stPlayOperStatus &status);
    // The items for the window's status; `hoveredMouseMode` chooses between
    // entering and leaving digital zoom.
    static std::map<int, QString> Build(const stPlayOperStatus &status, int hoveredMouseMode);
    // The icon's resource path; empty for a type without icon.
    static QString IconPath(int type);

private:
    static std::map<int, QString> LiveItems(const stPlayOperStatus &status, int hoveredMouseMode);
    static std::map<int, QString> InstantItems();
    static std::map<int, QString> PlaybackItems(const stPlayOperStatus &status, int hoveredMouseMode);
};
