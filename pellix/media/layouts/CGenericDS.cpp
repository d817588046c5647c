#include "pellix/media/layouts/CGenericDS.h"

#include <QFile>
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

namespace Pellix {

namespace {

const char kSaveCodec[] = "GB2312";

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
    m_element = m_document.documentElement();
    return parsed;
}

bool CGenericDS::PhaseXml(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    const bool parsed = m_document.setContent(text);
    m_element = m_document.documentElement();
    return parsed;
}

QString CGenericDS::GetXml() { return m_document.toString(1); }

QDomElement CGenericDS::ElementChildAt(int index) const
{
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
    const QDomElement child = index >= 0 ? ElementChildAt(index) : QDomElement();
    return child.isNull() ? CGenericDS() : CGenericDS(child, m_document);
}

CGenericDS CGenericDS::GetChildByName(const QString& name)
{
    if (!m_element.hasChildNodes()) {
        return CGenericDS();
    }
    const QDomNodeList found = m_element.elementsByTagName(name);
    if (found.isEmpty()) {
        return CGenericDS();
    }
    return CGenericDS(found.at(0).toElement(), m_document);
}

QString CGenericDS::GetName() { return m_element.tagName(); }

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
    QTextCodec* codec = QTextCodec::codecForName(kSaveCodec);
    if (codec == nullptr) {
        return false;
    }
    // The declaration written names the stream's codec, whatever the
    // document was read with.
    QDomDocument document = m_document;
    const QString text = document.toString(0);
    QTextCodec::ConverterState state;
    const QByteArray probe = codec->fromUnicode(text.constData(), text.size(), &state);
    Q_UNUSED(probe);
    if (state.invalidChars > 0) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    QTextStream stream(&file);
    stream.setCodec(codec);
    document.save(stream, 0, QDomNode::EncodingFromTextStream);
    stream.flush();
    // The file is flushed by hand: commit() keeps a file whose buffered tail
    // failed to write.
    if (stream.status() != QTextStream::Ok || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool CGenericDS::CreateASRoot(const QString& rootName)
{
    m_document.appendChild(m_document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"GB2312\"")));
    m_element = m_document.createElement(rootName);
    m_document.appendChild(m_element);
    return true;
}

CGenericDS CGenericDS::CreateChild(const QString& name)
{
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
    if (!found.isEmpty() && found.at(0).parentNode() == m_element) {
        m_element.removeChild(found.at(0));
    }
    return true;
}

bool CGenericDS::RemoveChild(int index)
{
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
