#include "TipLines.h"

namespace garrow {

namespace {

// A line may end after these (a clause's end, a closing bracket, a space).
bool EndsClause(QChar c)
{
    static const QString kEnds = QStringLiteral("，。；：！？、）》」』,.;:!?) ");
    return kEnds.contains(c);
}

QStringList Clauses(const QString &paragraph)
{
    QStringList clauses;
    QString clause;
    for (const QChar c : paragraph) {
        clause += c;
        if (EndsClause(c)) {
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
