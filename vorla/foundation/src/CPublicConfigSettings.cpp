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
#include <vector>

namespace {

// A folder of the settings file when it names the same place for every
// process (see win32::JudgeFolder), else empty: the caller's default. A
// refused value is said once.
QString ProperFolder(const char *key, const QString &path)
{
    // The verdict is taken on the path in the file system's local encoding (QFile::encodeName),
    // the same bytes the operating system will be given.
    const win32::FolderVerdict verdict = win32::JudgeFolder(QFile::encodeName(path).toStdString());
    if (verdict == win32::FolderVerdict::Proper)
        return path;
    // An Empty verdict returns empty with no warning. Only the other, non-Proper verdicts are
    // logged.
    if (verdict != win32::FolderVerdict::Empty) {
        // These statics are shared by every caller and every thread of the process, and the mutex
        // guards the set of pairs already reported.
        static std::mutex mutex;
        static std::set<std::string> said;
        const std::string text = path.toStdString();
        std::lock_guard<std::mutex> lock(mutex);
        // The remembered text is "key=path". The same bad folder under two keys, or two bad
        // folders under one key, each warn once. A repeat finds insert's second false and stays
        // silent for the rest of the process.
        if (said.insert(std::string(key) + '=' + text).second)
            TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "settings folder %s=%s is %s: the default is used", key, text.c_str(),
                         win32::FolderVerdictText(verdict));
    }
    return QString();
}

} // namespace

QString CPublicConfig::GetConfigFilePath() const
{
    // Rebuilt on every call from the application folder. Every read, every write and every
    // deferred-writer key uses this one file.
    return QString::fromStdString(win32::GetAppDir()) + QStringLiteral("/Vorla.ini");
}

// Returns defaultValue only when nothing is queued for this setting and ReadProfileValue reports
// failure. Otherwise the queued or stored text comes back as it is, so an empty stored value reads
// as empty and not as the default.
QString CPublicConfig::ReadConfigFile(const QString &group, const QString &key, const QString &defaultValue)
{
    // A value set for later is the current one.
    std::string pending;
    if (m_deferred.Pending(settingKey(group, key), &pending))
        return QString::fromStdString(pending);
    // Whole: a folder of Chinese names is longer than the old 254 bytes.
    std::string value;
    if (!win32::ReadProfileValue(GetConfigFilePath().toStdString(), group.toStdString(), key.toStdString(), &value))
        return defaultValue;
    return QString::fromStdString(value);
}

// The (file, group, key) triple names one setting in the deferred writer. Pending and Write match
// a setting by an equal triple, so two writes of the same setting meet under one key.
win32::DeferredProfileWriter::Key CPublicConfig::settingKey(const QString &group, const QString &key) const
{
    return {GetConfigFilePath().toStdString(), group.toStdString(), key.toStdString()};
}

void CPublicConfig::WriteConfigFile(const QString &group, const QString &key, const QString &value,
                                    WriteRefused refused)
{
    // A threshold of 0 makes the timer log every call that takes more than 0 ms, tagged with this
    // line.
    CTimePrint timing(__LINE__, "CPublicConfig::WriteConfigFile", "ZLEM", 0);
    // A batch of one entry: setForLater takes a vector, so several settings could share one Write.
    std::vector<win32::DeferredProfileWriter::Entry> entries;
    entries.push_back(settingEntry(group, key, value, std::move(refused)));
    setForLater(std::move(entries));
}

win32::DeferredProfileWriter::Entry CPublicConfig::settingEntry(const QString &group, const QString &key,
                                                                const QString &value, WriteRefused refused) const
{
    // Group and key are copied as UTF-8 bytes into the callback by value, so it does not rely on
    // the caller's QStrings outliving the write.
    const QByteArray groupText = group.toUtf8();
    const QByteArray keyText = key.toUtf8();
    // Logged whoever set it; told, on the GUI thread, to whoever did.
    auto tell = [groupText, keyText, refused = std::move(refused)](const win32::ProfileRefusal &refusal) {
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "setting [%s] %s not written: %s", groupText.constData(),
                     keyText.constData(), refusal.Text().c_str());
        // instance() is null before the application object exists and after it is gone. Then the
        // refusal is only logged.
        QCoreApplication *app = QCoreApplication::instance();
        // The queued call runs refused in the application object's event loop with its own copy of
        // the refusal. With no callback, only the log line is written.
        if (refused && app)
            QMetaObject::invokeMethod(
                app, [refused, refusal] { refused(refusal); }, Qt::QueuedConnection);
    };
    return {settingKey(group, key), value.toStdString(), std::move(tell)};
}

