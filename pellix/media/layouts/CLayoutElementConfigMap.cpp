/*
 * Owns layout configs keyed by split type and deletes any it replaces, removes or clears, so
 * pointers from Find and GetAll stay valid only until then.
 */
#include "pellix/media/layouts/CLayoutElementConfigMap.h"

namespace Pellix {

CLayoutElementConfigMap::CLayoutElementConfigMap() = default;
CLayoutElementConfigMap::~CLayoutElementConfigMap() { Clear(); }

void CLayoutElementConfigMap::Add(CLayoutElementConfig* config)
{
    if (config == nullptr) {
        return;
    }
    // A second config of the same type replaces and deletes the first; re-adding the same pointer
    // keeps it.
    const int key = config->GetLayoutSplitType();
    CLayoutElementConfig* old = m_mapConfigs.value(key, nullptr);
    if (old != config) {
        delete old;
    }
    m_mapConfigs.insert(key, config);
}

CLayoutElementConfig* CLayoutElementConfigMap::Find(struSplitTypeData::SplitType type) const
{
    return m_mapConfigs.value(type, nullptr);
}

void CLayoutElementConfigMap::Remove(struSplitTypeData::SplitType type) { delete m_mapConfigs.take(type); }

void CLayoutElementConfigMap::GetAll(QVector<CLayoutElementConfig*>& out) const
{
    for (CLayoutElementConfig* config : m_mapConfigs) {
        out.append(config);
    }
}

void CLayoutElementConfigMap::Clear()
{
    qDeleteAll(m_mapConfigs);
    m_mapConfigs.clear();
}

}  // namespace Pellix
