#pragma once

// The include path the form designer's plug-in names for the toolkit push button.
#include "pellix/foundation/CPushButton.h"
