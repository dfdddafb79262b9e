#pragma once

#include "tests/support/Program.h"
#include "ui/main/Tabs.h"

#include <cstdio>

namespace zol::bench {

// The program started in this process, its start-up thread ended and the bookmarks shown;
// false, told on stderr, when start-up failed.
inline bool startWithBookmarks(test::Program& program) {
  if (!program.start() || !test::loaderDone()) {
    std::fprintf(stderr, "start-up failed\n");
    return false;
  }
  Tabs::Swap("Bookmarks");
  return true;
}

}  // namespace zol::bench
