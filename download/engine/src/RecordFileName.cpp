#include "download/engine/RecordFileName.h"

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
    return QFileInfo::exists(RecordTempFolder() + QLatin1Char('/') + name);
}

// base.mp4, base(1).mp4, base(2).mp4, ...
QString Candidate(const QString &name, int k)
{
    if (k == 0)
        return name;
    QString out = name;
    const int dot = out.lastIndexOf(kSuffix);
    const QString mark = QStringLiteral("(%1)").arg(k);
    if (dot < 0)
        return out + mark;
    return out.insert(dot, mark);
}

} // namespace

QString RecordTempFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

QString SanitizeFileName(const QString &text)
{
    static const QRegularExpression kPattern(QStringLiteral("[/:*?]\\{\\}"));
    QString out = text;
    out.remove(kPattern);
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('}'), QLatin1Char('{'), QLatin1Char('*'),
                          QLatin1Char(':'), QLatin1Char('>'), QLatin1Char('<'), QLatin1Char('|'), QLatin1Char(' ')})
        out.remove(c);
    return out;
}

bool MakeRecordFileName(const QString &storeName, const QString &channelName, const QString &startTime,
                        const QString &endTime, const QString &folder, QString &name)
{
    const QString base =
        SanitizeFileName(QStringLiteral("%1_%2_%3_%4.mp4")
                             .arg(storeName, channelName, SanitizeFileName(startTime), SanitizeFileName(endTime)));
    std::lock_guard<std::mutex> lock(g_namesMutex);
    int k = 0;
    while (Taken(Candidate(base, k), folder))
        ++k;
    name = Candidate(base, k);
    g_takenNames.append(name);
    return true;
}

void ResetRecordFileNamesForTest()
{
    std::lock_guard<std::mutex> lock(g_namesMutex);
    g_takenNames.clear();
}
