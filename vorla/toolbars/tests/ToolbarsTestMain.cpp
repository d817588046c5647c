// One offscreen application for every tool-bar test, in a pinned time zone
// (+8 h, no daylight saving) with the program's skin and font mapping.
#include "brantel/BrantelResource.h"
#include "fontmap/FontMap.h"
#include "win32/Process.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>

int main(int argc, char **argv)
{
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    QApplication app(argc, argv);
    fontmap::InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir appDir;
    win32::SetAppDirForTest(appDir.path().toStdString());
    QString styleSheet;
    if (Brantel::InitResource(qEnvironmentVariable("SUITE_BIN_DIR") + QStringLiteral("/rcc/guiresourceDark.rcc"),
                              styleSheet, false))
        app.setStyleSheet(styleSheet);
    return RUN_ALL_TESTS();
}
