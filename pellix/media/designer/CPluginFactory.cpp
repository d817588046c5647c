/*
 * Both assignment operators copy or move nothing and return the object itself unchanged.
 */
#include "pellix/media/designer/CPluginFactory.h"

namespace Pellix {

CPluginFactory& CPluginFactory::operator=(const CPluginFactory&) { return *this; }

CPluginFactory& CPluginFactory::operator=(CPluginFactory&&) noexcept { return *this; }

}  // namespace Pellix
