#pragma once

namespace Pellix {

// Registers CItemDataRole under "Pellix::CItemDataRole" (idempotent); the
// views and their delegates do it when they are built.
int RegisterItemDataRoleType();

}  // namespace Pellix
