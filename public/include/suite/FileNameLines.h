// A file's name laid out for a small notice: on at most `lines` lines of
// `width` pixels, broken only after its "_" separators (a recording's store,
// channel and times stay whole), whole lines while they fit and the rest
// elided in its middle on the last line. Both programs' notices show names
// this way; the caller puts the whole name in a tip when *whole is false.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace suite {

inline QString FileNameLines(const QString &name, const QFontMetrics &metrics, int width, int lines,
                             bool *whole = nullptr)
{
    QStringList packed;
    int from = 0;
    while (from < name.size()) {
        const int separator = name.indexOf(QLatin1Char('_'), from);
        const int end = separator < 0 ? name.size() : separator + 1;
        const QString part = name.mid(from, end - from);
        if (!packed.isEmpty() && metrics.horizontalAdvance(packed.last() + part) <= width)
            packed.last() += part;
        else
            packed << part;
        from = end;
    }
    int kept = 0;
    while (kept < packed.size() && kept < lines - 1 && metrics.horizontalAdvance(packed[kept]) <= width)
        ++kept;
    const QString rest = QStringList(packed.mid(kept)).join(QString());
    const QString last = metrics.elidedText(rest, Qt::ElideMiddle, width);
    if (whole)
        *whole = last == rest;
    QStringList shown = packed.mid(0, kept);
    if (!rest.isEmpty())
        shown << last;
    return shown.join(QLatin1Char('\n'));
}

} // namespace suite
