// The settings file "Vorla.ini" of CPublicConfig.
#include "CPublicConfig.h"

#include "CTimePrint.h"
#include "tressic/Tressic.h"
#include "win32/Folder.h"
#include "win32/Process.h"
#include "win32/Profile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <cstdlib>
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
                return it->second.value;
        }
    }
    // Whole: a folder of Chinese names is longer than the old 254 bytes.
    std::string value;
    if (!win32::ReadProfileValue(GetConfigFilePath().toStdString(), group.toStdString(), key.toStdString(), &value))
        return defaultValue;
    return QString::fromStdString(value);
}

void CPublicConfig::WriteConfigFile(const QString &group, const QString &key, const QString &value,
                                    WriteRefused refused)
{
    CTimePrint timing(__LINE__, "CPublicConfig::WriteConfigFile", "ZLEM", 0);
    const QString file = GetConfigFilePath();
    const PendingKey pendingKey(file, group, key);
    std::lock_guard<std::mutex> lock(m_writeMutex);
    // What the file holds already is not written again: with the file
    // refused, a click that changes nothing is no refusal.
    std::string stored;
    if (!m_pendingWrites.count(pendingKey) &&
        win32::ReadProfileValue(file.toStdString(), group.toStdString(), key.toStdString(), &stored) &&
        stored == value.toStdString())
        return;
    if (m_bWriterStop) {
        // The program is ending: nobody writes any more.
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "setting [%s] %s not written: the program is ending",
                     group.toUtf8().constData(), key.toUtf8().constData());
        return;
    }
    m_pendingWrites[pendingKey] = {value, std::move(refused), ++m_writeSerial};
    if (!m_writer.joinable()) {
        // Ended at the exit before what a write uses (the log among it) is
        // taken down: exit steps run in the reverse order of their making,
        // so the log is made first.
        static const int stopsAtExit = [] {
            tressic::FlushLog();
            return std::atexit([] { GetInstance()->stopWriter(); });
        }();
        (void)stopsAtExit;
        m_writer = std::thread([this] { deferredWriter(); });
    }
    m_writeCv.notify_all();
}

void CPublicConfig::stopWriter()
{
    FinishPendingWrites(kQuitWriteWait);
    {
        std::lock_guard<std::mutex> lock(m_writeMutex);
        m_bWriterStop = true;
    }
    m_writeCv.notify_all();
    if (m_writer.joinable())
        m_writer.join();
}

QString CPublicConfig::ReadValue(const QString &group, const QString &key)
{
    return ReadConfigFile(group, key, QString());
}

void CPublicConfig::WriteValue(const QString &group, const QString &key, const QString &value, WriteRefused refused)
{
    WriteConfigFile(group, key, value, std::move(refused));
}