void CPublicConfig::setForLater(std::vector<win32::DeferredProfileWriter::Entry> entries)
{
    // Ended at the exit before what a write uses (the log among it) is taken
    // down: exit steps run in the reverse order of their making, so the log
    // is made first.
    static const int stopsAtExit = [] {
        tressic::FlushLog();
        // std::atexit's result is kept only so that this lambda runs once, on the first queued
        // write.
        return std::atexit([] { GetInstance()->stopWriter(); });
    }();
    (void)stopsAtExit;
    // The keys are copied first because entries is moved into Write and cannot be read afterwards
    // for the log lines.
    std::vector<win32::DeferredProfileWriter::Key> keys;
    for (const auto &entry : entries)
        keys.push_back(entry.key);
    // Stopped means stopWriter has already run. The whole batch is dropped, and each of its
    // settings is logged by group and key.
    if (m_deferred.Write(std::move(entries)) == win32::DeferredProfileWriter::Set::Stopped)
        for (const auto &key : keys)
            TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "setting [%s] %s not written: the program is ending",
                         key.group.c_str(), key.key.c_str());
}

void CPublicConfig::stopWriter()
{
    // Finishing comes first so queued settings get up to kQuitWriteWait to reach the file. Any
    // write arriving after Stop is turned away and logged by setForLater.
    FinishPendingWrites(kQuitWriteWait);
    m_deferred.Stop();
}

QString CPublicConfig::ReadValue(const QString &group, const QString &key)
{
    // With an empty default, a missing key and a key stored with an empty value read the same.
    return ReadConfigFile(group, key, QString());
}

void CPublicConfig::WriteValue(const QString &group, const QString &key, const QString &value, WriteRefused refused)
{
    WriteConfigFile(group, key, value, std::move(refused));
}

bool CPublicConfig::HasOpenSoundKey()
{
    // A write still waiting in the queue counts as the key being present before it reaches the
    // file. nullptr asks only whether one is pending, not for its value.
    if (m_deferred.Pending(settingKey(QStringLiteral("Ability"), QStringLiteral("openSound")), nullptr))
        return true;
    return win32::HasProfileKey(GetConfigFilePath().toStdString(), "Ability", "openSound");
}

bool CPublicConfig::isOne(const char *group, const char *key, const char *defaultValue)
{
    // Only the exact text "1" is true, so "true", " 1" or "2" read as false. The default goes
    // through the same test, so a default of "1" means on when the key is absent.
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
    // toInt gives 0 for empty or non-numeric text, so a garbled talkMode reads as mode 0.
    return ReadConfigFile(QStringLiteral("Ability"), QStringLiteral("talkMode"), QStringLiteral("0")).toInt();
}

void CPublicConfig::SetTalkMode(int mode, WriteRefused refused)
{
    WriteConfigFile(QStringLiteral("Ability"), QStringLiteral("talkMode"), QString::number(mode), std::move(refused));
}

bool CPublicConfig::IsBackForward()
{
    // Unlike isOne, any non-zero integer counts as on. Absent or non-numeric text gives 0, that is
    // off.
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
    // Always writes "0": this call only switches the tip off, and nothing here switches it back
    // on.
    WriteConfigFile(QStringLiteral("Tips"), QStringLiteral("DigZoomIn"), QStringLiteral("0"), std::move(refused));
}

int CPublicConfig::GetLayout(bool playback)
{
    QString text = ReadConfigFile(QStringLiteral("Layout"),
                                  playback ? QStringLiteral("Playback") : QStringLiteral("Preview"), QString());
    // An absent value gives 3. Numeric text outside 0..16 gives 1, and non-numeric text gives
    // toInt's 0, which is in range. For example "" gives 3, "20" gives 1 and "abc" gives 0.
    int layout = text.isEmpty() ? 3 : text.toInt();
    return layout >= 0 && layout <= 16 ? layout : 1;
}

