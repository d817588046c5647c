// The watchdog's pictures live in a static library; the program and the tests
// register them before the first window uses them.
#pragma once

void InitSerrowResources();
