#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

namespace zol::bench {

// Under `perf record -D -1 --control fd:C,A` with ZOL_PERF_CONTROL=C,A in the environment, perf
// samples only between "enable\n" and "disable\n": the fibers' stacks hide the measured work from
// a profiler that follows calls. Under callgrind with --collect-atstart=no each call toggles its
// collection likewise.
inline void perfControl(const char* command) {
#if __has_include(<valgrind/callgrind.h>)
  CALLGRIND_TOGGLE_COLLECT;
#endif
  const char* fds = std::getenv("ZOL_PERF_CONTROL");
  int control = -1, ack = -1;
  if (!fds || std::sscanf(fds, "%d,%d", &control, &ack) != 2) return;
  if (write(control, command, std::strlen(command)) < 0) return;
  char answer[16];
  if (read(ack, answer, sizeof answer) < 0) return;
}

}  // namespace zol::bench
