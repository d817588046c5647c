// One offscreen QApplication and one temporary application folder (with a
// test "errConfig.ini") for every play-window test.
#include "PlaywndTestEnv.h"

#include "CPublicConfig.h"
#include "fontmap/FontMap.h"
#include "suite/testing/TestAppFolder.h"
#include "win32/CodePage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
suite::TestAppFolder<CPublicConfig> *g_appDir = nullptr;
} // namespace

QString AppDir()
{
    return g_appDir->Path();
}

void SaveShot(const QImage &image, const QString &name)
{
    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name);
}

int main(int argc, char **argv)
{
    suite::TestAppFolder<CPublicConfig> appDir;
    g_appDir = &appDir;
    QApplication app(argc, argv);
    fontmap::InstallFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    // The error table is GB2312, as the program ships it.
    QFile errors(appDir.Path() + QStringLiteral("/errConfig.ini"));
    errors.open(QIODevice::WriteOnly);
    const std::string body = "[ErrorMessages]\r\n1234=" + win32::FromWide(win32::CP_GB2312, L"设备不在线") +
                             "\r\n-10017=" + win32::FromWide(win32::CP_GB2312, L"设备离线") + "\r\n";
    errors.write(body.data(), qint64(body.size()));
    errors.close();
    return RUN_ALL_TESTS();
}
