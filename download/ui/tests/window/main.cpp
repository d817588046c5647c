// Runs the download window's tests: real engine, simulated cloud, offscreen.
#include "DownloaderTest.h"

#include "fontmap/FontMap.h"

#include <QApplication>
#include <QResource>
#include <QTest>
#include <QThreadPool>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    fontmap::InstallFontSubstitutions();
    // The global pool is capped at two threads for every test.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    // If SUITE_BIN_DIR is unset, qEnvironmentVariable gives an empty string and the path starts at
    // /skin.
    const QString rcc = qEnvironmentVariable("SUITE_BIN_DIR") + "/skin/redblack/rcc/";
    // A package that cannot be registered stops the run through qFatal before any test starts.
    for (const char *package : {"guiresource", "Downloader", "timebar_default"})
        if (!QResource::registerResource(rcc + package + ".rcc"))
            qFatal("cannot register %s.rcc from %s", package, qPrintable(rcc));
    DownloaderTest test;
    // Any nonzero failure count from qExec becomes exit code 1.
    return QTest::qExec(&test, argc, argv) == 0 ? 0 : 1;
}
