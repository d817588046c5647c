// Tracing. init records the module name and the collector address once (the
// first call wins; later calls change nothing) and logs one line. The layer
// sends nothing anywhere. Thread contract: any thread.
#pragma once

#include <string>

namespace stelk {

// True on the call that recorded the values, false on any later call.
bool init(const std::string &module, const std::string &address);
bool isInitialised();
std::string module();
std::string address();

// Forgets what init recorded, as at the program's start (tests only).
void ResetForTest();

} // namespace stelk
