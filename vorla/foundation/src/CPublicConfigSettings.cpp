// The settings file "Vorla.ini" of CPublicConfig.
#include "CPublicConfig.h"

#include "CTimePrint.h"
#include "tressic/Tressic.h"
#include "win32/Folder.h"
#include "win32/Process.h"
#include "win32/Profile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>
#include <string>

namespace {

// A folder of the settings file when it names the same place for every
// process (see win32::JudgeFolder), else empty: the caller's default. A
// refused value is said once.
QString ProperFolder(const char *key, const QString &path)
{
    const win32::FolderVerdict verdict = win32::JudgeFolder(QFile::encodeName(path).toStdString());
    if (verdict == win32::FolderVerdict::Proper)
        return path;
    if (verdict != win32::FolderVerdict::Empty) {
        static std::mutex mutex;
        static std::set<std::string> said;
        const std::string text = path.toStdString();
        std::lock_guard<std::mutex> lock(mutex);
        if (said.insert(std::string(key) + '=' + text).second)
            TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "settings folder %s=%s is %s: the default is used", key, text.c_str(),
                         win32::FolderVerdictText(verdict));
    }
    return QString();
}

} // namespace

QString CPublicConfig::GetConfigFilePath() const
{
    return QString::fromStdString(win32::GetAppDir()) + QStringLiteral("/Vorla.ini");
}

QString CPublicConfig::ReadConfigFile(const QString &group, const QString &key, const QString &defaultValue)
{
    {
        // A value set for later is the current one.
        std::lock_guard<std::mutex> lock(m_writeMutex);
        if (!m_pendingWrites.empty()) {
            const auto it = m_pendingWrites.find(PendingKey(GetConfigFilePath(), group, key));
            if (it != m_pendingWrites.end())
                return it->second;
        }
    }
    // Whole: a folder of Chinese names is longer than the old 254 bytes.
    std::string value;
    if (!win32::ReadProfileValue(GetConfigFilePath().toStdString(), group.toStdString(), key.toStdString(), &value))
        return defaultValue;
    return QString::fromStdString(value);
}

void CPublicConfig::WriteConfigFile(const QString &group, const QString &key, const QString &value)
{
    CTimePrint timing(__LINE__, "CPublicConfig::WriteConfigFile", "ZLEM", 0);
    {
        // Written now: a value set for later must not overwrite it.
        std::lock_guard<std::mutex> lock(m_writeMutex);
        if (!m_pendingWrites.empty())
            m_pendingWrites.erase(PendingKey(GetConfigFilePath(), group, key));
    }
    win32::WritePrivateProfileString(group.toUtf8().constData(), key.toUtf8().constData(), value.toUtf8().constData(),
                                     GetConfigFilePath().toUtf8().constData());
}

QString CPublicConfig::ReadValue(const QString &group, const QString &key)
{
    return ReadConfigFile(group, key, QString());
}

void CPublicConfig::WriteValue(const QString &group, const QString &key, const QString &value)
{
    WriteConfigFile(group, key, value);
}

bool CPublicConfig::HasOpenSoundKey()
{
    return win32::HasProfileKey(GetConfigFilePath().toStdString(), "Ability", "openSound");
}

bool CPublicConfig::isOne(const char *group, const char *key, const char *defaultValue)
{
    return ReadConfigFile(QLatin1String(group), QLatin1String(key), QLatin1String(defaultValue)) == QLatin1String("1");
}

bool CPublicConfig::IsOpenSound()
{
    return isOne("Ability", "openSound", "0");
}

void CPublicConfig::SetOpenSound(bool on)
{
    WriteConfigFile(QStringLiteral("Ability"), QStringLiteral("openSound"),
                    on ? QStringLiteral("1") : QStringLiteral("0"));
}

int CPublicConfig::GetTalkMode()
{
    return ReadConfigFile(QStringLiteral("Ability"), QStringLiteral("talkMode"), QStringLiteral("0")).toInt();
}

