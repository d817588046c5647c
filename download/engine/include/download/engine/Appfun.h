// Small static utilities of the download program: application folder, INI
// access with the profile functions' rules, settings files and folders as the profile layer
// judges them, file names, stream-header tests, time texts and the size,
// speed and remaining-time texts of the task table.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class Appfun : public QObject {
public:
    // Application folder with forward slashes.
    static QString GetAppDir();
    // Tests point the application folder elsewhere; empty restores the real one.
    static void SetAppDirForTest(const QString &dir);

    // Values of an INI file in the application folder, read once each
    // through ReadSettingsFile and looked up with the rules of "Vorla.ini"
    // (win32::FindProfileValue): groups and keys in any case, blanks and one
    // pair of quotes around a value dropped, the text as UTF-8.
    static int ReadIniInt(const QString &group, const QString &key, int defaultValue, const QString &fileName);
    static QString ReadIniString(const QString &group, const QString &key, const QString &defaultValue,
                                 const QString &fileName);
    // Written through win32::WritePrivateProfileString.
    static void WriteIniString(const QString &group, const QString &key, const QString &value, const QString &fileName);
    // [group] key of a settings file's judged bytes (ReadSettingsFile), by
    // the same rules: a file read once serves every value asked of it.
    static bool FindIniValue(const QByteArray &content, const QString &group, const QString &key, QString *value);
    // [group] key of the settings file at `path`; false when the file (or a
    // regular file of it), the group or the key is missing.
    static bool ReadIniValue(const QString &path, const QString &group, const QString &key, QString *value);

    // A settings file read as the profile layer reads one: only a regular
    // file of at most win32::kMaxProfileFileBytes, opened without blocking.
    // False when it is missing or cannot be read, and, said once in the log,
    // for anything else (a FIFO, a device, a folder, a larger file).
    static bool ReadSettingsFile(const QString &path, QByteArray *content);
    // True for a folder that names the same place for every process
    // (win32::JudgeFolder): not relative, not through /proc, no part that
    // cannot be examined.
    static bool FolderIsProper(const QString &path);

    static bool MakePath(const QString &folder);
    static bool CreateDirectories(const std::string &path);

    static void SplitString(const char *text, std::vector<std::string> &out, char separator);
    static void SplitInt(const char *text, std::vector<int> &out, char separator);

    static const char *GetInvalidFileNameChars();
    static QString RemoveInvalidFileChars(const QString &name);

    static bool IsStreamFileHeader(const unsigned char *data, long length);
    static bool IsValidStreamHeader(const unsigned char *data, long length);

    static int64_t StringToTime(const QString &text);
    static QString TimeToIsoString(int64_t seconds);
    static QString TimeToString(const QString &pattern, int64_t seconds);
    // pattern takes year, month, day, hour, minute and second as ints.
    static std::string FormatTime(const char *pattern, int64_t seconds);

    static QString StdToQString(const std::string &text);
    static std::string QToStdString(const QString &text);

    static std::string FormatFileSize(int64_t bytes);
    static std::string FormatSpeed(double bytesPerSecond);
    static std::string FormatDuration(int64_t total, int64_t done, double bytesPerSecond);
};

// The forms the download window calls without the class name.
inline QString RemoveInvalidFileChars(const QString &name)
{
    return Appfun::RemoveInvalidFileChars(name);
}
inline std::string FormatFileSize(int64_t bytes)
{
    return Appfun::FormatFileSize(bytes);
}
inline std::string FormatSpeed(double bytesPerSecond)
{
    return Appfun::FormatSpeed(bytesPerSecond);
}
inline std::string FormatDuration(int64_t total, int64_t done, double bytesPerSecond)
{
    return Appfun::FormatDuration(total, done, bytesPerSecond);
}