bool CPublicConfig::HasOpenSoundKey()
{
    {
        std::lock_guard<std::mutex> lock(m_writeMutex);
        if (m_pendingWrites.count(
                PendingKey(GetConfigFilePath(), QStringLiteral("Ability"), QStringLiteral("openSound"))))
            return true;
    }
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

void CPublicConfig::SetOpenSound(bool on, WriteRefused refused)
{
    WriteConfigFile(QStringLiteral("Ability"), QStringLiteral("openSound"),
                    on ? QStringLiteral("1") : QStringLiteral("0"), std::move(refused));
}

int CPublicConfig::GetTalkMode()
{
    return ReadConfigFile(QStringLiteral("Ability"), QStringLiteral("talkMode"), QStringLiteral("0")).toInt();
}

void CPublicConfig::SetTalkMode(int mode, WriteRefused refused)
{
    WriteConfigFile(QStringLiteral("Ability"), QStringLiteral("talkMode"), QString::number(mode), std::move(refused));
}

bool CPublicConfig::IsBackForward()
{
    return ReadConfigFile(QStringLiteral("Ability"), QStringLiteral("backforward"), QString()).toInt() != 0;
}

bool CPublicConfig::IsStandardMp4()
{
    return isOne("Record", "standartmp4", "1");
}

void CPublicConfig::SetStandardMp4(bool on, WriteRefused refused)
{
    WriteConfigFile(QStringLiteral("Record"), QStringLiteral("standartmp4"),
                    on ? QStringLiteral("1") : QStringLiteral("0"), std::move(refused));
}

bool CPublicConfig::IsDigZoomInTip()
{
    return isOne("Tips", "DigZoomIn", "1");
}

void CPublicConfig::SetDigZoomInTip(WriteRefused refused)
{
    WriteConfigFile(QStringLiteral("Tips"), QStringLiteral("DigZoomIn"), QStringLiteral("0"), std::move(refused));
}

int CPublicConfig::GetLayout(bool playback)
{
    QString text = ReadConfigFile(QStringLiteral("Layout"),
                                  playback ? QStringLiteral("Playback") : QStringLiteral("Preview"), QString());
    int layout = text.isEmpty() ? 3 : text.toInt();
    return layout >= 0 && layout <= 16 ? layout : 1;
}

void CPublicConfig::SetLayout(int layout, bool playback, WriteRefused refused)
{
    WriteConfigFile(QStringLiteral("Layout"), playback ? QStringLiteral("Playback") : QStringLiteral("Preview"),
                    QString::number(layout), std::move(refused));
}

bool CPublicConfig::isPending(const PendingKey &key, uint64_t serial)
{
    const auto it = m_pendingWrites.find(key);
    return it != m_pendingWrites.end() && it->second.serial == serial;
}

void CPublicConfig::deferredWriter()
{
    std::unique_lock<std::mutex> lock(m_writeMutex);
    for (;;) {
        m_writeCv.wait(lock, [this] { return m_bWriterStop || !m_pendingWrites.empty(); });
        if (m_pendingWrites.empty())
            return;
        // What is set meanwhile waits for the next round and is written once.
        const std::map<PendingKey, PendingValue> round = m_pendingWrites;
        const std::function<void()> hook = m_writeHook;
        m_bWriting = true;
        for (const auto &entry : round) {
            const PendingKey &key = entry.first;
            const PendingValue &pending = entry.second;
            lock.unlock();
            if (hook)
                hook();
            lock.lock();
            // Set again meanwhile, or given up at the quit: not this value.
            if (!isPending(key, pending.serial))
                continue;
            lock.unlock();
            std::string why;
            const bool written = win32::WritePrivateProfileString(
                std::get<1>(key).toUtf8().constData(), std::get<2>(key).toUtf8().constData(),
                pending.value.toUtf8().constData(), std::get<0>(key).toUtf8().constData(), &why);
            lock.lock();
            // A value set since is the one to write and to tell about.
            if (!isPending(key, pending.serial))
                continue;
            m_pendingWrites.erase(key);
            m_writeCv.notify_all();
            if (written)
                continue;
            lock.unlock();
            TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "setting [%s] %s not written: %s",
                         std::get<1>(key).toUtf8().constData(), std::get<2>(key).toUtf8().constData(), why.c_str());
            QCoreApplication *app = QCoreApplication::instance();
            if (pending.refused && app) {
                const WriteRefused refused = pending.refused;
                const QString text = QString::fromStdString(why);
                QMetaObject::invokeMethod(
                    app, [refused, text] { refused(text); }, Qt::QueuedConnection);
            }
            lock.lock();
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

bool CPublicConfig::FinishPendingWrites(std::chrono::milliseconds bound)
{
    std::unique_lock<std::mutex> lock(m_writeMutex);
    if (m_writeCv.wait_for(lock, bound, [this] { return m_pendingWrites.empty() || !m_writer.joinable(); }))
        return true;
    for (const auto &entry : m_pendingWrites)
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "setting [%s] %s not written: %s stayed busy for %lld ms",
                     std::get<1>(entry.first).toUtf8().constData(), std::get<2>(entry.first).toUtf8().constData(),
                     std::get<0>(entry.first).toUtf8().constData(), static_cast<long long>(bound.count()));
    m_pendingWrites.clear();
    m_writeCv.notify_all();
    return false;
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

void CPublicConfig::setRootPath(const char *key, const QString &path, WriteRefused refused)
{
    if (ProperFolder(key, path).isEmpty())
        return;
    WriteConfigFile(QStringLiteral("Path"), QLatin1String(key), path, std::move(refused));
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

void CPublicConfig::SetRecordPath(const QString &path, WriteRefused refused)
{
    setRootPath("RecordPath", path, std::move(refused));
}

void CPublicConfig::SetSnapPath(const QString &path, WriteRefused refused)
{
    setRootPath("SnapPath", path, std::move(refused));
}
