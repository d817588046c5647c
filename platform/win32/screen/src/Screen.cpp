#include "win32/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace win32 {

struct ScreenDC {
    int dpiX = kDefaultDpi;
    int dpiY = kDefaultDpi;
    int width = kDefaultScreenWidth;
    int height = kDefaultScreenHeight;
};

namespace {

bool IsHeadlessPlatform(const QString &platform)
{
    return platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal"));
}

// "Xft.dpi" as desktops set it; 0 when absent or not a number.
int XftDpi(Display *display)
{
    const char *resources = XResourceManagerString(display);
    if (!resources)
        return 0;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (!db)
        return 0;
    int dpi = 0;
    char *type = nullptr;
    XrmValue value{};
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr)
        dpi = static_cast<int>(std::lround(std::atof(value.addr)));
    XrmDestroyDatabase(db);
    return dpi > 0 ? dpi : 0;
}

int DpiFromSize(int pixels, int millimetres)
{
    if (millimetres <= 0)
        return kDefaultDpi;
    return static_cast<int>(std::lround(pixels * 25.4 / millimetres));
}

bool QueryXServer(const char *name, ScreenDC &out)
{
    Display *display = XOpenDisplay(name);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    out.width = DisplayWidth(display, screen);
    out.height = DisplayHeight(display, screen);
    if (const int dpi = XftDpi(display)) {
        out.dpiX = out.dpiY = dpi;
    } else {
        out.dpiX = DpiFromSize(out.width, DisplayWidthMM(display, screen));
        out.dpiY = DpiFromSize(out.height, DisplayHeightMM(display, screen));
    }
    XCloseDisplay(display);
    return true;
}

// The X server named by DISPLAY, before Qt has connected to it. Read once per
// display: a server that resets when its last client leaves refuses a quick
// second connection.
bool ReadXServer(ScreenDC &out)
{
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    static std::mutex mutex;
    static std::map<std::string, ScreenDC> known;
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = known.find(name);
    if (it != known.end()) {
        out = it->second;
        return true;
    }
    if (!QueryXServer(name, out))
        return false;
    known.emplace(name, out);
    return true;
}

// The primary screen of the running application, in physical pixels: Qt's
// own high-DPI scaling divides both sizes and DPI by the pixel ratio.
bool ReadQtScreen(ScreenDC &out)
{
    if (IsHeadlessPlatform(QGuiApplication::platformName()))
        return false;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const qreal ratio = screen->devicePixelRatio();
    out.width = qRound(screen->geometry().width() * ratio);
    out.height = qRound(screen->geometry().height() * ratio);
    out.dpiX = qRound(screen->logicalDotsPerInchX() * ratio);
    out.dpiY = qRound(screen->logicalDotsPerInchY() * ratio);
    return true;
}

ScreenDC ReadScreen()
{
    ScreenDC values;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (!ReadQtScreen(values))
            values = ScreenDC();
        return values;
    }
    // The program will run on the platform Qt is told to use; a headless one
    // never sees the X server.
    if (IsHeadlessPlatform(QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"))) || !ReadXServer(values))
        values = ScreenDC();
    return values;
}

} // namespace

bool SetProcessDPIAware()
{
    return true;
}

HDC GetDC(HWND)
{
    return new ScreenDC(ReadScreen());
}

int ReleaseDC(HWND, HDC dc)
{
    if (!dc)
        return 0;
    delete dc;
    return 1;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (!dc)
        return 0;
    switch (index) {
    case LOGPIXELSX:
        return dc->dpiX;
    case LOGPIXELSY:
        return dc->dpiY;
    case HORZRES:
        return dc->width;
    case VERTRES:
        return dc->height;
    default:
        return 0;
    }
}

int GetSystemMetrics(int index)
{
    if (index != SM_CXSCREEN && index != SM_CYSCREEN)
        return 0;
    const ScreenDC values = ReadScreen();
    return index == SM_CXSCREEN ? values.width : values.height;
}

int _putenv(const char *assignment)
{
    if (!assignment)
        return -1;
    const char *equals = std::strchr(assignment, '=');
    if (!equals || equals == assignment)
        return -1;
    const std::string name(assignment, equals);
    const char *value = equals + 1;
    const int rc = *value ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
    return rc == 0 ? 0 : -1;
}

} // namespace win32
