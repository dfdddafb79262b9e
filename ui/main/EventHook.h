#pragma once

#include <functional>

class QEvent;
class QObject;

namespace zol {

// Runs the hook on every event of the control before the control sees it; a hook that
// answers true takes the event, and the control never gets it. The hook lives as long as the
// control.
void hookEvents(QObject* control, std::function<bool(QEvent*)> hook);

}  // namespace zol
