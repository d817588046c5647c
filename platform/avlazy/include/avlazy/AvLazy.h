// FFmpeg's libraries, loaded at first use. Calls into FFmpeg load them on
// their own; a feature that starts using FFmpeg calls Load first, so that
// missing libraries end the feature with a clear error instead of the
// process (a call that reaches FFmpeg without them ends it, naming what is
// missing). Thread-safe. In builds that link FFmpeg as usual, Load always
// succeeds.
#pragma once

#include <string>
#include <vector>

namespace avlazy {

// Loads the libraries once per process (later calls give the first
// outcome): empty when they are loaded, else what failed, fit for a log.
std::string Load();

// Whether the libraries are loaded (without loading them).
bool Loaded();

// Whether this build loads them at first use (else they are linked).
bool Lazy();

// The library names to load instead of FFmpeg's; only before the first
// Load. For tests of the missing-library path.
void UseLibrariesForTest(std::vector<std::string> names);

} // namespace avlazy
