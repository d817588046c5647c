/*
 * Keeps the downloader's settings as a map under the "Configure" member of a JSON file in the
 * application folder, or in a subfolder chosen by InitConfigPath. ReadConfig returns an empty map
 * on any read or parse failure, and WriteConfig replaces the whole file through AtomicFile. Every
 * getter therefore rereads the file, and every setter is a read-modify-write under one recursive
 * mutex. DefaultConfig seeds a first file from values in an older INI file. The second part reads
 * and writes the shared Vorla.ini and remembers the last server addresses read from it.
 */
#include "download/engine/CDLConfigOper.h"

#include "download/engine/Appfun.h"
#include "download/engine/AtomicFile.h"
#include "download/engine/RecordFileName.h"
#include "DlLog.h"
#include "win32/Profile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstdint>
#include <mutex>

namespace {

// Recursive because ReplaceIfPresent holds it while ReadConfig, WriteConfig and ConfigPath lock it
// again on the same thread; holding it keeps the read and write of one change from interleaving
// with another.
std::recursive_mutex g_configMutex;
QString g_subFolder;
bool g_subFolderSet = false;

const QString kConfigure = QStringLiteral("Configure");
const QString kOldIni = QStringLiteral("DlCfg.ini");

QVariant ReadSetting(const QString &key)
{
    return CDLConfigOper::ReadConfig().value(key);
}

// A key missing from the file is not added, yet the file is still rewritten and the result reports
// only that write, so a setter on a file without the key returns true while storing nothing.
bool ReplaceIfPresent(const QString &key, const QVariant &value)
{
    std::lock_guard<std::recursive_mutex> lock(g_configMutex);
    QVariantMap config = CDLConfigOper::ReadConfig();
    if (config.contains(key))
        config.insert(key, value);
    return CDLConfigOper::WriteConfig(config);
}

} // namespace

const QString &CDLConfigOper::ConfigFileName()
{
    static const QString name = QStringLiteral("DownloadConfig.json");
    return name;
}

void CDLConfigOper::InitConfigPath(const QString &subFolder)
{
    std::lock_guard<std::recursive_mutex> lock(g_configMutex);
    g_subFolder = subFolder;
    // An empty subfolder puts the file straight in the application folder and creates no
    // directory.
    g_subFolderSet = !subFolder.isEmpty();
    if (g_subFolderSet)
        Appfun::MakePath(Appfun::GetAppDir() + QLatin1Char('/') + subFolder);
}

QString CDLConfigOper::ConfigPath()
{
    std::lock_guard<std::recursive_mutex> lock(g_configMutex);
    QString dir = Appfun::GetAppDir();
    // With subfolder "cfg" the path is <app dir>/cfg/DownloadConfig.json; without one it is <app
    // dir>/DownloadConfig.json.
    if (g_subFolderSet)
        dir += QLatin1Char('/') + g_subFolder;
    return dir + QLatin1Char('/') + ConfigFileName();
}

QVariantMap CDLConfigOper::ReadConfig()
{
    std::lock_guard<std::recursive_mutex> lock(g_configMutex);
    QByteArray text;
    // Every failure here, from an unreadable file to a root or "Configure" member that is not an
    // object, yields the same empty map, which the CDlTaskLayer constructor takes as a fresh
    // install and overwrites with DefaultConfig.
    if (!Appfun::ReadSettingsFile(ConfigPath(), &text))
        return QVariantMap();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return QVariantMap();
    const QJsonValue configure = doc.object().value(kConfigure);
    if (!configure.isObject())
        return QVariantMap();
    return configure.toObject().toVariantMap();
}

bool CDLConfigOper::WriteConfig(const QVariantMap &config)
{
    std::lock_guard<std::recursive_mutex> lock(g_configMutex);
    QJsonObject root;
    // Only the map is kept; any other member of the old root is not carried into the new file.
    root.insert(kConfigure, QJsonObject::fromVariantMap(config));
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    QString error;
    if (!AtomicFile::Write(ConfigPath(), text, 0644, false, &error)) {
        DL_LOG(TRESSIC_WARN, "write %s failed: %s\n", ConfigFileName().toUtf8().constData(),
               error.toLocal8Bit().constData());
        return false;
    }
    return true;
}

QVariantMap CDLConfigOper::DefaultConfig()
{
    // Read once: each value comes from the same bytes.
    QByteArray old;
    Appfun::ReadSettingsFile(Appfun::GetAppDir() + QLatin1Char('/') + kOldIni, &old);
    // Yields the fallback when the key is missing or its text is not an integer: a size of "abc"
    // fails toInt, leaves ok false and gives kDefaultDlMax.
    const auto number = [&](const char *group, const char *key, int fallback) {
        QString text;
        bool ok = false;
        const int value =
            Appfun::FindIniValue(old, QLatin1String(group), QLatin1String(key), &text) ? text.toInt(&ok) : 0;
        return ok ? value : fallback;
    };
    const int show = number("ShowSaveWnd", "bIsShow", 0);
    QString package;
    // The fallback is the same number GetPackage returns for a missing key, kept as text like the
    // INI value.
    if (!Appfun::FindIniValue(old, QStringLiteral("Config"), QStringLiteral("package"), &package))
        package = QStringLiteral("536870912");
    const int size = number("Config", "size", kDefaultDlMax);

    // Same members and value types as the older text template, but built as
    // values, so a quote in a path or an INI value stays inside its string.
    QJsonObject config;
    config.insert(QStringLiteral("path"), Appfun::GetAppDir());
    // Stored as a string; GetShowSaveWnd turns "0" or "1" back into a number with toInt.
    config.insert(QStringLiteral("show_savewnd"), QString::number(show));
    config.insert(QStringLiteral("dl_auto"), 0);
    config.insert(QStringLiteral("dl_max"), size);
    config.insert(QStringLiteral("package"), package);
    config.insert(QStringLiteral("del_file"), 0);
    config.insert(QStringLiteral("dl_sound"), 0);
    return config.toVariantMap();
}

