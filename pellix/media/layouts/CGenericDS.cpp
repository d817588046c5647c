/*
 * Wraps one element of a DOM document together with that document, so reading, navigation and
 * editing act on one shared tree, as QDomDocument and QDomElement copies refer to the same nodes.
 * LoadXML or PhaseXml fill the document and point at its root; GetChild, GetChildByName and
 * CreateChild hand out new wrappers over the same document, so a value set through a child appears
 * when the parent saves. SaveXML serialises the whole document, puts a GB2312 declaration in
 * front, encodes it with iconv and replaces the file through a temporary one.
 */
#include "pellix/media/layouts/CGenericDS.h"

#include <QFile>
#include <QSaveFile>
#include <QRegularExpression>
#include <QTextStream>

#include <iconv.h>

#include <memory>

namespace Pellix {

namespace {

const QString kGb2312Declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n");

// The whole document goes out under one declaration naming GB2312, whatever
// the document was read with (or without one).
QString WithGb2312Declaration(const QString& serialised)
{
    // Strips a leading declaration plus trailing blanks and one newline: "<?xml
    // version="1.0"?>\n<root/>" becomes "<root/>" before the GB2312 line goes in front.
    static const QRegularExpression declaration(QStringLiteral("^\\s*<\\?xml\\s[^?]*\\?>[ \\t]*\\n?"));
    QString body = serialised;
    body.remove(declaration);
    return kGb2312Declaration + body;
}

// The document as text, every character as itself: serialised for a codec
// that encodes them all, so that none becomes a character reference and the
// GB2312 check below sees what the user typed.
QString Serialised(const QDomDocument& document)
{
    QString text;
    QTextStream stream(&text);
    stream.setCodec("UTF-8");
    // Indent 0; any declaration written here is replaced later by WithGb2312Declaration.
    document.save(stream, 0, QDomNode::EncodingFromTextStream);
    stream.flush();
    return text;
}

// Qt's codec for the name "GB2312" is GBK, which also writes characters
// (GBK's additions, the euro sign) that a GB2312 reader cannot decode; iconv's
// EUC-CN is GB2312 proper. Fails on any character outside it.
bool EncodeGb2312(const QString& text, QByteArray* out)
{
    // Text with unpaired surrogates is refused rather than converted by toUtf8.
    if (!text.isValidUtf16()) {
        return false;
    }
    const iconv_t opened = iconv_open("EUC-CN", "UTF-8");
    if (opened == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    // Closes the descriptor on every return below.
    const std::unique_ptr<void, int (*)(iconv_t)> cd(opened, iconv_close);
    QByteArray in = text.toUtf8();
    // Every character takes at most as many bytes in EUC-CN as in UTF-8.
    out->resize(in.size());
    char* src = in.data();
    size_t srcLeft = size_t(in.size());
    char* dst = out->data();
    size_t dstLeft = size_t(out->size());
    // A nonzero count means some characters converted irreversibly; on a character outside EUC-CN
    // iconv stops with input left unread; either case fails.
    const size_t irreversible = iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
    if (irreversible != 0 || srcLeft != 0) {
        return false;
    }
    // Trims the unused tail: an ASCII letter and one Chinese character take 4 UTF-8 bytes and 3
    // EUC-CN bytes, leaving dstLeft at 1.
    out->resize(out->size() - int(dstLeft));
    return true;
}

}  // namespace

CGenericDS::CGenericDS() = default;
CGenericDS::CGenericDS(const CGenericDS& other) = default;
CGenericDS& CGenericDS::operator=(const CGenericDS& other) = default;
CGenericDS::~CGenericDS() = default;

CGenericDS::CGenericDS(const QDomElement& element, const QDomDocument& document)
    : m_element(element), m_document(document)
{}

bool CGenericDS::LoadXML(const QString& path)
{
    // An empty path or an unreadable file returns false with the document unchanged.
    if (path.isEmpty()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Raw bytes: the DOM reader decodes them after the XML declaration.
    const bool parsed = m_document.setContent(&file);
    file.close();
    // Set whether or not parsing succeeded.
    m_element = m_document.documentElement();
    return parsed;
}

// Same as LoadXML, but from text in memory.
bool CGenericDS::PhaseXml(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    const bool parsed = m_document.setContent(text);
    m_element = m_document.documentElement();
    return parsed;
}

// Indented by one space per level.
QString CGenericDS::GetXml() { return m_document.toString(1); }

QDomElement CGenericDS::ElementChildAt(int index) const
{
    // Counts element children only; text and comment nodes are skipped, so index 0 is the first
    // element.
    int count = 0;
    for (QDomNode node = m_element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement()) {
            if (count == index) {
                return node.toElement();
            }
            ++count;
        }
    }
    return QDomElement();
}

int CGenericDS::GetChildrenCount() const
{
    int count = 0;
    for (QDomNode node = m_element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        count += node.isElement() ? 1 : 0;
    }
    return count;
}

CGenericDS CGenericDS::GetChild(int index)
{
    // A negative or too large index gives an empty wrapper not bound to this document.
    const QDomElement child = index >= 0 ? ElementChildAt(index) : QDomElement();
    return child.isNull() ? CGenericDS() : CGenericDS(child, m_document);
}

CGenericDS CGenericDS::GetChildByName(const QString& name)
{
    if (!m_element.hasChildNodes()) {
        return CGenericDS();
    }
    // elementsByTagName searches all descendants in document order, so the first match may be a
    // grandchild.
    const QDomNodeList found = m_element.elementsByTagName(name);
    if (found.isEmpty()) {
        return CGenericDS();
    }
    return CGenericDS(found.at(0).toElement(), m_document);
}

QString CGenericDS::GetName() { return m_element.tagName(); }

// Only the first text child is read; value is left as it was when there is none.
bool CGenericDS::GetValue(QString& value) const
{
    for (QDomNode node = m_element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isText()) {
            value = node.toText().data();
            return true;
        }
    }
    return false;
}

QString CGenericDS::GetValue()
{
    QString value;
    GetValue(value);
    return value;
}

QString CGenericDS::GetAttribute(const QString& name, const QString& defaultValue)
{
    if (m_element.isNull() || !m_element.hasAttribute(name)) {
        return defaultValue;
    }
    return m_element.attribute(name);
}

bool CGenericDS::SaveXML(const QString& path)
{
    QByteArray bytes;
    // A character outside GB2312 makes the save fail before the file is opened, so the old file
    // stays.
    if (!EncodeGb2312(WithGb2312Declaration(Serialised(m_document)), &bytes)) {
        return false;
    }
    // QSaveFile writes to a temporary file and commit() replaces the target, so a failed save
    // leaves the existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // commit() alone keeps a file whose write failed part way.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool CGenericDS::CreateASRoot(const QString& rootName)
{
    // The declaration goes in as a processing instruction before the root; SaveXML replaces it
    // with its own.
    m_document.appendChild(m_document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"GB2312\"")));
    m_element = m_document.createElement(rootName);
    m_document.appendChild(m_element);
    return true;
}

