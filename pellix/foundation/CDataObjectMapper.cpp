/*
 * Maps numeric ids to a property name, a last-set value and a list of guarded objects.
 * SetMappedValue stores the value and writes it as that property to every living object of the id.
 * Entries sit in a list searched linearly by id, and an object added after a value exists receives
 * that value at once. Destroyed objects are pruned when a value is set. The Remove calls drop a
 * whole id, one object under an id, or an object under all ids.
 */
#include "pellix/foundation/CDataObjectMapper.h"

namespace Pellix {

CDataObjectMapper::CDataObjectMapper() = default;
CDataObjectMapper::CDataObjectMapper(const CDataObjectMapper& other) = default;
CDataObjectMapper::CDataObjectMapper(CDataObjectMapper&& other) noexcept = default;
CDataObjectMapper& CDataObjectMapper::operator=(const CDataObjectMapper& other) = default;
CDataObjectMapper& CDataObjectMapper::operator=(CDataObjectMapper&& other) noexcept = default;
CDataObjectMapper::~CDataObjectMapper() = default;

CDataObjectMapper::ObjectMapperParam* CDataObjectMapper::MappedStructAt(unsigned int id) const
{
    // The const_cast lets this const lookup hand out a mutable pointer, which the non-const
    // members use to edit the entry in place.
    auto& list = const_cast<QList<ObjectMapperParam>&>(m_listMapping);
    for (ObjectMapperParam& entry : list) {
        if (entry.uiId == id) {
            return &entry;
        }
    }
    return nullptr;
}

void CDataObjectMapper::AddMapping(unsigned int id, const QByteArray& propertyName, QObject* object)
{
    ObjectMapperParam* entry = MappedStructAt(id);
    // The first mapping for an id fixes its property name, and later calls with another name keep
    // it. A null object is stored here as a null guard, which SetMappedValue later prunes.
    if (!entry) {
        ObjectMapperParam fresh;
        fresh.uiId = id;
        fresh.baPropertyName = propertyName;
        fresh.listObjects << QPointer<QObject>(object);
        m_listMapping << fresh;
        return;
    }
    if (!object) {
        return;
    }
    // Adding the same object twice under one id is ignored.
    for (const QPointer<QObject>& guard : entry->listObjects) {
        if (guard.data() == object) {
            return;
        }
    }
    entry->listObjects << QPointer<QObject>(object);
    // The new object gets the value only if one was set before, so it starts in step with the
    // objects added earlier.
    if (entry->varValue.isValid()) {
        object->setProperty(entry->baPropertyName.constData(), entry->varValue);
    }
}

void CDataObjectMapper::RemoveMapping(unsigned int id)
{
    // AddMapping never creates a second entry for an id, so the first match is the only one.
    for (int i = 0; i < m_listMapping.size(); ++i) {
        if (m_listMapping.at(i).uiId == id) {
            m_listMapping.removeAt(i);
            return;
        }
    }
}

void CDataObjectMapper::RemoveMapping(unsigned int id, QObject* object)
{
    if (!object) {
        return;
    }
    ObjectMapperParam* entry = MappedStructAt(id);
    if (!entry) {
        return;
    }
    for (int i = 0; i < entry->listObjects.size(); ++i) {
        if (entry->listObjects.at(i).data() == object) {
            entry->listObjects.removeAt(i);
            return;
        }
    }
}

void CDataObjectMapper::RemoveMapping(QObject* object)
{
    if (!object) {
        return;
    }
    for (ObjectMapperParam& entry : m_listMapping) {
        // Walks backward so that removeAt does not skip the element that shifts into index i.
        for (int i = entry.listObjects.size() - 1; i >= 0; --i) {
            if (entry.listObjects.at(i).data() == object) {
                entry.listObjects.removeAt(i);
            }
        }
    }
}

void CDataObjectMapper::ClearAllMappingObjects()
{
    for (ObjectMapperParam& entry : m_listMapping) {
        entry.listObjects.clear();
    }
}

void CDataObjectMapper::ClearAllMapping() { m_listMapping.clear(); }

bool CDataObjectMapper::SetMappedValue(unsigned int id, const QVariant& value)
{
    ObjectMapperParam* entry = MappedStructAt(id);
    if (!entry) {
        return false;
    }
    entry->varValue = value;
    // The index advances only past a live object. A dead guard is removed and the same index is
    // tested again.
    for (int i = 0; i < entry->listObjects.size();) {
        QObject* object = entry->listObjects.at(i).data();
        if (!object) {
            entry->listObjects.removeAt(i);
            continue;
        }
        object->setProperty(entry->baPropertyName.constData(), value);
        ++i;
    }
    return true;
}

QVariant CDataObjectMapper::GetMappedValue(unsigned int id)
{
    const ObjectMapperParam* entry = MappedStructAt(id);
    // An invalid QVariant comes back both for an unknown id and for an id whose value was never
    // set.
    return entry ? entry->varValue : QVariant();
}

}  // namespace Pellix
