#pragma once

#include <functional>

class QObject;

namespace zol::platform {

// SIGTERM and SIGHUP from outside (a log-out, `kill`) ask the program to end as its own Quit
// does: from now on each calls `asked` on the event loop, with `context` alive, instead of
// ending the process where it stands. The program's own end (killSelf) stays immediate.
void askToEndOnSignals(QObject* context, std::function<void()> asked);

}  // namespace zol::platform
