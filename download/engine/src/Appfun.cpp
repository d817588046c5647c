/*
 * Gathers the engine's small helpers: finding the application folder, reading and writing
 * INI-style settings files in it through the win32 profile layer, making folders, splitting
 * strings, checking stream headers, and formatting times, sizes, speeds and durations. Reads of
 * settings go from ReadIniInt or ReadIniString through IniPath and ReadIniValue to
 * ReadSettingsFile and then FindIniValue, so every value read loads its whole file again. The
 * shared state is the folder override, guarded by a mutex, and the set of warnings already logged
 * inside ReadSettingsFile.
 */
#include "download/engine/Appfun.h"

#include "DlLog.h"
#include "win32/Folder.h"
#include "win32/Profile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTextCodec>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>

namespace {

// Guards g_appDirOverride, which SetAppDirForTest may set while other threads call GetAppDir.
QMutex g_appDirMutex;
QString g_appDirOverride;

// Used only when no QCoreApplication exists. Falls back to the current directory when the link
// cannot be read; one byte of the buffer is held back because readlink writes no terminating null.
QString ExecutableDir()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return QDir::currentPath();
    buf[n] = '\0';
    return QFileInfo(QString::fromLocal8Bit(buf)).absolutePath();
}

// Settings files are always resolved against the application folder, never the working directory.
QString IniPath(const QString &fileName)
{
    return Appfun::GetAppDir() + QLatin1Char('/') + fileName;
}

