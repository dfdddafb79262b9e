#pragma once

#include <functional>

namespace zol::platform {

// How the program starts again after a reset: a new copy is launched, then this process ends
// at once, without the ordinary quit that would save the preferences again. Tests replace
// both, so that nothing is started and nothing ends.
struct Restart {
  // Starts a new copy of the program; false when it could not be started.
  std::function<bool()> launch;
  // Ends this process; the default does not return.
  std::function<void()> end;
};

// The restart in force; the defaults launch the program's own executable and end this
// process with exit code 0.
Restart& restart();

// The default launch: the new copy must not hand itself over to this one, which is about to
// end, so this copy stops answering on its instance channel first.
bool relaunchProgram();

}  // namespace zol::platform
