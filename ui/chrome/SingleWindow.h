#pragma once

#include <QPointer>
#include <QWidget>

namespace zol {

// The base of a window that exists at most once: get() returns the one instance and makes
// it when there is none (also after the last one was closed and deleted); exists() tells
// without making one; destroy() deletes it. Making it runs the window's constructor, then
// its Event_Open() where it has one. Closing the window ends the instance: it is deleted,
// and a get() right after the close, before the deletion has happened, makes a new one.
//
//   class About : public SingleWindow<About, QWindow> {
//     Q_OBJECT
//     friend SingleWindow;
//     About();
//   };
template <class Window, class Base>
class SingleWindow : public Base {
 public:
  using Base::Base;

  static Window& get() {
    QPointer<Window>& one = instance();
    if (one && closed(*one)) one = nullptr;
    if (!one) {
      // Held before Event_Open runs, which may ask for the window again.
      one = new Window();
      one->setAttribute(Qt::WA_DeleteOnClose);
      if constexpr (requires(Window& w) { w.Event_Open(); }) one->Event_Open();
    }
    return *one;
  }

  static bool exists() { return instance() && !closed(*instance()); }

  static void destroy() {
    delete instance().data();
    instance() = nullptr;
  }

 private:
  // Closed and waiting for its deletion: Qt takes the attribute back from a closed window when
  // it schedules that. A modal window has it taken away while it waits, but it is shown.
  static bool closed(const QWidget& w) { return !w.testAttribute(Qt::WA_DeleteOnClose) && !w.isVisible(); }

  static QPointer<Window>& instance() {
    static QPointer<Window> one;
    return one;
  }
};

}  // namespace zol
