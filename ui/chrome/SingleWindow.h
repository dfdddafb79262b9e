#pragma once

#include <QPointer>
#include <QWidget>

#include <concepts>

namespace zol {

// What closing a single-instance window does to its instance.
enum class Closing {
  Ends,   // it is deleted; the next get() makes a new one
  Keeps,  // it is only hidden (or its own close handler decides); the instance stays
};

// The base of a window that exists at most once: get() returns the one instance and makes
// it when there is none (also after the last one was closed and deleted); exists() tells
// without making one; destroy() deletes it. Making it runs the window's constructor, then
// the Event_Open() the window declares itself, where it has one. With Closing::Ends, closing
// the window ends the instance: it is deleted, and a get() right after the close, before the
// deletion has happened, makes a new one.
//
//   class About : public SingleWindow<About, QWindow> {
//     Q_OBJECT
//     friend SingleWindow;
//     About();
//   };
template <class Window, class Base, Closing closing = Closing::Ends>
class SingleWindow : public Base {
 public:
  using Base::Base;

  static Window& get() {
    QPointer<Window>& one = instance();
    if (one && closed(*one)) one = nullptr;
    if (!one) {
      // Held before Event_Open runs, which may ask for the window again.
      one = new Window();
      if constexpr (closing == Closing::Ends) one->setAttribute(Qt::WA_DeleteOnClose);
      // Only the window's own: a base's Event_Open (a sheet's body) has its own time.
      if constexpr (requires(Window& w) {
                      { &Window::Event_Open } -> std::same_as<void (Window::*)()>;
                      w.Event_Open();
                    })
        one->Event_Open();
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
  static bool closed(const QWidget& w) {
    if constexpr (closing == Closing::Keeps) return false;
    return !w.testAttribute(Qt::WA_DeleteOnClose) && !w.isVisible();
  }

  static QPointer<Window>& instance() {
    static QPointer<Window> one;
    return one;
  }
};

}  // namespace zol
