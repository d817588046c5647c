#include "CHostScript.h"

QStringList CHostScript::Verbs()
{
    return {"init",    "preview", "playback", "snap",   "stoppreview", "stopplayback", "mode",
            "request", "frame",   "release",  "status", "wait",        "expect",       "quit"};
}

bool CHostScript::ParseLine(const QString &strText, int iLine, ST_SCRIPT_LINE &out, QString *pError)
{
    const QString text = strText.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
        return false;
    const int space = text.indexOf(QLatin1Char(' '));
    out.iLine = iLine;
    out.strVerb = (space < 0 ? text : text.left(space)).toLower();
    out.strArg = space < 0 ? QString() : text.mid(space + 1).trimmed();
    if (!Verbs().contains(out.strVerb)) {
        if (pError)
            *pError = QStringLiteral("line %1: unknown command \"%2\"").arg(iLine).arg(out.strVerb);
        out.strVerb.clear();
        return false;
    }
    QString problem;
    if (out.strVerb == "wait" || out.strVerb == "mode") {
        bool ok = false;
        const int value = out.strArg.toInt(&ok);
        if (!ok || (out.strVerb == "wait" && value < 0))
            problem = QStringLiteral("\"%1\" needs a number").arg(out.strVerb);
    } else if (out.strVerb == "expect") {
        const QStringList parts = out.strArg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = true;
        const int ms = parts.size() > 1 ? parts[1].toInt(&ok) : 1;
        if (parts.isEmpty())
            problem = QStringLiteral("\"expect\" needs an event name");
        else if (parts.size() > 2 || !ok || ms <= 0)
            problem = QStringLiteral("\"expect\" takes an event name and a time-out in milliseconds");
    }
    if (!problem.isEmpty()) {
        if (pError)
            *pError = QStringLiteral("line %1: %2").arg(iLine).arg(problem);
        out.strVerb.clear();
        return false;
    }
    return true;
}
