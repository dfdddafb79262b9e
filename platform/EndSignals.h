#pragma once

#include <functional>

class QObject;

namespace zol::platform {

// SIGTERM and SIGHUP from outside (a log-out, `kill`) ask the program to end as its own Quit
// does: from now on each calls `asked` on the event loop, with `context` alive, instead of
// ending the process where it stands. The program's own end (endSelf) stays immediate.
void askToEndOnSignals(QObject* context, std::function<void()> asked);

// Holds SIGTERM and SIGHUP back until askToEndOnSignals is in place, so that one that comes while
// the program starts waits for it instead of ending the process unsaved. Called first in main,
// before any thread is made: threads inherit the hold, and the signal goes to the main thread,
// which askToEndOnSignals lets it reach (children then start with it let through too).
void holdEndSignals();

}  // namespace zol::platform
