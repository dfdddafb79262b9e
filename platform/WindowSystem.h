#pragma once

namespace zol::platform {

// Raises and activates every top-level window of the program.
void bringToFront();
// The system beep.
void beep();
// How many beeps the program has given in this run.
int beepCount();

}  // namespace zol::platform