void CPublicConfig::SetTalkMode(int mode)
{
    WriteConfigFile(QStringLiteral("Ability"), QStringLiteral("talkMode"), QString::number(mode));
}

bool CPublicConfig::IsBackForward()
{
    return ReadConfigFile(QStringLiteral("Ability"), QStringLiteral("backforward"), QString()).toInt() != 0;
}

bool CPublicConfig::IsStandardMp4()
{
    return isOne("Record", "standartmp4", "1");
}

void CPublicConfig::SetStandardMp4(bool on)
{
    WriteConfigFile(QStringLiteral("Record"), QStringLiteral("standartmp4"),
                    on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool CPublicConfig::IsDigZoomInTip()
{
    return isOne("Tips", "DigZoomIn", "1");
}

void CPublicConfig::SetDigZoomInTip()
{
    WriteConfigFile(QStringLiteral("Tips"), QStringLiteral("DigZoomIn"), QStringLiteral("0"));
}

int CPublicConfig::GetLayout(bool playback)
{
    QString text = ReadConfigFile(QStringLiteral("Layout"),
                                  playback ? QStringLiteral("Playback") : QStringLiteral("Preview"), QString());
    int layout = text.isEmpty() ? 3 : text.toInt();
    return layout >= 0 && layout <= 16 ? layout : 1;
}

void CPublicConfig::SetLayout(int layout, bool playback)
{
    // Each write is synced to disk; a flood of layout switches must not wait
    // for one each on the GUI thread.
    writeLater(QStringLiteral("Layout"), playback ? QStringLiteral("Playback") : QStringLiteral("Preview"),
               QString::number(layout));
}

void CPublicConfig::writeLater(const QString &group, const QString &key, const QString &value)
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    m_pendingWrites[PendingKey(GetConfigFilePath(), group, key)] = value;
    if (!m_writer.joinable())
        m_writer = std::thread([this] { deferredWriter(); });
    m_writeCv.notify_all();
}

void CPublicConfig::deferredWriter()
{
    std::unique_lock<std::mutex> lock(m_writeMutex);
    for (;;) {
        m_writeCv.wait(lock, [this] { return m_bWriterStop || !m_pendingWrites.empty(); });
        if (m_pendingWrites.empty())
            return;
        // What is set meanwhile waits for the next round and is written once.
        const std::map<PendingKey, QString> round = m_pendingWrites;
        const std::function<void()> hook = m_writeHook;
        m_bWriting = true;
        lock.unlock();
        for (const auto &entry : round) {
            if (hook)
                hook();
            {
                // Written directly or set again meanwhile: not this value.
                std::lock_guard<std::mutex> check(m_writeMutex);
                const auto it = m_pendingWrites.find(entry.first);
                if (it == m_pendingWrites.end() || it->second != entry.second)
                    continue;
            }
            win32::WritePrivateProfileString(
                std::get<1>(entry.first).toUtf8().constData(), std::get<2>(entry.first).toUtf8().constData(),
                entry.second.toUtf8().constData(), std::get<0>(entry.first).toUtf8().constData());
        }
        lock.lock();
        for (const auto &entry : round) {
            const auto it = m_pendingWrites.find(entry.first);
            if (it != m_pendingWrites.end() && it->second == entry.second)
                m_pendingWrites.erase(it);
        }
        m_bWriting = false;
        m_writeCv.notify_all();
    }
}

void CPublicConfig::FlushPendingWrites()
{
    std::unique_lock<std::mutex> lock(m_writeMutex);
    m_writeCv.wait(lock, [this] { return (m_pendingWrites.empty() && !m_bWriting) || !m_writer.joinable(); });
}

void CPublicConfig::SetDeferredWriteHookForTest(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    m_writeHook = std::move(hook);
}

int CPublicConfig::GetInstantKeepSecond()
{
    QString text = ReadConfigFile(QStringLiteral("InstantPlay"), QStringLiteral("KeepSecond"), QString());
    if (text.isEmpty()) {
        WriteConfigFile(QStringLiteral("InstantPlay"), QStringLiteral("KeepSecond"), QStringLiteral("60"));
        return 60;
    }
    return text.toInt();
}

QString CPublicConfig::GetLastSavePath()
{
    QString path =
        ProperFolder("LastSavePath", ReadConfigFile(QStringLiteral("InstantPlay"), QStringLiteral("LastSavePath"), {}));
    // Before the first save: the recording folder of the settings, not the
    // folder the program was started from.
    if (path.isEmpty())
        path = GetRecordRootPath();
    QDir dir(path);
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    return path;
}

void CPublicConfig::SetLastSavePath(const QString &pathIn)
{
    QString path = pathIn;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFileInfo info(path);
    // A folder stays a folder even when its name has a dot; only a path that
    // is a file (or, when nothing is there, has a file suffix) names a file.
    bool isFile = info.exists() ? !info.isDir() : !info.suffix().isEmpty();
    if (isFile)
        path = info.isAbsolute() ? info.absolutePath() : info.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    WriteConfigFile(QStringLiteral("InstantPlay"), QStringLiteral("LastSavePath"), path);
}

bool CPublicConfig::IsDebugSwitch()
{
    return isOne("Switch", "debug", "0");
}

bool CPublicConfig::IsHardDecode()
{
    return isOne("Switch", "harddecode", "0");
}

bool CPublicConfig::IsDumpSwitch()
{
    return isOne("Switch", "dump", "0");
}

QString CPublicConfig::rootPath(const char *key, const char *folder)
{
    const QString stored = ReadConfigFile(QStringLiteral("Path"), QLatin1String(key), QString());
    QString path = ProperFolder(key, stored);
    if (path.isEmpty()) {
        path = QDir::homePath() + QLatin1Char('/') + QLatin1String(folder);
        // A refused value stays for the user to see; only a first start
        // writes the default.
        if (stored.isEmpty())
            WriteConfigFile(QStringLiteral("Path"), QLatin1String(key), path);
    }
    return path;
}

QString CPublicConfig::pathOfToday(const char *key, const char *folder)
{
    const QDate today = QDate::currentDate();
    QString path = rootPath(key, folder) + QLatin1Char('/') +
                   QStringLiteral("%1/%2/%3")
                       .arg(today.year())
                       .arg(today.month(), 2, 10, QLatin1Char('0'))
                       .arg(today.day(), 2, 10, QLatin1Char('0'));
    QDir dir(path);
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    return path;
}

void CPublicConfig::setRootPath(const char *key, const QString &path)
{
    if (ProperFolder(key, path).isEmpty())
        return;
    WriteConfigFile(QStringLiteral("Path"), QLatin1String(key), path);
    QDir dir(path + QLatin1Char('/'));
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
}

QString CPublicConfig::GetRecordRootPath()
{
    return rootPath("RecordPath", "Record");
}

QString CPublicConfig::GetSnapRootPath()
{
    return rootPath("SnapPath", "Snap");
}

QString CPublicConfig::ReadRecordPathOfToday()
{
    return pathOfToday("RecordPath", "Record");
}

QString CPublicConfig::ReadSnapPathOfToday()
{
    return pathOfToday("SnapPath", "Snap");
}

QString CPublicConfig::GetRecordPath()
{
    return ReadRecordPathOfToday();
}

QString CPublicConfig::GetVideoPath()
{
    return ReadRecordPathOfToday();
}

QString CPublicConfig::GetDownloadPath()
{
    return ReadRecordPathOfToday();
}

QString CPublicConfig::GetSnapPath()
{
    return ReadSnapPathOfToday();
}

QString CPublicConfig::GetCapturePath()
{
    return ReadSnapPathOfToday();
}

void CPublicConfig::SetRecordPath(const QString &path)
{
    setRootPath("RecordPath", path);
}

void CPublicConfig::SetSnapPath(const QString &path)
{
    setRootPath("SnapPath", path);
}
