#pragma once

#include <QPointer>
#include <QWidget>

class QObject;

namespace zol::InputGate {

// One input at a time per window. While a handler started by a window's input waits (it
// yields, shows a sheet or a dialog, runs a process), the presses, releases, keys, shortcuts
// and menu commands that would start another handler of that window wait until it has ended,
// and then come in the order they were made. A window that has left the screen meanwhile takes
// none of them. Popup menus and dialogs that the waiting handler opens are windows of their own
// and take their input at once; Command-Q, the Quit command, the wheel, hovering and the
// window manager's events always pass.

// Puts the gate in place for the application, once. The window bases do it when they are made.
void install();

// Keeps the window that holds `inWindow` busy while it lives; a popup menu keeps the window it
// belongs to busy as well. An object outside any window marks nothing.
class Busy {
 public:
  explicit Busy(const QObject* inWindow);
  ~Busy();
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> owner_;  // the window a popup belongs to
};

// A sheet has closed over `beneath`, the window it belonged to. Input that began on the sheet
// never acts on that window: the rest of the click that closed it (a release, the second click
// of a double click and its double-click event at the same place, within the double-click
// interval), Return pressed again within that interval, and a key that was down on the sheet as
// it closed, with its repeats, marked or not, until it is let go, are dropped there.
void sheetClosed(const QWidget* sheet, QWidget* beneath);

// Whether a handler of the window is under way.
bool busy(const QWidget* window);
// How many inputs of the window wait for it.
int waiting(const QWidget* window);

}  // namespace zol::InputGate
