#include "tests/support/InputGuard.h"

#include <QDebug>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace zol::test {

bool GuardedApplication::isInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
      return true;
    default:
      return false;
  }
}

namespace {
bool isTopLevelWindow(const QObject* o) { return o->isWindowType() && static_cast<const QWindow*>(o)->isTopLevel(); }

// Qt itself moves the pointer over a widget shown or hidden under it, with no button held and
// without the window system: that move is not a test's input.
bool isQtsOwnHoverMove(const QEvent* e) {
  if (e->type() != QEvent::MouseMove || e->spontaneous()) return false;
  return static_cast<const QMouseEvent*>(e)->buttons() == Qt::NoButton;
}

QString describe(const QObject* receiver) {
  QString name = QString::fromLatin1(receiver->metaObject()->className());
  if (!receiver->objectName().isEmpty()) name += " \"" + receiver->objectName() + "\"";
  return name;
}
}  // namespace

bool GuardedApplication::notify(QObject* receiver, QEvent* e) {
  const bool input = isInput(e->type());
  // Legitimate input to a widget is handed on by the delivery of input around it: the window's,
  // or a control's that forwards it to a part of itself. The state is kept in this frame and put
  // back after the delivery, not on a stack of its own: the program's fibers leave and re-enter
  // deliveries on stacks of their own.
  const bool handedOn = inputDelivering_;
  if (input && receiver && !isTopLevelWindow(receiver) && !handedOn && directAllowed() == 0 && !isQtsOwnHoverMove(e) &&
      ::testing::UnitTest::GetInstance()->current_test_info()) {
    QString type;
    QDebug(&type) << e->type();
    ADD_FAILURE() << "input event " << qPrintable(type) << " sent straight to " << qPrintable(describe(receiver))
                  << ", not through its top-level window: use zol::test::input (tests/support/WindowInput.h)";
  }
  inputDelivering_ = input;
  const bool result = QApplication::notify(receiver, e);
  inputDelivering_ = handedOn;
  return result;
}

}  // namespace zol::test
