#pragma once

#include "pellix/PellixExport.h"
#include "pellix/media/layouts/CLayoutElementConfig.h"

#include <QMap>
#include <QVector>

namespace Pellix {

// Table of layouts keyed by split type, iterated in ascending type order. It
// owns its layouts: replacing, removing or clearing deletes them.
class PELLIX_EXPORT CLayoutElementConfigMap {
public:
    CLayoutElementConfigMap();
    ~CLayoutElementConfigMap();
    CLayoutElementConfigMap(const CLayoutElementConfigMap&) = delete;
    CLayoutElementConfigMap& operator=(const CLayoutElementConfigMap&) = delete;

    // Takes ownership; an earlier layout of the same type is deleted first.
    void Add(CLayoutElementConfig* config);
    CLayoutElementConfig* Find(struSplitTypeData::SplitType type) const;
    void Remove(struSplitTypeData::SplitType type);
    // Appends (does not clear); the pointers stay owned by the map.
    void GetAll(QVector<CLayoutElementConfig*>& out) const;
    void Clear();

private:
    QMap<int, CLayoutElementConfig*> m_mapConfigs;
};

}  // namespace Pellix
