// One QApplication (offscreen) and one temporary application folder for every
// engine test, and the test catalogue of the simulated cloud.
#include "CNetStreamLogic.h"
#include "EngineTestEnv.h"

#include "CPublicConfig.h"
#include "halvane/HalvaneSettings.h"
#include "suite/testing/TestAppFolder.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
suite::TestAppFolder<CPublicConfig> *g_appDir = nullptr;
QString g_outputDir;
} // namespace

QString TestOutputDir()
{
    return g_outputDir;
}

QString AppDir()
{
    return g_appDir->Path();
}

int main(int argc, char **argv)
{
    suite::TestAppFolder<CPublicConfig> appDir;
    g_appDir = &appDir;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Captures and replays go to the user's private runtime folder: one of
    // this run's own.
    QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    g_outputDir = QDir::currentPath() + "/engine-grabs";
    QDir().mkpath(g_outputDir);
    std::string error;
    if (!halvane::SetCatalogueFile(ENGINE_TEST_DATA_DIR "/catalogue.json", &error)) {
        fprintf(stderr, "test catalogue: %s\n", error.c_str());
        return 1;
    }
    // No test opens the save dialog of instant replay: a request to save is cancelled.
    CNetStreamLogic::SetSavePathChooserForTest(
        [](const QString &, const QString &, const QString &) { return QString(); });
    return RUN_ALL_TESTS();
}
