/*
 * A list of QVariant key/value pairs kept in insertion order and searched linearly. A key appears
 * at most once through InsertPairData, and a lookup of an unknown key returns an invalid QVariant.
 */
#include "pellix/foundation/CMultiPairData.h"

namespace Pellix {

CMultiPairData::CMultiPairData() = default;
CMultiPairData::CMultiPairData(const CMultiPairData& other) = default;
CMultiPairData& CMultiPairData::operator=(const CMultiPairData& other) = default;
CMultiPairData::~CMultiPairData() = default;

void CMultiPairData::InsertPairData(const QVariant& key, const QVariant& value)
{
    for (int i = 0; i < m_vecPairData.size(); ++i) {
        if (!(m_vecPairData.at(i).m_first == key)) {
            continue;
        }
        // For an existing key, an invalid value removes the pair instead of storing it.
        if (!value.isValid()) {
            m_vecPairData.remove(i);
        } else if (!(m_vecPairData.at(i).m_second == value)) {
            m_vecPairData[i].m_second = value;
        }
        return;
    }
    // Reached only when no pair has this key, so the new pair goes to the end of the list.
    m_vecPairData.append(CPairData(key, value));
}

void CMultiPairData::RemovePairData(const QVariant& key)
{
    for (int i = 0; i < m_vecPairData.size(); ++i) {
        if (m_vecPairData.at(i).m_first == key) {
            m_vecPairData.remove(i);
            return;
        }
    }
}

QVariant CMultiPairData::GetPairData(const QVariant& key) const
{
    for (const CPairData& pair : m_vecPairData) {
        if (pair.m_first == key) {
            return pair.m_second;
        }
    }
    return QVariant();
}

}  // namespace Pellix
