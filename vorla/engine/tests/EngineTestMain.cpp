// One QApplication (offscreen) and one temporary application folder for every
// engine test, and the test catalogue of the simulated cloud.
#include "CNetStreamLogic.h"
#include "EngineTestEnv.h"

#include "halvane/HalvaneSettings.h"
#include "win32/Process.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QTemporaryDir *g_appDir = nullptr;
QString g_outputDir;
} // namespace

QString TestOutputDir()
{
    return g_outputDir;
}

QString AppDir()
{
    return g_appDir->path();
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir appDir;
    g_appDir = &appDir;
    // Captures and replays go to the user's private runtime folder: one of
    // this run's own.
    QTemporaryDir runtimeDir;
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    win32::SetAppDirForTest(appDir.path().toStdString());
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
