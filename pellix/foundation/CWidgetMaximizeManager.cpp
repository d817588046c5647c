/*
 * Holds one process-wide WidgetMaximizeMode through CUiSingleton, whose template is instantiated
 * here; the setter and getter only store and read m_eMode.
 */
#include "pellix/foundation/CWidgetMaximizeManager.h"

namespace Pellix {

template class CUiSingleton<CWidgetMaximizeManager>;

CWidgetMaximizeManager::CWidgetMaximizeManager() = default;
CWidgetMaximizeManager::CWidgetMaximizeManager(const CWidgetMaximizeManager& other)
    : CUiSingleton<CWidgetMaximizeManager>(other), m_eMode(other.m_eMode)
{}
// Assignment copies only the mode, while the copy constructor also copies the base.
CWidgetMaximizeManager& CWidgetMaximizeManager::operator=(const CWidgetMaximizeManager& other)
{
    m_eMode = other.m_eMode;
    return *this;
}
CWidgetMaximizeManager::~CWidgetMaximizeManager() = default;

void CWidgetMaximizeManager::SetWidgetMaximizeMode(WidgetMaximizeMode mode) { m_eMode = mode; }

WidgetMaximizeMode CWidgetMaximizeManager::GetWidgetMaximizeMode() const { return m_eMode; }

}  // namespace Pellix
