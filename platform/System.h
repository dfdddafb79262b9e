#pragma once

#include <QString>

namespace zol::platform {

// Ends the program's own process at once with the default termination signal; nothing is saved.
[[noreturn]] void killSelf();
// Starts a new copy of the program, detached from this one.
bool relaunch();

}  // namespace zol::platform
