// Rules of the play windows' commands that need no widget: which sub-tool
// commands a window that does not play lets through, the usage event of a
// menu command and whether it is recorded before the command runs, the path
// of a 3D-zoom rectangle, the kind of a PTZ panel action, the record source a
// retry searches with and the tip of a talk-mode switch.
//
// Thread contract: none (pure functions).
#pragma once

#include <QString>

namespace wndcmd {

// Play modes as the main window keeps them.
constexpr int kLiveMode = 0;
constexpr int kPlaybackMode = 1;

// Sub-tool and menu types the main window handles itself (the engine's
// numbering of PreviewManager::SubToolFunction for the rest).
enum SubTool {
    kSubSound = 0,
    kSubCapture = 3,
    kSubRecord = 4,
    kSubTalk = 5,
    kSubStopTalk = 6,
    kSubDigitalZoom = 8,
    kSubQuality = 10,
    kSubVideoParam = 11,
    kSubFisheye = 32,
    kSubZoomAtMax = 100,
    kSubZoomAtMin = 101,
};

// Whether a sub-tool command reaches the engine: a playing window takes every
// type; one that does not play takes a capture and a recording stop only.
bool SubToolPasses(int type, bool checked, bool playing);

// The usage event of a menu command in a play mode; id 0 when none is
// recorded (no event for the type, or a per-mode event in a mode that is
// neither live view nor playback).
struct MenuPick {
    int id = 0;
    bool first = false; // recorded before the command runs
};
MenuPick MenuPickOf(int type, int mode);

// Where a 3D-zoom rectangle goes for a device type. The two lists are
// searched as text: a type matches a list whose text contains it.
enum class ZoomPath { kDirect, kProxy, kPage };
ZoomPath Choose3DZoomPath(const QString &directTypes, const QString &proxyTypes, const QString &devType);

// A PTZ panel action by its operation kind; any kind outside 1..7 moves the
// camera.
enum class PtzKind {
    kAddPreset = 1,
    kDelPreset = 2,
    kModPreset = 3,
    kInvokePreset = 4,
    kSwitch3DZoom = 5,
    kSetKeepWatch = 6,
    kDelKeepWatch = 7,
    kMove = 0,
};
PtzKind PtzKindOf(int kind);

// The record source a retry searches with, from [Record] RecordType: "1"
// local (1), "0" cloud (2), anything else keeps `current`.
int RetryRecordSource(const QString &setting, int current);

// The tip after a talk-mode switch: status 0 succeeded, 2 failed; none for
// any other status.
QString TalkModeTip(int status);

} // namespace wndcmd
