#include "platform/RunState.h"

#include <utility>

namespace zol::platform {

namespace {
// The one holder of a run's values; the process's end destroys nothing through it, since it may
// come after Qt's own globals are gone.
RunState* kept = nullptr;
}  // namespace

RunState& RunState::current() {
  if (!kept) kept = new RunState();
  return *kept;
}

bool RunState::exists() { return kept != nullptr; }

void RunState::end() {
  // Taken out first: a value whose destructor asks for the run finds a fresh one, not one
  // half destroyed.
  delete std::exchange(kept, nullptr);
}

}  // namespace zol::platform
