#include "CWatchSettings.h"

#include "win32/Profile.h"

#include <QStandardPaths>

#include <algorithm>
#include <string>

namespace {

const char *const kWatchGroup = "Watch";
const char *const kInstallerGroup = "Installer";

QString ReadText(const std::string &file, const char *group, const char *key, const QString &fallback)
{
    std::string value;
    if (!win32::ReadProfileValue(file, group, key, &value) || value.empty())
        return fallback;
    return QString::fromStdString(value);
}

int ReadInt(const std::string &file, const char *group, const char *key, int fallback, int min, int max)
{
    int v = win32::GetPrivateProfileInt(group, key, fallback, file.c_str());
    return v < min || v > max ? fallback : v;
}

// The names become file paths and process names: a folder part or a
// relative step would point the watchdog at another program.
QString PlainName(const QString &name, const QString &fallback)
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
    s.videoProgram = PlainName(ReadText(f, kWatchGroup, "VideoProgram", s.videoProgram), s.videoProgram);
    s.siblingProgram = PlainName(ReadText(f, kWatchGroup, "SiblingProgram", s.siblingProgram), s.siblingProgram);
    s.port = static_cast<uint16_t>(ReadInt(f, kWatchGroup, "Port", s.port, 1, 65535));
    s.killTimeoutMs = ReadInt(f, kWatchGroup, "KillTimeoutMs", s.killTimeoutMs, 0, 600000);
    s.checkIntervalMs =
        std::max(kMinCheckIntervalMs, ReadInt(f, kWatchGroup, "CheckIntervalMs", s.checkIntervalMs, 1, 3600000));
    s.repairDelayMs = ReadInt(f, kWatchGroup, "RepairDelayMs", s.repairDelayMs, 0, 600000);
    s.retryBaseMs = ReadInt(f, kWatchGroup, "RetryBaseMs", s.retryBaseMs, 1, 3600000);
    s.retryMaxMs = ReadInt(f, kWatchGroup, "RetryMaxMs", s.retryMaxMs, s.retryBaseMs, 3600000);
    s.maxRestartAttempts = ReadInt(f, kWatchGroup, "MaxRestartAttempts", s.maxRestartAttempts, 1, 1000);

    s.installerEnabled = ReadInt(f, kInstallerGroup, "Enabled", 0, 0, 1) == 1;
    s.installerFolder =
        ReadText(f, kInstallerGroup, "Folder", QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    s.installerFileName = PlainName(ReadText(f, kInstallerGroup, "FileName", s.installerFileName), s.installerFileName);
    s.installerSha256 = ReadText(f, kInstallerGroup, "Sha256", QString()).toLower();
    return s;
}

QString CWatchSettings::DefaultPath(const QString &appDir)
{
    return appDir + "/Serrow.ini";
}
