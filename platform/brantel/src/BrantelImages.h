// Registers the library's own images (":/brantel/image/...") once; a static
// library's resources are not registered unless something asks for them.
#pragma once

namespace Brantel {
void InitBrantelImages();
}
