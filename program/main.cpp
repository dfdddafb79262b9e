#include "app/App.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "program/EngineStart.h"
#include "program/RunProgram.h"
#include "retrieval/DNSLookup.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

int main(int argc, char** argv) {
  // Before any thread: a SIGTERM or SIGHUP during the start waits for its handler, and then ends
  // the program as Quit does.
  zol::platform::holdEndSignals();
  // Qt takes its own options out of argv here.
  QApplication qapp(argc, argv);
  // File names as the file system holds them: QApplication::arguments() decodes argv as
  // UTF-8, and a name in another encoding would then name no file.
  QByteArray folder;
  QStringList documents;
  for (int i = 1; i < argc; ++i) {
    QByteArray name(argv[i]);
    if (name.isEmpty()) continue;
    if (!name.startsWith('/')) {
      if (folder.isEmpty()) {
        char buffer[4096];
        folder = ::getcwd(buffer, sizeof buffer) ? QByteArray(buffer) : QByteArray("/");
      }
      name = folder + (folder.endsWith('/') ? "" : "/") + name;
    }
    documents << zol::platform::fileNameFromBytes(name);
  }
  const int code = zol::RunProgram(qapp, documents);
  // What the run holds goes before the application does; its plain memory goes with the process.
  zol::App::LeaveToProcessEnd();
  zol::EngineStart::ResetRun();
  // Qt waits for its resolver threads as the application object ends, each up to the name
  // servers' whole time: look-ups whose answers no one reads no longer hold the end.
  if (zol::HostLookup::Resolving() > 0) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
