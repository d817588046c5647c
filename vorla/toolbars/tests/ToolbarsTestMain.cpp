// One offscreen application for every tool-bar test, in a pinned time zone
// (+8 h, no daylight saving) with the program's skin and font mapping.
#include "CPublicConfig.h"
#include "brantel/BrantelResource.h"
#include "fontmap/FontMap.h"
#include "suite/testing/TestAppFolder.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <ctime>

int main(int argc, char **argv)
{
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    suite::TestAppFolder<CPublicConfig> appDir;
    QApplication app(argc, argv);
    fontmap::InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    QString styleSheet;
    if (Brantel::InitResource(qEnvironmentVariable("SUITE_BIN_DIR") + QStringLiteral("/rcc/guiresourceDark.rcc"),
                              styleSheet, false))
        app.setStyleSheet(styleSheet);
    return RUN_ALL_TESTS();
}
