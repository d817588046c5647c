#include "CWatchSettings.h"

#include "win32/Profile.h"

#include <QStandardPaths>

#include <string>

namespace {

const char *const kWatchGroup = "Watch";
const char *const kInstallerGroup = "Installer";

QString readText(const std::string &file, const char *group, const char *key, const QString &fallback)
{
    std::string value;
    if (!win32::ReadProfileValue(file, group, key, &value) || value.empty())
        return fallback;
    return QString::fromStdString(value);
}

int readInt(const std::string &file, const char *group, const char *key, int fallback, int min, int max)
{
    int v = win32::GetPrivateProfileInt(group, key, fallback, file.c_str());
    return v < min || v > max ? fallback : v;
}

// The names become file paths and process names: a folder part or a
// relative step would point the watchdog at another program.
QString plainName(const QString &name, const QString &fallback)
{
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return fallback;
    return name;
}

} // namespace

CWatchSettings CWatchSettings::Load(const QString &iniPath)
{
    CWatchSettings s;
    const std::string f = iniPath.toStdString();
    s.videoProgram = plainName(readText(f, kWatchGroup, "VideoProgram", s.videoProgram), s.videoProgram);
    s.siblingProgram = plainName(readText(f, kWatchGroup, "SiblingProgram", s.siblingProgram), s.siblingProgram);
    s.port = static_cast<uint16_t>(readInt(f, kWatchGroup, "Port", s.port, 1, 65535));
    s.killTimeoutMs = readInt(f, kWatchGroup, "KillTimeoutMs", s.killTimeoutMs, 0, 600000);
    s.checkIntervalMs = readInt(f, kWatchGroup, "CheckIntervalMs", s.checkIntervalMs, 1, 3600000);
    s.repairDelayMs = readInt(f, kWatchGroup, "RepairDelayMs", s.repairDelayMs, 0, 600000);
    s.retryBaseMs = readInt(f, kWatchGroup, "RetryBaseMs", s.retryBaseMs, 1, 3600000);
    s.retryMaxMs = readInt(f, kWatchGroup, "RetryMaxMs", s.retryMaxMs, s.retryBaseMs, 3600000);
    s.maxRestartAttempts = readInt(f, kWatchGroup, "MaxRestartAttempts", s.maxRestartAttempts, 1, 1000);

    s.installerEnabled = readInt(f, kInstallerGroup, "Enabled", 0, 0, 1) == 1;
    s.installerFolder =
        readText(f, kInstallerGroup, "Folder", QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    s.installerFileName = plainName(readText(f, kInstallerGroup, "FileName", s.installerFileName), s.installerFileName);
    s.installerSha256 = readText(f, kInstallerGroup, "Sha256", QString()).toLower();
    return s;
}

QString CWatchSettings::DefaultPath(const QString &appDir)
{
    return appDir + "/Serrow.ini";
}
