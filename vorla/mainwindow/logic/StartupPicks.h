// The usage events the main window records once at start-up, one for each
// start-up setting: live-view layout kind, playback layout kind and picture
// ratio. A value without an event gives none.
#pragma once

#include <vector>

namespace startup {

int PreviewLayoutPick(int layout);
int PlaybackLayoutPick(int layout);
int RatioPick(int ratio);
// The three above in that order, the missing ones (0) left out.
std::vector<int> StartupPickIds(int previewLayout, int playbackLayout, int ratio);

} // namespace startup
