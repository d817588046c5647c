#include "CWatchSettings.h"

#include "tressic/Tressic.h"
#include "win32/Profile.h"

#include <QStandardPaths>

#include <algorithm>
#include <string>
#include <utility>

namespace {

const char *const kModule = "CSerrow";
const char *const kWatchGroup = "Watch";
const char *const kInstallerGroup = "Installer";
constexpr int kSha256HexDigits = 64;
// A folder path as the system takes it.
constexpr int kMaxFolderBytes = 4096;

// One settings file, read once; every correction is logged by key, never by
// the value's text, which may be huge or hold control characters.
class IniReader {
public:
    IniReader(const QString &path, std::string content) : m_path(path.toStdString()), m_content(std::move(content)) {}

    // The value, or the fallback when it is missing, empty or longer than
    // maxBytes.
    QString Text(const char *group, const char *key, const QString &fallback, int maxBytes) const
    {
        std::string value;
        if (!win32::FindProfileValue(m_content, group, key, &value) || value.empty())
            return fallback;
        if (value.size() > size_t(maxBytes)) {
            TRESSIC_LOGF(TRESSIC_WARN, kModule, "%s: [%s] %s has %zu bytes, more than %d: \"%s\" used", m_path.c_str(),
                         group, key, value.size(), maxBytes, fallback.toUtf8().constData());
            return fallback;
        }
        return QString::fromStdString(value);
    }

    // The names become file paths and process names: a folder part or a
    // relative step would point the watchdog at another program.
    QString Name(const char *group, const char *key, const QString &fallback) const
    {
        const QString name = Text(group, key, fallback, CWatchSettings::kMaxNameBytes);
        if (!name.contains('/') && name != "." && name != "..")
            return name;
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "%s: [%s] %s is not a plain file name: \"%s\" used", m_path.c_str(), group,
                     key, fallback.toUtf8().constData());
        return fallback;
    }

    int Int(const char *group, const char *key, int fallback, int min, int max) const
    {
        const int v = win32::FindProfileInt(m_content, group, key, fallback);
        if (v >= min && v <= max)
            return v;
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "%s: [%s] %s=%d is outside %d to %d: %d used", m_path.c_str(), group, key,
                     v, min, max, fallback);
        return fallback;
    }

    // A time of at least `floor` ms.
    int Time(const char *group, const char *key, int fallback, int floor, int max) const
    {
        const int v = Int(group, key, fallback, 1, max);
        if (v >= floor)
            return v;
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "%s: [%s] %s=%d is below its floor: %d used", m_path.c_str(), group, key, v,
                     floor);
        return floor;
    }

private:
    std::string m_path;
    std::string m_content;
};

} // namespace

CWatchSettings CWatchSettings::Load(const QString &iniPath)
{
    CWatchSettings s;
    s.installerFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Only a regular file, opened without waiting, of at most the cap: a FIFO
    // would hang the start, a device would be read for ever.
    std::string content, why;
    switch (win32::ReadSettingsFile(iniPath.toStdString(), kMaxFileBytes, &content, &why)) {
    case win32::SettingsFileRead::Whole:
        break;
    case win32::SettingsFileRead::Missing:
        return s;
    case win32::SettingsFileRead::Refused:
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "%s %s (at most %lld bytes): not read, the defaults are used",
                     iniPath.toUtf8().constData(), why.c_str(), static_cast<long long>(kMaxFileBytes));
        return s;
    case win32::SettingsFileRead::Failed:
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "%s cannot be read: the defaults are used", iniPath.toUtf8().constData());
        return s;
    }
    const IniReader ini(iniPath, std::move(content));
    s.videoProgram = ini.Name(kWatchGroup, "VideoProgram", s.videoProgram);
    s.siblingProgram = ini.Name(kWatchGroup, "SiblingProgram", s.siblingProgram);
    s.port = static_cast<uint16_t>(ini.Int(kWatchGroup, "Port", s.port, 1, 65535));
    s.killTimeoutMs = ini.Int(kWatchGroup, "KillTimeoutMs", s.killTimeoutMs, 0, 600000);
    s.checkIntervalMs = ini.Time(kWatchGroup, "CheckIntervalMs", s.checkIntervalMs, kMinCheckIntervalMs, 3600000);
    s.repairDelayMs = ini.Int(kWatchGroup, "RepairDelayMs", s.repairDelayMs, 0, 600000);
    s.retryBaseMs = ini.Time(kWatchGroup, "RetryBaseMs", s.retryBaseMs, kMinRetryMs, 3600000);
    s.retryMaxMs = ini.Time(kWatchGroup, "RetryMaxMs", s.retryMaxMs, kMinRetryMs, 3600000);
    if (s.retryMaxMs < s.retryBaseMs) {
        const int cap = std::max(s.retryBaseMs, CWatchSettings().retryMaxMs);
        TRESSIC_LOGF(TRESSIC_WARN, kModule, "%s: [%s] RetryMaxMs=%d is below RetryBaseMs=%d: %d used",
                     iniPath.toUtf8().constData(), kWatchGroup, s.retryMaxMs, s.retryBaseMs, cap);
        s.retryMaxMs = cap;
    }
    s.maxRestartAttempts = ini.Int(kWatchGroup, "MaxRestartAttempts", s.maxRestartAttempts, 1, 1000);

    s.installerEnabled = ini.Int(kInstallerGroup, "Enabled", 0, 0, 1) == 1;
    s.installerFolder = ini.Text(kInstallerGroup, "Folder", s.installerFolder, kMaxFolderBytes);
    s.installerFileName = ini.Name(kInstallerGroup, "FileName", s.installerFileName);
    s.installerSha256 = ini.Text(kInstallerGroup, "Sha256", QString(), kSha256HexDigits).toLower();
    return s;
}

QString CWatchSettings::DefaultPath(const QString &appDir)
{
    return appDir + "/Serrow.ini";
}
