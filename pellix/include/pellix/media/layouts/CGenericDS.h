#pragma once

#include "pellix/PellixExport.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace Pellix {

// A value over one element of an XML document (Qt's DOM). Copies and children
// share the document tree, so a change made through any of them is what
// SaveXML writes. Files are read in the encoding their declaration names and
// written in GB2312. GUI thread or any single thread; no shared state.
class PELLIX_EXPORT CGenericDS {
public:
    CGenericDS();
    CGenericDS(const CGenericDS& other);
    CGenericDS& operator=(const CGenericDS& other);
    ~CGenericDS();

    bool LoadXML(const QString& path);
    bool PhaseXml(const QString& text);
    QString GetXml();

    int GetChildrenCount() const;
    CGenericDS GetChild(int index);
    CGenericDS GetChildByName(const QString& name);
    QString GetName();
    bool GetValue(QString& value) const;
    QString GetValue();
    QString GetAttribute(const QString& name, const QString& defaultValue);

    // Writes the whole document in GB2312 through a temporary file: false,
    // with the old file untouched, when the codec is missing, the document
    // holds characters GB2312 cannot encode, or the write fails.
    bool SaveXML(const QString& path);

    bool CreateASRoot(const QString& rootName);
    CGenericDS CreateChild(const QString& name);
    bool RemoveChild(const QString& name);
    bool RemoveChild(int index);
    bool SetValue(const QString& value);
    bool SetAttribute(const QString& name, const QString& value);

private:
    CGenericDS(const QDomElement& element, const QDomDocument& document);
    QDomElement ElementChildAt(int index) const;

    QDomElement m_element;
    QDomDocument m_document;
};

}  // namespace Pellix
