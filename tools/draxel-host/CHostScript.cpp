#include "CHostScript.h"

QStringList CHostScript::Verbs()
{
    return {"init", "preview", "playback", "snap", "stoppreview", "stopplayback", "mode", "request",
            "frame", "release", "status", "wait", "expect", "quit"};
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
    if ((out.strVerb == "wait" || out.strVerb == "mode")) {
        bool ok = false;
        out.strArg.toInt(&ok);
        if (!ok) {
            if (pError)
                *pError = QStringLiteral("line %1: \"%2\" needs a number").arg(iLine).arg(out.strVerb);
            out.strVerb.clear();
            return false;
        }
    }
    return true;
}
