#include "platform/System.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace zol::platform {

void killSelf() {
  // The default action, not the quit that a SIGTERM from outside asks for.
  ::signal(SIGTERM, SIG_DFL);
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  ::sigprocmask(SIG_UNBLOCK, &term, nullptr);
  ::kill(::getpid(), SIGTERM);
  // Only reached when the signal is blocked or ignored: end all the same, without saving.
  std::_Exit(0);
}

bool relaunch() {
  return QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

}  // namespace zol::platform
