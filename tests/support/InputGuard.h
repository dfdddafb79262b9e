#pragma once

#include <QApplication>
#include <QEvent>

namespace zol::test {

// The rule of every UI test: input goes in as the window system delivers it, to a top-level
// window, which hands it on to the control under the pointer or with the keyboard. An input event
// that reaches anything else without such a delivery around it was sent straight to a control
// (it skips hit-testing, covered controls, grabs and the shortcut map) and fails the running test.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  bool notify(QObject* receiver, QEvent* e) override;

  // Input as the window system would send it, for the one kind of event it sends straight to a
  // widget and a test cannot make through a window (see WindowInput.h). Counted, for nesting.
  static int& directAllowed() {
    static int allowed = 0;
    return allowed;
  }

  static bool isInput(QEvent::Type type);

 private:
  bool inputDelivering_ = false;  // the innermost event on the way is input
};

// Lets direct input through while it lives, in the helper module only.
class DirectInputScope {
 public:
  DirectInputScope() { ++GuardedApplication::directAllowed(); }
  ~DirectInputScope() { --GuardedApplication::directAllowed(); }
  DirectInputScope(const DirectInputScope&) = delete;
  DirectInputScope& operator=(const DirectInputScope&) = delete;
};

}  // namespace zol::test
