/*
 * Holds the two overlay defaults as atomics, so the main window may set them and any engine thread
 * may read them without a lock.
 */
#include "EngineSwitches.h"

#include <atomic>

namespace engine {
namespace {

std::atomic<bool> g_intelligent{false};
std::atomic<bool> g_motionDetection{false};

} // namespace

void SetOverlayDefaults(bool intelligent, bool motionDetection)
{
    g_intelligent = intelligent;
    g_motionDetection = motionDetection;
}

bool IsIntelligentDefault()
{
    return g_intelligent;
}

bool IsMotionDetectionDefault()
{
    return g_motionDetection;
}

} // namespace engine
