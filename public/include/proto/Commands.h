// Command codes carried in the cmd field of MsgReq (host to video program)
// and FireReq (video program to host). One table for both programs.
#pragma once

namespace ocx {

enum MsgCommand {
    kCmdShowWindow = 11,      // nothing
    kCmdInitParam = 12,       // strJson
    kCmdStartPreview = 13,    // strJson
    kCmdStartPlayback = 14,   // strJson
    kCmdStopAllPreview = 15,  // nothing
    kCmdStopAllPlayback = 16, // nothing
    kCmdCaptureJpg = 17,      // strJson
    kCmdChangeMode = 18,      // intParam
    kCmdWebRequest = 19,      // strJson
};

enum FireCommand {
    kFireProgramStarted = 0, // intMsg: native id of the main window
    kFireWebEvent = 7,       // strMsg: event JSON (UTF-8)
};

inline bool IsMsgCommand(int cmd)
{
    return cmd >= kCmdShowWindow && cmd <= kCmdWebRequest;
}

} // namespace ocx
