// Screen metrics as the video program reads them at start-up: the device
// context calls, the system metrics and the process environment.
//
// Before the application object exists the X server named by DISPLAY is read
// (logical DPI from the "Xft.dpi" resource, else from the screen's pixels and
// millimetres). Once a QGuiApplication exists its primary screen answers
// (physical pixels, logical DPI). Without a display (no DISPLAY, an offscreen
// or minimal platform) the answers are 96 DPI and 1920 x 1080.
//
// Thread contract: any thread; the Qt branch reads the primary screen, which
// the caller should only do on the GUI thread once the application runs.
#pragma once

namespace win32 {

struct ScreenDC;
using HDC = ScreenDC *;
using HWND = void *;

// GetDeviceCaps indexes.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// GetSystemMetrics indexes.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;

// The answers without a display.
constexpr int kDefaultDpi = 96;
constexpr int kDefaultScreenWidth = 1920;
constexpr int kDefaultScreenHeight = 1080;

// The program asks to see physical pixels; the answers here are physical
// already, so this only reports success.
bool SetProcessDPIAware();

// A context of the whole screen for a null window (any other window gives the
// same: there is one screen context). The values are read once, when the
// context is taken. Release it with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// LOGPIXELSX/Y, HORZRES, VERTRES of the context; 0 for other indexes or a
// null context.
int GetDeviceCaps(HDC dc, int index);

// SM_CXSCREEN, SM_CYSCREEN in pixels; 0 for other indexes.
int GetSystemMetrics(int index);

// "NAME=value" sets a variable of this process, "NAME=" removes it. 0 on
// success, -1 for a text without '=' or with an empty name.
int _putenv(const char *assignment);

} // namespace win32
