// What tips were shown, for the test hooks. GUI thread only.
#pragma once

#include "garrow/GarrowTestHooks.h"

namespace TipHistory {
void Record(int kind, const QString &text, int milliseconds, const QRect &geometry, const QStringList &lines);
}
