/*
 * Hands a key event to a window as if it came from the platform, and returns only after Qt has
 * delivered it.
 */
#include "tests/support/WindowInput.h"

#include <qpa/qwindowsysteminterface.h>

namespace zol::test::input {

void windowSystemKey(::QWindow* window, quint64 time, QEvent::Type type, Qt::Key key, const QString& text,
                     bool repeat) {
  QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
      window, ulong(time), type, key, Qt::NoModifier, text, repeat);
}

}  // namespace zol::test::input