QString CDLConfigOper::GetSavePath()
{
    const QString path = ReadSetting(QStringLiteral("path")).toString();
    // A relative folder, or one through /proc/self/cwd, would be made inside
    // the program's own folder.
    if (!Appfun::FolderIsProper(path)) {
        // A missing key reads as an empty string, so it falls back silently; only a stored but
        // rejected path is logged.
        if (!path.isEmpty())
            DL_LOG(TRESSIC_WARN, "[DL]Local folder path specification error!,path = %s\n",
                   LogEscaped(path).constData());
        return Appfun::GetAppDir();
    }
    return path;
}

bool CDLConfigOper::GetShowSaveWnd()
{
    // A missing key gives an invalid variant whose toInt is 0, so the answer is false; a bool
    // stored by the setters reads as 0 or 1.
    return ReadSetting(QStringLiteral("show_savewnd")).toInt() >= 1;
}

bool CDLConfigOper::GetDlAuto()
{
    return ReadSetting(QStringLiteral("dl_auto")).toInt() >= 1;
}

int CDLConfigOper::GetDlMax()
{
    const QVariant v = ReadSetting(QStringLiteral("dl_max"));
    // Only a missing key gets kDefaultDlMax; a present but non-numeric value converts to 0.
    return v.isValid() ? v.toInt() : kDefaultDlMax;
}

quint64 CDLConfigOper::GetPackage()
{
    const QVariant v = ReadSetting(QStringLiteral("package"));
    return v.isValid() ? v.toULongLong() : 536870912ULL;
}

bool CDLConfigOper::GetDelFile()
{
    return ReadSetting(QStringLiteral("del_file")).toInt() >= 1;
}

bool CDLConfigOper::SetSavePath(const QString &path)
{
    if (!Appfun::FolderIsProper(path)) {
        DL_LOG(TRESSIC_WARN, "[DL]Local folder path specification error!,path = %s\n", LogEscaped(path).constData());
        return false;
    }
    return ReplaceIfPresent(QStringLiteral("path"), path);
}

bool CDLConfigOper::SetDelFile(int value)
{
    // Only 1 turns the option on; 2 or any other value stores false, as a JSON bool.
    return ReplaceIfPresent(QStringLiteral("del_file"), value == 1);
}

bool CDLConfigOper::SetShowSaveWnd(int value)
{
    return ReplaceIfPresent(QStringLiteral("show_savewnd"), value == 1);
}

// --- "Vorla.ini", shared with the main program -------------------------------

namespace {
std::mutex g_addrMutex;
QString g_lastAuthAddr;
QString g_lastPlatAddr;
} // namespace

QString CDLConfigOper::GetIniPath()
{
    return Appfun::GetAppDir() + QStringLiteral("/Vorla.ini");
}

QString CDLConfigOper::ReadIni(const QString &group, const QString &key, const QString &defaultValue)
{
    // Whole, as the video program reads the same file.
    std::string value;
    // A failed read returns defaultValue; the path goes through QFile::encodeName while group and
    // key go through toStdString.
    if (!win32::ReadProfileValue(QFile::encodeName(GetIniPath()).toStdString(), group.toStdString(), key.toStdString(),
                                 &value))
        return defaultValue;
    return QString::fromStdString(value);
}

bool CDLConfigOper::WriteIni(const QString &group, const QString &key, const QString &value)
{
    const bool ok = win32::WritePrivateProfileString(group.toUtf8().constData(), key.toUtf8().constData(),
                                                     value.toUtf8().constData(), GetIniPath().toUtf8().constData());
    if (!ok)
        DL_LOG(TRESSIC_WARN, "write [%s] %s failed\n", group.toUtf8().constData(), key.toUtf8().constData());
    return ok;
}

QString CDLConfigOper::GetAuthAddr()
{
    std::lock_guard<std::mutex> lock(g_addrMutex);
    // The last value read is the default, so a failed read returns the previous address; before
    // any successful read it returns an empty string.
    g_lastAuthAddr = ReadIni(QStringLiteral("Quvex"), QStringLiteral("AuthAddr"), g_lastAuthAddr);
    return g_lastAuthAddr;
}

QString CDLConfigOper::GetPlatAddr()
{
    std::lock_guard<std::mutex> lock(g_addrMutex);
    g_lastPlatAddr = ReadIni(QStringLiteral("Quvex"), QStringLiteral("PlatAddr"), g_lastPlatAddr);
    return g_lastPlatAddr;
}

bool CDLConfigOper::GetStandartMp4()
{
    // A missing key counts as "1", so only an explicit other value switches it off.
    return ReadIni(QStringLiteral("Record"), QStringLiteral("standartmp4"), QStringLiteral("1")) == QLatin1String("1");
}

void CDLConfigOper::ResetRememberedAddressesForTest()
{
    std::lock_guard<std::mutex> lock(g_addrMutex);
    // Cleared so the next failed read returns an empty string instead of an earlier address.
    g_lastAuthAddr.clear();
    g_lastPlatAddr.clear();
}
