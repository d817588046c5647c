// Bodies, addresses, headers and answer readers of the device XML API.
#include "CParamParse.h"

#include <QDomDocument>
#include <QDomElement>
#include <QLoggingCategory>

namespace {

// Debug output about the XML answers goes to this category, so it can be switched on without the
// rest of the logging.
Q_LOGGING_CATEGORY(lcDeviceXml, "vorla.webproto.devicexml")

QDomDocument NewDocument()
{
    // Both XML builders start from this document, which already carries the xml declaration for
    // version 1.0 in UTF-8.
    QDomDocument doc;
    doc.appendChild(
        doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    return doc;
}

QDomElement AddText(QDomDocument &doc, QDomElement &parent, const QString &name, const QString &text)
{
    QDomElement e = doc.createElement(name);
    e.appendChild(doc.createTextNode(text));
    parent.appendChild(e);
    return e;
}

// Succeeds only for a ResponseStatus root whose statusCode child parses as the integer 0; empty
// text, bad XML, another root, a missing code or a non-numeric code all read as failure.
bool ParseStatus(const QString &answer)
{
    if (answer.isEmpty())
        return false;
    QDomDocument doc;
    if (!doc.setContent(answer, false))
        return false;
    const QDomElement root = doc.documentElement();
    if (root.tagName() != QLatin1String("ResponseStatus"))
        return false;
    const QDomElement code = root.firstChildElement(QStringLiteral("statusCode"));
    if (code.isNull())
        return false;
    bool ok = false;
    const int value = code.text().toInt(&ok);
    return ok && value == 0;
}

// The root element of an answer read with namespaces on; null when it does not parse.
QDomElement ParseRoot(const QString &answer, QDomDocument &doc)
{
    // Namespace processing is on here, so elements carry a local name, which LocalName below
    // prefers.
    if (answer.isEmpty() || !doc.setContent(answer, true))
        return QDomElement();
    if (doc.isNull()) {
        qCDebug(lcDeviceXml) << "document is null !";
        return QDomElement();
    }
    const QDomElement root = doc.documentElement();
    qCDebug(lcDeviceXml) << root.tagName();
    return root;
}

QString LocalName(const QDomElement &e)
{
    // With a prefixed tag such as x:corridor, the local name corridor is what gets compared; an
    // element without a local name falls back to its full tag.
    return e.localName().isEmpty() ? e.tagName() : e.localName();
}

bool HasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Codes below 0x20 and DEL are rejected directly, together with the Unicode control
        // category, so header text cannot carry a CR or LF.
        if (u < 0x20 || u == 0x7f || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

} // namespace

QString CParamParse::BuildCorridorXml(bool enabled)
{
    QDomDocument doc = NewDocument();
    QDomElement root = doc.createElement(QStringLiteral("corridor"));
    doc.appendChild(root);
    AddText(doc, root, QStringLiteral("enabled"), enabled ? QStringLiteral("true") : QStringLiteral("false"));
    // Serialised with four-space indentation.
    return doc.toString(4);
}

QString CParamParse::BuildPosition3DXml(stPointFrame rect)
{
    QDomDocument doc = NewDocument();
    QDomElement root = doc.createElement(QStringLiteral("Position3D"));
    doc.appendChild(root);
    QDomElement start = doc.createElement(QStringLiteral("StartPoint"));
    root.appendChild(start);
    // Points go out as plain decimal integers, e.g. iStartX 120 becomes a positionX of 120 under
    // StartPoint.
    AddText(doc, start, QStringLiteral("positionX"), QString::number(rect.iStartX));
    AddText(doc, start, QStringLiteral("positionY"), QString::number(rect.iStartY));
    QDomElement end = doc.createElement(QStringLiteral("EndPoint"));
    root.appendChild(end);
    AddText(doc, end, QStringLiteral("positionX"), QString::number(rect.iEndX));
    AddText(doc, end, QStringLiteral("positionY"), QString::number(rect.iEndY));
    return doc.toString(4);
}

QString CParamParse::BuildCapabilitiesUrl(const QString &base, int channelNo)
{
    // Example: base "B" and channel 1 give "B/TOVEK/Image/channels/1/capabilities"; base is
    // inserted exactly as given.
    return QStringLiteral("%1/TOVEK/Image/channels/%2/capabilities").arg(base).arg(channelNo);
}

QString CParamParse::BuildCorridorUrl(const QString &base, int channelNo)
{
    return QStringLiteral("%1/TOVEK/Image/channels/%2/corridor").arg(base).arg(channelNo);
}

QString CParamParse::BuildPosition3DUrl(const QString &base, int channelNo, bool direct)
{
    // direct addresses the device's own PTZCtrl path; otherwise the request goes through the
    // ContentMgmt proxy path.
    if (direct)
        return QStringLiteral("%1/TOVEK/PTZCtrl/channels/%2/position3D").arg(base).arg(channelNo);
    return QStringLiteral("%1/TOVEK/ContentMgmt/PTZCtrlProxy/channels/%2/position3D").arg(base).arg(channelNo);
}

bool CParamParse::BuildDeviceXmlHeaders(const QString &accessToken, const QString &deviceSerial,
                                        std::vector<std::string> &headers)
{
    // The list is cleared first, so a refusal returns false with no headers left.
    headers.clear();
    if (HasControlCharacter(accessToken) || HasControlCharacter(deviceSerial))
        return false;
    // Each header is name, colon and value with no space, e.g. "Content-Type:application/xml".
    headers.push_back(QStringLiteral("QVO-AccessToken:%1").arg(accessToken).toStdString());
    headers.push_back(QStringLiteral("QVO-DeviceSerial:%1").arg(deviceSerial).toStdString());
    headers.push_back(QStringLiteral("Content-Type:%1").arg(QStringLiteral("application/xml")).toStdString());
    return true;
}

bool CParamParse::ParseCorridorResponse(QString answer)
{
    return ParseStatus(answer);
}

bool CParamParse::ParsePosition3DResponse(QString answer)
{
    return ParseStatus(answer);
}

bool CParamParse::ParseCorridorXml(QString answer)
{
    QDomDocument doc;
    const QDomElement root = ParseRoot(answer, doc);
    if (root.isNull())
        return false;
    // Only the first child element counts, and its text must equal true once surrounding
    // whitespace is trimmed.
    const QDomElement first = root.firstChildElement();
    if (first.isNull())
        return false;
    qCDebug(lcDeviceXml) << first.tagName() << first.text();
    // "untrue" or "true-ish" are not on.
    return first.text().trimmed() == QLatin1String("true");
}

bool CParamParse::ParseCapabilitiesXml(QString answer)
{
    QDomDocument doc;
    const QDomElement root = ParseRoot(answer, doc);
    if (root.isNull())
        return false;
    QDomElement e = root.firstChildElement();
    if (e.isNull())
        return false;
    qCDebug(lcDeviceXml) << e.tagName() << e.text();
    // Returns true as soon as any direct child of the root has the local name corridor; its text
    // is only logged, so a corridor element with any value counts.
    for (; !e.isNull(); e = e.nextSiblingElement()) {
        qCDebug(lcDeviceXml) << "tag_name " << LocalName(e);
        if (LocalName(e) == QLatin1String("corridor")) {
            qCDebug(lcDeviceXml) << "tag_value " << e.text();
            return true;
        }
    }
    return false;
}
