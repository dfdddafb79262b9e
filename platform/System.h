#pragma once

#include <QString>

namespace zol::platform {

// Raises and activates every top-level window of the program.
void bringToFront();
// Ends the program's own process at once with the default termination signal; nothing is saved.
[[noreturn]] void killSelf();
// Starts a new copy of the program, detached from this one.
bool relaunch();
// The system beep.
void beep();
// How many beeps the program has given in this run.
int beepCount();
// The program's own process id.
qint64 ownProcessId();

}  // namespace zol::platform
