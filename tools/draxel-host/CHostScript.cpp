/*
 * Turns one script text line into a verb and its argument, and checks the argument against that
 * verb's rules before the line is queued. ParseLine trims the line, splits it at the first space
 * and lowercases only the verb, then rejects any verb not listed in Verbs(). It checks "wait",
 * "mode", "pictures" and "expect" itself and hands every line with no problem so far to
 * PageRuleProblem for the page-rule verbs. A rejected line comes back as false with an empty verb
 * and, when pError is given, a message carrying the line number; blank and comment lines return
 * false with no message.
 */
#include "CHostScript.h"

// A verb must be listed here for ParseLine to accept it; any other first word is reported as an
// unknown command.
QStringList CHostScript::Verbs()
{
    return {"init",  "preview", "playback", "snap",   "stoppreview", "stopplayback", "mode",       "request",
            "frame", "release", "status",   "wait",   "expect",      "quit",         "delay",      "drop",
            "error", "empty",   "stale",    "normal", "page",        "posinterval",  "screenshot", "pictures"};
}

QString CHostScript::PageRuleProblem(const QString &verb, const QString &arg)
{
    // Empty parts are skipped, so several spaces between words count as one separator: the
    // argument "x   50" gives the two parts "x" and "50".
    const QStringList parts = arg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = true;
    if (verb == "delay" || verb == "drop" || verb == "error" || verb == "empty" || verb == "stale" ||
        verb == "normal") {
        if (parts.isEmpty())
            return QStringLiteral("\"%1\" needs a callback name or *").arg(verb);
        // Only the second word is read as a number. For "error x 5 gone", number is 5 and the
        // message words after it are not checked. With no second word, ok stays true and number is
        // 0.
        const int number = parts.size() > 1 ? parts[1].toInt(&ok) : 0;
        if (verb == "delay" && (parts.size() != 2 || !ok || number < 0))
            return QStringLiteral("\"delay\" takes a callback name and milliseconds");
        if (verb == "error" && (parts.size() < 2 || !ok))
            return QStringLiteral("\"error\" takes a callback name, a code and a message");
        // Only drop, empty, stale and normal reach this check, and each of them must have exactly
        // one word, the callback name or *.
        if (verb != "delay" && verb != "error" && parts.size() != 1)
            return QStringLiteral("\"%1\" takes one callback name").arg(verb);
    } else if (verb == "page") {
        // The whole argument is compared as it stands; only the verb was lowercased, so "page On"
        // is refused.
        if (arg != "on" && arg != "off")
            return QStringLiteral("\"page\" takes on or off");
    } else if (verb == "posinterval") {
        // The whole argument must be one integer, so "posinterval 60 s" fails here.
        const int seconds = arg.toInt(&ok);
        if (!ok || seconds <= 0)
            return QStringLiteral("\"posinterval\" needs a number of seconds above 0");
    }
    return QString();
}

bool CHostScript::ParseLine(const QString &strText, int iLine, ST_SCRIPT_LINE &out, QString *pError)
{
    const QString text = strText.trimmed();
    // A comment line returns false with no error, which callers take as a line to skip.
    if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
        return false;
    const int space = text.indexOf(QLatin1Char(' '));
    out.iLine = iLine;
    // Only the verb is lowercased: "WAIT 500" becomes the verb "wait" with the argument "500".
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
        // "mode" accepts any integer, negative ones included; only "wait" must be 0 or more.
        if (!ok || (out.strVerb == "wait" && value < 0))
            problem = QStringLiteral("\"%1\" needs a number").arg(out.strVerb);
    } else if (out.strVerb == "pictures") {
        const QStringList parts = out.strArg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool countOk = false, msOk = true;
        const int count = parts.value(0).toInt(&countOk);
        // When there is no second word, 1 is used only so a one-word line passes the time-out
        // check; that value is not stored in out.
        const int ms = parts.size() > 1 ? parts[1].toInt(&msOk) : 1;
        if (parts.isEmpty() || parts.size() > 2 || !countOk || count <= 0 || !msOk || ms <= 0)
            problem = QStringLiteral("\"pictures\" takes a number of play windows and a time-out in milliseconds");
    } else if (out.strVerb == "expect") {
        const QStringList parts = out.strArg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = true;
        const int ms = parts.size() > 1 ? parts[1].toInt(&ok) : 1;
        if (parts.isEmpty())
            problem = QStringLiteral("\"expect\" needs an event name");
        else if (parts.size() > 2 || !ok || ms <= 0)
            problem = QStringLiteral("\"expect\" takes an event name and a time-out in milliseconds");
    }
    // The page-rule checks run only when no earlier check found a problem. For verbs that
    // PageRuleProblem does not handle, it returns an empty string, so those lines pass.
    if (problem.isEmpty())
        problem = PageRuleProblem(out.strVerb, out.strArg);
    if (!problem.isEmpty()) {
        if (pError)
            *pError = QStringLiteral("line %1: %2").arg(iLine).arg(problem);
        out.strVerb.clear();
        return false;
    }
    return true;
}
