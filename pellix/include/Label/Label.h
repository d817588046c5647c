#pragma once

// The include path the form designer's plug-in names for the toolkit label.
#include "pellix/foundation/CLabel.h"