CGenericDS CGenericDS::CreateChild(const QString& name)
{
    // On an empty wrapper the result is an empty wrapper on the same document, and nothing is
    // added.
    if (m_element.isNull()) {
        return CGenericDS(QDomElement(), m_document);
    }
    QDomElement child = m_document.createElement(name);
    m_element.appendChild(child);
    return CGenericDS(child, m_document);
}

bool CGenericDS::RemoveChild(const QString& name)
{
    if (!m_element.hasChildNodes()) {
        return true;
    }
    const QDomNodeList found = m_element.elementsByTagName(name);
    // Only a direct child is removed; a deeper match is left alone, and true is returned either
    // way.
    if (!found.isEmpty() && found.at(0).parentNode() == m_element) {
        m_element.removeChild(found.at(0));
    }
    return true;
}

bool CGenericDS::RemoveChild(int index)
{
    // The index counts element children, as in GetChild.
    if (!m_element.hasChildNodes() || index < 0) {
        return false;
    }
    const QDomElement child = ElementChildAt(index);
    if (child.isNull()) {
        return false;
    }
    m_element.removeChild(child);
    return true;
}

bool CGenericDS::SetValue(const QString& value)
{
    if (m_element.isNull()) {
        return false;
    }
    // The first text child is overwritten; otherwise a new text node is appended.
    for (QDomNode node = m_element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isText()) {
            node.toText().setData(value);
            return true;
        }
    }
    m_element.appendChild(m_document.createTextNode(value));
    return true;
}

bool CGenericDS::SetAttribute(const QString& name, const QString& value)
{
    if (m_element.isNull()) {
        return false;
    }
    m_element.setAttribute(name, value);
    return true;
}

}  // namespace Pellix
