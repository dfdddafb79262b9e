#pragma once

#include <QString>

namespace zol::platform {

// Ends the program's own process at once with its own exit code, never by a signal: nothing is
// saved, and whoever waits for it reads the code.
[[noreturn]] void endSelf(int exitCode);
// Starts a new copy of the program, detached from this one.
bool relaunch();

}  // namespace zol::platform
