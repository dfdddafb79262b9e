#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zol::bench {

// Threads that keep cores busy, as other programs on the machine would: in a process of their
// own (the bench's executable started again with "--spin N"), so that the program's figures stay
// its own. They end with this object, or with the bench.
class BusyThreads {
 public:
  explicit BusyThreads(int n) {
    if (n <= 0) return;
    // Made before the fork: the child only execs.
    std::string count = std::to_string(n);
    char spin[] = "--spin";
    char* argv[] = {spin, spin, count.data(), nullptr};
    child_ = fork();
    if (child_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      execv("/proc/self/exe", argv);
      _exit(127);
    }
  }
  ~BusyThreads() {
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  BusyThreads(const BusyThreads&) = delete;
  BusyThreads& operator=(const BusyThreads&) = delete;

 private:
  pid_t child_ = -1;
};

// The busy process's part: with "--spin N" as its arguments the bench spins on N threads until it
// is ended, and this never returns.
inline void spinIfAsked(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "--spin") != 0) return;
  const int n = std::max(1, std::atoi(argv[2]));
  const auto spin = [] {
    volatile unsigned long long x = 1;
    for (;;) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
  };
  std::vector<std::thread> threads;
  for (int i = 1; i < n; ++i) threads.emplace_back(spin);
  spin();
}

// Takes "--busy N" out of the arguments; 0 when it is not there.
inline int takeBusyOption(std::vector<char*>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (std::strcmp(args[i], "--busy") == 0) {
      const int n = std::atoi(args[i + 1]);
      args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
      return n;
    }
  }
  return 0;
}

}  // namespace zol::bench