// An empty path counts as absent without calling stat.
bool PathExists(const std::string &path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Makes one level only; an existing path, or one another creator made first (EEXIST), counts as
// success.
bool MakeOneDir(const std::string &path)
{
    if (path.empty() || PathExists(path))
        return true;
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

} // namespace

// The override wins when set; otherwise Qt's application path, or the executable's folder before
// the application object exists, with separators turned into '/'.
QString Appfun::GetAppDir()
{
    {
        QMutexLocker lock(&g_appDirMutex);
        if (!g_appDirOverride.isEmpty())
            return g_appDirOverride;
    }
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : ExecutableDir();
    return QDir::fromNativeSeparators(dir);
}

void Appfun::SetAppDirForTest(const QString &dir)
{
    QMutexLocker lock(&g_appDirMutex);
    g_appDirOverride = QDir::fromNativeSeparators(dir);
}

// content receives whatever bytes came back even when the read was not whole, but true means only
// a Whole result.
bool Appfun::ReadSettingsFile(const QString &path, QByteArray *content)
{
    std::string bytes, why;
    const std::string native = QFile::encodeName(path).toStdString();
    const win32::SettingsFileRead result = win32::ReadSettingsFile(native, win32::kMaxProfileFileBytes, &bytes, &why);
    if (result == win32::SettingsFileRead::Refused) {
        // Readers ask again for every value: said once per file and reason.
        static std::mutex mutex;
        static std::set<std::string> said;
        std::lock_guard<std::mutex> lock(mutex);
        // The key joins path and reason with a newline, and the set keeps every key for the life
        // of the process.
        if (said.insert(native + '\n' + why).second)
            DL_LOG(TRESSIC_WARN, "settings file %s %s: read as absent\n", native.c_str(), why.c_str());
    }
    *content = QByteArray::fromStdString(bytes);
    return result == win32::SettingsFileRead::Whole;
}

bool Appfun::FolderIsProper(const QString &path)
{
    return win32::JudgeFolder(QFile::encodeName(path).toStdString()) == win32::FolderVerdict::Proper;
}

// An empty group or key is a miss without searching; value is left untouched on any miss.
bool Appfun::FindIniValue(const QByteArray &content, const QString &group, const QString &key, QString *value)
{
    std::string found;
    if (group.isEmpty() || key.isEmpty() ||
        !win32::FindProfileValue(std::string_view(content.constData(), size_t(content.size())), group.toStdString(),
                                 key.toStdString(), &found))
        return false;
    *value = QString::fromStdString(found);
    return true;
}

bool Appfun::ReadIniValue(const QString &path, const QString &group, const QString &key, QString *value)
{
    QByteArray content;
    return ReadSettingsFile(path, &content) && FindIniValue(content, group, key, value);
}

// Falls back to defaultValue when the file name is empty, the value is absent, or its text is not
// a whole integer: "12" gives 12, while "12a" or "" gives the default.
int Appfun::ReadIniInt(const QString &group, const QString &key, int defaultValue, const QString &fileName)
{
    QString text;
    if (fileName.isEmpty() || !ReadIniValue(IniPath(fileName), group, key, &text))
        return defaultValue;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : defaultValue;
}

QString Appfun::ReadIniString(const QString &group, const QString &key, const QString &defaultValue,
                              const QString &fileName)
{
    QString text;
    // A value found but empty is returned as empty, not as the default.
    return !fileName.isEmpty() && ReadIniValue(IniPath(fileName), group, key, &text) ? text : defaultValue;
}

// Nothing is written for an empty group, key or file name; a failed write is only logged.
void Appfun::WriteIniString(const QString &group, const QString &key, const QString &value, const QString &fileName)
{
    if (group.isEmpty() || key.isEmpty() || fileName.isEmpty())
        return;
    if (!win32::WritePrivateProfileString(group.toUtf8().constData(), key.toUtf8().constData(),
                                          value.toUtf8().constData(), QFile::encodeName(IniPath(fileName)).constData()))
        DL_LOG(TRESSIC_WARN, "write [%s] %s of %s failed\n", group.toUtf8().constData(), key.toUtf8().constData(),
               fileName.toUtf8().constData());
}

bool Appfun::MakePath(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (QDir(folder).exists())
        return true;
    return QDir().mkpath(folder);
}

// The result checks pathIn itself, so for an input such as "/a/b/c.txt" the folders "/a" and
// "/a/b" are made but true comes back only when c.txt already exists.
bool Appfun::CreateDirectories(const std::string &pathIn)
{
    if (pathIn.empty())
        return false;
    std::string path = pathIn;
    const size_t dot = path.rfind('.');
    size_t sep = path.rfind('/');
    if (sep == std::string::npos)
        sep = path.rfind('\\');
    // No separator: a '/' is appended so the dot test compares against the end; "a.b" becomes
    // "a.b/" with the dot at 1 and sep at 4, and is made as a folder.
    if (sep == std::string::npos) {
        path += '/';
        sep = path.size() - 1;
    }
    // A dot after the last separator marks a file name: keep only its folder.
    if (dot != std::string::npos && dot > sep)
        path.resize(sep);

    // Each separator becomes '/' and the prefix before it is made, so parents come before
    // children; the first failure ends the walk.
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/' && path[i] != '\\')
            continue;
        path[i] = '/';
        const std::string part = path.substr(0, i);
        if (!part.empty() && !PathExists(part) && !MakeOneDir(part))
            break;
    }
    // Trailing slashes are dropped before the last level is made, leaving a lone "/" as it is.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!PathExists(path))
        MakeOneDir(path);
    return PathExists(pathIn);
}

// Appends to out without clearing it and skips empty pieces: "a,,b," with ',' adds "a" and "b".
// Null or empty text adds nothing.
void Appfun::SplitString(const char *text, std::vector<std::string> &out, char separator)
{
    if (!text || !*text)
        return;
    std::string s(text);
    // The trailing separator lets the loop emit the last piece.
    if (s.back() != separator)
        s += separator;
    size_t start = 0;
    for (size_t pos = s.find(separator); pos != std::string::npos; start = pos + 1, pos = s.find(separator, start)) {
        if (pos > start)
            out.push_back(s.substr(start, pos - start));
    }
}

// Each piece goes through atoi, so "7x" gives 7 and a non-number gives 0.
void Appfun::SplitInt(const char *text, std::vector<int> &out, char separator)
{
    std::vector<std::string> pieces;
    SplitString(text, pieces, separator);
    for (const std::string &p : pieces)
        out.push_back(std::atoi(p.c_str()));
}

// This set also lists ' and %, which RemoveInvalidFileChars does not strip.
const char *Appfun::GetInvalidFileNameChars()
{
    return "\\/:*?\"<|'%>";
}

QString Appfun::RemoveInvalidFileChars(const QString &name)
{
    static const QRegularExpression invalid(QStringLiteral("[/:*?\"<>|\\\\]"));
    QString out = name;
    out.remove(invalid);
    return out;
}

