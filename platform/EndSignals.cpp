#include "platform/EndSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zol::platform {

namespace {

// The handler may do nothing but write: the signal's number goes down a socket pair whose other
// end the event loop watches.
int s_pair[2] = {-1, -1};

void noteSignal(int number) {
  const int saved = errno;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(s_pair[0], &byte, 1);
  errno = saved;
}

// SIGTERM and SIGHUP, the signals that ask for the end.
sigset_t endSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// Lets them through to this thread again: one held meanwhile is delivered now.
void letEndSignalsThrough() {
  const sigset_t set = endSignals();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

void holdEndSignals() {
  const sigset_t set = endSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void askToEndOnSignals(QObject* context, std::function<void()> asked) {
  if (s_pair[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_pair) != 0) {
    s_pair[0] = s_pair[1] = -1;
    letEndSignalsThrough();
    return;
  }
  auto* notifier = new QSocketNotifier(s_pair[1], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [asked = std::move(asked)] {
    char bytes[64];
    while (::read(s_pair[1], bytes, sizeof bytes) > 0) {
    }
    asked();
  });
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
  letEndSignalsThrough();
}

}  // namespace zol::platform