void CPublicConfig::SetLayout(int layout, bool playback, WriteRefused refused)
{
    WriteConfigFile(QStringLiteral("Layout"), playback ? QStringLiteral("Playback") : QStringLiteral("Preview"),
                    QString::number(layout), std::move(refused));
}

void CPublicConfig::FlushPendingWrites()
{
    m_deferred.Flush();
}

bool CPublicConfig::FinishPendingWrites(std::chrono::milliseconds bound)
{
    // Finish waits at most bound. Each setting still unwritten then is returned, logged with its
    // file and the wait, and the result is true only when none was left.
    const std::vector<win32::DeferredProfileWriter::GivenUp> givenUp = m_deferred.Finish(bound);
    for (const auto &left : givenUp)
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "setting [%s] %s not written: %s stayed busy for %lld ms",
                     left.key.group.c_str(), left.key.key.c_str(), left.key.file.c_str(),
                     static_cast<long long>(bound.count()));
    return givenUp.empty();
}

void CPublicConfig::SetDeferredWriteHookForTest(std::function<void()> hook)
{
    m_deferred.SetHookForTest(std::move(hook));
}

void CPublicConfig::ForgetRefusedWritesForTest()
{
    m_deferred.ForgetRefusedForTest();
}

int CPublicConfig::GetInstantKeepSecond()
{
    QString text = ReadConfigFile(QStringLiteral("InstantPlay"), QStringLiteral("KeepSecond"), QString());
    // Only an empty or absent value triggers the default, which is written back so the file then
    // holds 60. A stored "0" or non-numeric text returns 0.
    if (text.isEmpty()) {
        WriteConfigFile(QStringLiteral("InstantPlay"), QStringLiteral("KeepSecond"), QStringLiteral("60"));
        return 60;
    }
    return text.toInt();
}

QString CPublicConfig::GetLastSavePath()
{
    // A folder refused by ProperFolder is treated like an absent one.
    QString path =
        ProperFolder("LastSavePath", ReadConfigFile(QStringLiteral("InstantPlay"), QStringLiteral("LastSavePath"), {}));
    // Before the first save: the recording folder of the settings, not the
    // folder the program was started from.
    if (path.isEmpty())
        path = GetRecordRootPath();
    QDir dir(path);
    // The folder is created when missing, and the path is returned whether or not mkpath succeeds.
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    return path;
}

void CPublicConfig::SetLastSavePath(const QString &pathIn)
{
    QString path = pathIn;
    // Backslashes become forward slashes first, so QFileInfo and the trailing-slash check work on
    // one separator.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFileInfo info(path);
    // A folder stays a folder even when its name has a dot; only a path that
    // is a file (or, when nothing is there, has a file suffix) names a file.
    bool isFile = info.exists() ? !info.isDir() : !info.suffix().isEmpty();
    // Example: "C:\v\clip.mp4" with nothing on disk has suffix "mp4", so it is cut to "C:/v" and
    // stored as "C:/v/". An existing folder "D:/a.b" stays a folder and is stored as "D:/a.b/".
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
    // Example with folder "Record": an absent value returns and stores homePath + "/Record". A
    // refused value returns the same home path but leaves the stored text unchanged.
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
    // Appends year/month/day with month and day padded to two digits, so month 3 and day 7 give
    // ".../03/07" under the root.
    QString path = rootPath(key, folder) + QLatin1Char('/') +
                   QStringLiteral("%1/%2/%3")
                       .arg(today.year())
                       .arg(today.month(), 2, 10, QLatin1Char('0'))
                       .arg(today.day(), 2, 10, QLatin1Char('0'));
    QDir dir(path);
    // The dated folder is created on every call where it is missing, so each new day gets its own
    // folder when first asked for.
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    return path;
}

void CPublicConfig::setRootPath(const char *key, const QString &path, WriteRefused refused)
{
    // A refused or empty path is neither stored nor created, and refused is not called. Only
    // ProperFolder's one-time log line records it.
    if (ProperFolder(key, path).isEmpty())
        return;
    WriteConfigFile(QStringLiteral("Path"), QLatin1String(key), path, std::move(refused));
    // The folder is created right after the write is queued, whether or not that write later
    // reaches the file.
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
    // The record getters here all return the same dated record folder, and the snap getters below
    // all return the dated snap folder.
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
