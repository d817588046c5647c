// Fault and call state read by the Davo_ functions.
#pragma once

#include "mavro/MavroFaults.h"

namespace mavro {
namespace faults {

// True (with the error) when a failure was injected for this function's next
// call; the injection is used up.
bool TakeInjected(const char *function, int *error);
void RecordFecConfig(int port, int config);

} // namespace faults

// Ports in the port table (MavroApi.cpp).
int CountPorts();

} // namespace mavro
