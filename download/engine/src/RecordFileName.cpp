/*
 * Builds unique .mp4 names for records. Store, channel and time text are stripped of path, shell
 * and control characters. A "(k)" mark is then added until the name is free in the process-wide
 * taken list, the target folder and the private folder for plain copies. The chosen name is
 * reserved under a mutex. The file also places that private folder and escapes text for logs.
 */
#include "download/engine/RecordFileName.h"

#include "DlLog.h"
#include "tressic/PrivateDir.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <mutex>

namespace {

std::mutex g_namesMutex;
QStringList g_takenNames;

const QString kSuffix = QStringLiteral(".mp4");

bool Taken(const QString &name, const QString &folder)
{
    if (g_takenNames.contains(name))
        return true;
    if (!folder.isEmpty() && QFileInfo::exists(folder + QLatin1Char('/') + name))
        return true;
    // Plain copies live in this folder, so a name is also refused when it already exists there.
    return QFileInfo::exists(RecordTempFolder() + QLatin1Char('/') + name);
}

// base.mp4, base(1).mp4, base(2).mp4, ...
QString Candidate(const QString &name, int k)
{
    if (k == 0)
        return name;
    QString out = name;
    // The mark goes before the last ".mp4": with k=2, "a.mp4" becomes "a(2).mp4". The match is
    // case-sensitive; a name without ".mp4" gets the mark at its end.
    const int dot = out.lastIndexOf(kSuffix);
    const QString mark = QStringLiteral("(%1)").arg(k);
    if (dot < 0)
        return out + mark;
    return out.insert(dot, mark);
}

} // namespace

QString RecordTempFolder()
{
    // Plain copies are the whole download without its watermark: in the
    // user's private state folder, not in the shared temporary folder (and
    // not in the runtime folder, a small one in memory: copies reach
    // gigabytes).
    std::string error;
    const std::string dir = tressic::EnsureUserStateDir("downloads", &error);
    // An empty path is logged and still returned.
    if (dir.empty())
        DL_LOG(TRESSIC_ERROR, "no private folder for plain copies: %s\n", error.c_str());
    return QString::fromStdString(dir);
}

QString SanitizeFileName(const QString &text)
{
    static const QRegularExpression kPattern(QStringLiteral("[/:*?]\\{\\}"));
    QString out = text;
    out.remove(kPattern);
    // Each of these characters is removed wherever it appears, spaces included.
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('}'), QLatin1Char('{'), QLatin1Char('*'),
                          QLatin1Char(':'), QLatin1Char('>'), QLatin1Char('<'), QLatin1Char('|'), QLatin1Char(' ')})
        out.remove(c);
    // Drops C0 and C1 control characters and the Unicode line and paragraph separators.
    out.remove(QRegularExpression(QStringLiteral("[\\x{0}-\\x{1f}\\x{7f}-\\x{9f}\\x{2028}\\x{2029}]")));
    return out;
}

QByteArray LogEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\')
            out += QLatin1String("\\\\");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out.toUtf8();
}

bool MakeRecordFileName(const QString &storeName, const QString &channelName, const QString &startTime,
                        const QString &endTime, const QString &folder, QString &name)
{
    // The times are sanitized on their own, then the whole name again, which also strips spaces
    // and slashes from the store and channel names.
    const QString base =
        SanitizeFileName(QStringLiteral("%1_%2_%3_%4.mp4")
                             .arg(storeName, channelName, SanitizeFileName(startTime), SanitizeFileName(endTime)));
    // The check and the append share one lock, so two threads never get the same name.
    std::lock_guard<std::mutex> lock(g_namesMutex);
    int k = 0;
    while (Taken(Candidate(base, k), folder))
        ++k;
    name = Candidate(base, k);
    // Names stay reserved for the life of the process; only ResetRecordFileNamesForTest clears
    // them.
    g_takenNames.append(name);
    return true;
}

void ResetRecordFileNamesForTest()
{
    std::lock_guard<std::mutex> lock(g_namesMutex);
    g_takenNames.clear();
}
