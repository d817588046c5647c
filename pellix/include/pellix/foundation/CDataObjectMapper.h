#pragma once

#include "pellix/PellixExport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace Pellix {

// Keeps one value per id and mirrors it into a named property of every object
// registered for that id; an object added later gets the current value at once.
class PELLIX_EXPORT CDataObjectMapper {
public:
    struct ObjectMapperParam {
        quint32 uiId = 0xFFFFFFFFu;
        QByteArray baPropertyName;
        QVariant varValue;
        QList<QPointer<QObject>> listObjects;
    };

    CDataObjectMapper();
    CDataObjectMapper(const CDataObjectMapper& other);
    CDataObjectMapper(CDataObjectMapper&& other) noexcept;
    CDataObjectMapper& operator=(const CDataObjectMapper& other);
    CDataObjectMapper& operator=(CDataObjectMapper&& other) noexcept;
    ~CDataObjectMapper();

    void AddMapping(unsigned int id, const QByteArray& propertyName, QObject* object);
    void RemoveMapping(unsigned int id);
    void RemoveMapping(unsigned int id, QObject* object);
    void RemoveMapping(QObject* object);
    void ClearAllMappingObjects();
    void ClearAllMapping();
    bool SetMappedValue(unsigned int id, const QVariant& value);
    QVariant GetMappedValue(unsigned int id);

private:
    ObjectMapperParam* MappedStructAt(unsigned int id) const;

    QList<ObjectMapperParam> m_listMapping;
};

}  // namespace Pellix