bool Appfun::IsStreamFileHeader(const unsigned char *data, long length)
{
    if (!data || length < 4)
        return false;
    static const char *const magics[] = {"WZQO", "OQZW", "IMI4", "IMK4"};
    for (const char *m : magics) {
        if (std::memcmp(data, m, 4) == 0)
            return true;
    }
    return false;
}

// The version is little-endian from bytes 4 and 5: 0x02 then 0x01 gives 0x0102, the lowest
// accepted.
bool Appfun::IsValidStreamHeader(const unsigned char *data, long length)
{
    if (!data || length < 40)
        return false;
    const unsigned version = unsigned(data[4]) | (unsigned(data[5]) << 8);
    return version >= 0x0102 && data[24] == 0x81;
}

// -1 marks unparsable text, so it cannot be told apart from one second before the epoch.
int64_t Appfun::StringToTime(const QString &text)
{
    const QDateTime dt = QDateTime::fromString(text, Qt::TextDate);
    if (!dt.isValid())
        return -1;
    return static_cast<int64_t>(dt.toSecsSinceEpoch());
}

QString Appfun::TimeToIsoString(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).toString(Qt::ISODateWithMs);
}

QString Appfun::TimeToString(const QString &pattern, int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).toString(pattern);
}

// pattern is a printf format handed six ints in fixed order: year, month from 1, day, hour,
// minute, second; "%04d-%02d-%02d" uses only the first three. Output past 126 characters is cut.
std::string Appfun::FormatTime(const char *pattern, int64_t seconds)
{
    if (!pattern)
        return std::string();
    const time_t t = static_cast<time_t>(seconds);
    struct tm tmv;
    if (!localtime_r(&t, &tmv))
        return std::string();
    char buf[127];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(buf, sizeof(buf), pattern, tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour,
                                tmv.tm_min, tmv.tm_sec);
#pragma GCC diagnostic pop
    if (n < 0)
        return std::string();
    return std::string(buf);
}

QString Appfun::StdToQString(const std::string &text)
{
    return QString::fromLocal8Bit(text.data(), int(text.size()));
}

std::string Appfun::QToStdString(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

// Zero is "0.0MB"; below 1024 bytes shows bytes; up to 1024 KB inclusive shows KB, so 1536 gives
// "1.50KB" and 1048576 gives "1024.00KB"; then MB up to 1024 MB, else GB.
std::string Appfun::FormatFileSize(int64_t bytes)
{
    char buf[64];
    if (bytes == 0)
        return "0.0MB";
    if (bytes < 1024) {
        std::snprintf(buf, sizeof(buf), "%.2fB", double(bytes));
        return buf;
    }
    const double k = double(bytes) / 1024.0;
    if (k <= 1024.0) {
        std::snprintf(buf, sizeof(buf), "%.2fKB", k);
        return buf;
    }
    const double m = k / 1024.0;
    if (m <= 1024.0)
        std::snprintf(buf, sizeof(buf), "%.2fMB", m);
    else
        std::snprintf(buf, sizeof(buf), "%.2fGB", m / 1024.0);
    return buf;
}

// Above 1024 KB/s shows MB/S: 2097152 gives "2.00MB/S", 512 gives "0.50KB/S".
std::string Appfun::FormatSpeed(double bytesPerSecond)
{
    char buf[64];
    const double k = bytesPerSecond / 1024.0;
    if (k > 1024.0)
        std::snprintf(buf, sizeof(buf), "%.2fMB/S", k / 1024.0);
    else
        std::snprintf(buf, sizeof(buf), "%.2fKB/S", k);
    return buf;
}

std::string Appfun::FormatDuration(int64_t total, int64_t done, double bytesPerSecond)
{
    // The negated test also sends a NaN speed to "00:00:00".
    if (total == 0 || done == 0 || !(bytesPerSecond > 0.0))
        return "00:00:00";
    // Example: 3,661,000 bytes left at 1000 B/s is 3661 s, shown as "01:01:01".
    const double left = double(total - done) / bytesPerSecond;
    if (left >= 86400.0)
        return "> 1 day";
    if (left < 2.0)
        return "00:00:01";
    const int s = static_cast<int>(left);
    {
        char buf[32];
        std::snprintf(buf, sizeof(buf), "%02d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
        return buf;
    }
}
