// Starting the download program beside the video program, for the playback
// bar's download-centre button and the main window's download hand-off
// alike: a program that cannot start is said in the failure tip, with why.
// GUI thread.
#pragma once

#include <QString>

class CProgramLauncher;

namespace downloader {

// "<application folder>/Downloader".
QString ProgramPath();

// The tip texts: no program file to start, and a start that failed.
inline const char kMissingTip[] = "未找到下载器，请重新安装客户端";
inline const char kStartFailedTip[] = "下载器启动失败";
constexpr int kTipMs = 3000;

// A copy of the program runs, its window perhaps not served yet (coming up):
// a second start would only bring it to the front and leave.
bool IsRunning();

// Starts the program detached through `launcher`; when it cannot start,
// shows the tip with the reason and returns false.
bool Start(CProgramLauncher &launcher);

} // namespace downloader
