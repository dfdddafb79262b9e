#pragma once

#include <functional>

class QEvent;
class QObject;

namespace zol {

// Runs the hook on every event of the control before the control sees it; a hook that
// answers true takes the event, and the control never gets it. The hook lives as long as the
// control; it is returned so a caller can name it and find it again.
QObject* hookEvents(QObject* control, std::function<bool(QEvent*)> hook);

}  // namespace zol
