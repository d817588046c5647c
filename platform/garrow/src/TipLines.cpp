#include "TipLines.h"

namespace garrow {

namespace {

// A line may end after these (a clause's end, a closing bracket, a space).
// ASCII marks end a clause only before a blank or the end: inside a file's
// name ("Vorla.ini"), a number ("2.5") or a time ("10:30") they do not.
bool EndsClause(QChar c, QChar next)
{
    static const QString kEnds = QStringLiteral("，。；：！？、）》」』 ");
    static const QString kAsciiEnds = QStringLiteral(",.;:!?)");
    if (kEnds.contains(c))
        return true;
    return kAsciiEnds.contains(c) && (next.isNull() || !next.isLetterOrNumber());
}

QStringList Clauses(const QString &paragraph)
{
    QStringList clauses;
    QString clause;
    for (int i = 0; i < paragraph.size(); ++i) {
        const QChar c = paragraph.at(i);
        clause += c;
        if (EndsClause(c, i + 1 < paragraph.size() ? paragraph.at(i + 1) : QChar())) {
            clauses << clause;
            clause.clear();
        }
    }
    if (!clause.isEmpty())
        clauses << clause;
    return clauses;
}

// A clause wider than a line: cut where the line is full.
QStringList Cut(const QString &clause, const QFontMetrics &metrics, int maxWidth)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : clause) {
        if (!piece.isEmpty() && metrics.horizontalAdvance(piece + c) > maxWidth) {
            pieces << piece;
            piece.clear();
        }
        piece += c;
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

QStringList ParagraphLines(const QString &paragraph, const QFontMetrics &metrics, int maxWidth)
{
    QStringList lines;
    QString line;
    for (const QString &clause : Clauses(paragraph)) {
        if (metrics.horizontalAdvance(line + clause) <= maxWidth) {
            line += clause;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = clause;
        if (metrics.horizontalAdvance(line) > maxWidth) {
            QStringList pieces = Cut(line, metrics, maxWidth);
            line = pieces.takeLast();
            lines << pieces;
        }
    }
    lines << line;
    // A space that ends a line is not seen.
    for (QString &l : lines)
        while (l.size() > 1 && l.endsWith(QLatin1Char(' ')))
            l.chop(1);
    return lines;
}

} // namespace

QStringList TipLines(const QString &text, const QFontMetrics &metrics, int maxWidth)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n')))
        lines << ParagraphLines(paragraph, metrics, maxWidth);
    return lines;
}

} // namespace garrow
