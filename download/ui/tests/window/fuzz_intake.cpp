// Payload bytes of a 19801 request into the window's native-event hook.
#include "download/engine/Appfun.h"
#include "download/engine/CDlHooks.h"
#include "download/ui/CDownloader.h"
#include "halvane/HalvaneSettings.h"
#include "win32/WindowMessage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Access : QWidget {
    static bool Call(QWidget *widget, const QByteArray &t, void *m, long *r)
    {
        return (widget->*(&Access::nativeEvent))(t, m, r);
    }
};

CDownloader *&TheWindow()
{
    static CDownloader *window = nullptr;
    return window;
}

CDownloader *Window()
{
    static int argc = 1;
    static char name[] = "download_intake_fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    // The window lives for the whole run; its folder goes when the run ends.
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir();
        std::atexit([] { dir->remove(); });
        return d;
    }();
    static CDownloader *window = TheWindow() = [] {
        Appfun::SetAppDirForTest(dir->path());
        QDir().mkpath(dir->path() + "/videos");
        // Plain copies of the tasks it starts go below this run's own folder.
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir->path() + "/state"));
        QDir().mkpath(dir->path() + "/state");
        halvane::SetDownloadProcess(true);
        CDlHooks::SetNoticeFunction([](Pellix::InfoTipsData &) {});
        return new CDownloader();
    }();
    (void)app;
    return window;
}

} // namespace

// The inputs start downloads whose stops run on the thread pool: the replay
// ends them as the program does before its objects go.
extern "C" void SuiteFuzzReplayEnd()
{
    CDownloader *window = TheWindow();
    if (!window)
        return;
    window->SaveAndCloseNow();
    delete window;
    TheWindow() = nullptr;
    QThreadPool::globalInstance()->waitForDone();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CDownloader *w = Window();
    win32::COPYDATASTRUCT cds{};
    cds.dwData = 19801;
    cds.cbData = decltype(cds.cbData)(size);
    cds.lpData = size ? const_cast<uint8_t *>(data) : nullptr;
    win32::MSG msg{};
    msg.message = win32::WM_COPYDATA;
    msg.lParam = reinterpret_cast<win32::LPARAM>(&cds);
    long result = 0;
    Access::Call(w, "windows_generic_MSG", &msg, &result);
    QCoreApplication::processEvents();
    return 0;
}
