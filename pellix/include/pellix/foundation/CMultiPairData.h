#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CPairData.h"

#include <QVector>

namespace Pellix {

// Small ordered key-to-value store; copies share their pairs until changed.
class PELLIX_EXPORT CMultiPairData {
public:
    CMultiPairData();
    CMultiPairData(const CMultiPairData& other);
    CMultiPairData& operator=(const CMultiPairData& other);
    ~CMultiPairData();

    // An invalid value removes an existing key, but is stored for a new one.
    void InsertPairData(const QVariant& key, const QVariant& value);
    void RemovePairData(const QVariant& key);
    QVariant GetPairData(const QVariant& key) const;

private:
    QVector<CPairData> m_vecPairData;
};

}  // namespace Pellix

// Cells of the toolkit's tables carry lists of these as combo-box items.
Q_DECLARE_METATYPE(Pellix::CMultiPairData)
