// Test seam of the Ferrow library: makes the converters of the CFerrow
// objects created afterwards slow, or lets them break off mid-stream, so that
// a caller's tests can show how it deals with a writer that lags behind or
// loses blocks. Production code never sets it.
#pragma once

#include "ferrow/CFerrow.h"

namespace ferrow {

struct FERROW_API FerrowTestHooks {
    // Extra time, in ms, each stream data block takes in the converter.
    int blockLatencyMs = 0;
    // After this many data blocks taken, the converter refuses every further
    // one (-1: never); the refused blocks count as lost.
    long long refuseAfterBlocks = -1;
    // Only conversions to this target (2 our container, 5 MP4; 0: every one).
    unsigned int targetType = 0;
};

// Hooks for objects created from now on; null: none.
FERROW_API void SetTestHooks(const FerrowTestHooks *hooks);

} // namespace ferrow
