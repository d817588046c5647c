// The two process-wide overlay switches (intelligent analysis, motion
// detection). The main window sets them; each engine reads them once, when it
// is built, as the starting state of its own overlay flags.
#pragma once

namespace engine {

void SetOverlayDefaults(bool intelligent, bool motionDetection);
bool IsIntelligentDefault();
bool IsMotionDetectionDefault();

} // namespace engine
