// The last step of an MP4 recording or download. While it is written, the
// file is fragmented (a crash loses only the open fragment); once it has been
// closed normally it becomes a plain MP4 that every player and editor opens:
// the index ("moov") in front of the media, "avc1" with "avcC" for the
// pictures and "mp4a" for the sound. The media is copied, never re-encoded.
//
// The plain file is written beside the original under a hidden temporary name
// and replaces it in one rename, so a crash or failure during the step leaves
// the fragmented file as it was. Runs in the caller's thread; the cost is one
// read and about two writes of the file.
#pragma once

#include <string>

namespace quennel {

enum class Mp4FinishResult {
    Finished,      // the file is now a plain fast-start MP4
    NotFragmented, // not a fragmented MP4 (another format, or finished before): left alone
    Failed,        // the original is kept as it was; error says why
};

Mp4FinishResult FinishMp4File(const std::string &path, std::string *error = nullptr);

// Whether the file starts like an MP4 and has a movie fragment at top level.
bool IsFragmentedMp4(const std::string &path);

} // namespace quennel
