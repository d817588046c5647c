// The tip of a Downloader start that leaves without running. It has the
// look of every other tip of the suite (the message tip with its icon and
// margins) and stands at the bottom right of the primary screen's work
// area, where the download program's notices stand.
//
// Thread contract: GUI thread, with a QApplication.
#pragma once

#include "CDownloaderInstance.h"

#include <QString>

namespace downloader {

// How long the tip shows; the start leaves when it ends.
constexpr int kLeavingTipMs = 3000;

// What the tip says for a start that leaves; empty for one that runs or
// raised the running program.
QString LeavingTipText(CDownloaderInstance::Start start);

// Shows the tip for a start that leaves and returns at once.
void ShowLeavingTip(CDownloaderInstance::Start start);

} // namespace downloader
