// The tests' shared wait (also taken by the engine's tests).
#pragma once

#include "suite/testing/SpinUntil.h"

using suite::SpinUntil;
