#include "platform/System.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace zol::platform {

void endSelf(int exitCode) {
  // What was written to the standard streams still reaches them; nothing else runs.
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

bool relaunch() {
  return QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

}  // namespace zol::platform
