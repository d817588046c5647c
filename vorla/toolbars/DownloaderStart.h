// Starting the download program beside the video program, for the playback
// bar's download-centre button and the main window's download hand-off
// alike: a program that cannot start, or that ends with an error within its
// start-up time (a missing library), is said in the failure tip, with why.
// GUI thread.
#pragma once

#include <QString>

class CProgramLauncher;
class QObject;

namespace downloader {

// "<application folder>/Downloader".
QString ProgramPath();

// The tip texts: no program file to start, and a start that failed.
inline const char kMissingTip[] = "未找到下载器，请重新安装客户端";
inline const char kStartFailedTip[] = "下载器启动失败";
constexpr int kTipMs = 3000;
// A program that ends with an error within this time of its start did not
// start (one that brought the running program to the front ends with 0).
constexpr int kStartUpMs = 5000;

// A copy of the program runs, its window perhaps not served yet (coming up):
// a second start would only bring it to the front and leave.
bool IsRunning();

// Starts the program detached through `launcher`; when it cannot start,
// shows the tip with the reason and returns false. When it ends with an
// error within kStartUpMs, the failure tip shows then, while `context` (the
// caller) lives.
bool Start(CProgramLauncher &launcher, QObject *context);

} // namespace downloader
