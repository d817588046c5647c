// FFmpeg's messages (libavcodec, libavformat, ...) into this log instead of
// stderr: one av_log callback, module "libav", FFmpeg's levels mapped to
// ours, and a line repeated in a row written once with a count.
#pragma once

namespace tressic {

// Installs the callback; later calls do nothing.
void RouteFfmpegLog();
// Writes the count of a repeated line still held back (tests, shutdown).
void FlushFfmpegLog();
// Our level for an FFmpeg level; 0 for messages below debug.
int FfmpegLevel(int avLevel);

} // namespace tressic
