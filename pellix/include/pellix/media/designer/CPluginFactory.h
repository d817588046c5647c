#pragma once

#include "pellix/PellixExport.h"

namespace Pellix {

// Marker class of the library's form-designer support; it holds nothing.
class CPluginFactory {
public:
    PELLIX_EXPORT CPluginFactory& operator=(const CPluginFactory& other);
    PELLIX_EXPORT CPluginFactory& operator=(CPluginFactory&& other) noexcept;
};

}  // namespace Pellix
