#pragma once

#include "ui/chrome/TabPanel.h"
#include "ui/chrome/WindowBuilder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QSpontaneKeyEvent>
#include <QString>
#include <QTabBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <optional>
#include <vector>

namespace zol::test {

// Input as the window system delivers it: to the top-level window at window coordinates, so that
// hit-testing, covered controls, grabs and drags happen as they do for a user. Points are given in
// the coordinates of `control`, which is only used to find the place.
namespace input {

// The top-level window that holds the control, made native and shown if it is not.
inline ::QWindow* windowOf(QWidget* control) {
  QWidget* top = control->window();
  if (!top->windowHandle()) top->winId();
  return top->windowHandle();
}

inline QPoint toWindow(QWidget* control, QPoint local) { return control->mapTo(control->window(), local); }

inline QPoint centreOf(QWidget* control) { return control->rect().center(); }

inline void press(QWidget* control, QPoint local, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = {}) {
  QTest::mousePress(windowOf(control), button, mods, toWindow(control, local));
}

inline void release(QWidget* control, QPoint local, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers mods = {}) {
  QTest::mouseRelease(windowOf(control), button, mods, toWindow(control, local));
}

// A move with the button held, one window-system event per step, as a hand makes it.
inline void moveTo(QWidget* control, QPoint local) { QTest::mouseMove(windowOf(control), toWindow(control, local)); }

// The pointer brought onto a point of the control from outside it, as a hand moves it there: the
// control is entered also when the pointer last rested at that very point.
inline void hover(QWidget* control, QPoint local) {
  QTest::mouseMove(windowOf(control), QPoint(-1, -1));
  moveTo(control, local);
}

inline void click(QWidget* control, QPoint local, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers mods = {}) {
  QTest::mouseClick(windowOf(control), button, mods, toWindow(control, local));
}

inline void click(QWidget* control) { click(control, centreOf(control)); }

// A click at the centre of the control of that name (and index, for a member of a control array)
// of `window`, through its top-level window: whatever lies over it there takes the click, as for a
// user. False when the window has no such control.
inline bool clickControl(const QWidget* window, const QString& name, int index = -1) {
  QWidget* control = findControl(window, name, index);
  if (!control) return false;
  click(control);
  return true;
}

// A tab panel's page shown with a click on its tab.
inline void clickTab(TabPanel* panel, int index) {
  QTabBar* bar = panel->tabBar();
  click(bar, bar->tabRect(index).center());
}

// Shows the pages of tab panels that hold the control, outermost first, with a click on each tab.
inline void showTabsOf(QWidget* control) {
  std::vector<std::pair<TabPanel*, int>> tabs;
  for (QWidget* c = control; c && !c->isWindow(); c = c->parentWidget()) {
    QWidget* page = c->parentWidget();
    auto* panel = qobject_cast<TabPanel*>(page ? page->parentWidget() : nullptr);
    if (!panel) continue;
    for (int i = 0; i < panel->pageCount(); ++i) {
      if (panel->page(i) == page) tabs.insert(tabs.begin(), {panel, i});
    }
  }
  for (const auto& [panel, index] : tabs) {
    if (panel->Value() != index) clickTab(panel, index);
  }
}

// The control of that name clicked where it stands, its tab pages shown first. False when the
// window has no such control.
inline bool clickShown(const QWidget* window, const QString& name, int index = -1) {
  QWidget* control = findControl(window, name, index);
  if (!control) return false;
  showTabsOf(control);
  click(control);
  return true;
}

inline void doubleClick(QWidget* control, QPoint local, Qt::MouseButton button = Qt::LeftButton) {
  ::QWindow* w = windowOf(control);
  const QPoint at = toWindow(control, local);
  QTest::mousePress(w, button, {}, at);
  QTest::mouseRelease(w, button, {}, at);
  QTest::mouseDClick(w, button, {}, at);
}

// The second click of a double click at a point of the screen, as the window system delivers it:
// to the window the first click went to while it shows, else to `beneath`, which it lay over (the
// first click may have closed it); stamped `gapMs` after the click made just before through this
// file, so that the window system makes it a double click as it does for a hand. QTest otherwise
// stamps every click a double-click interval after the last one.
inline void secondClickAt(QPointer<QWidget> first, QWidget* beneath, QPoint global, int gapMs,
                          Qt::MouseButton button = Qt::LeftButton) {
  QWidget* there = first && first->isVisible() ? first.data() : beneath;
  ::QWindow* w = windowOf(there);
  QTest::lastMouseTimestamp += gapMs - QTest::mouseDoubleClickInterval;
  QTest::mousePress(w, button, {}, w->mapFromGlobal(global));
  QTest::mouseRelease(w, button, {}, w->mapFromGlobal(global));
}

// Press, a path of moves, release: a drag of the pointer through the given points.
inline void drag(QWidget* control, const std::vector<QPoint>& path, Qt::MouseButton button = Qt::LeftButton) {
  if (path.empty()) return;
  press(control, path.front(), button);
  for (size_t i = 1; i < path.size(); ++i) moveTo(control, path[i]);
  release(control, path.back(), button);
}

// A key as the window system sends it: to the focused window, through the shortcut map first.
inline void key(QWidget* anyInWindow, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
  const QPointer<::QWindow> window = windowOf(anyInWindow);
  QTest::keyPress(window, k, mods);
  // The press may close its window (Command-Q closes the windows in front of the main window):
  // the window system then gives the rest of the key to no window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (window) QTest::keyRelease(window, k, mods);
}

// The Menu key as X11 delivers it: first a context-menu event from the keyboard to the window, at
// the pointer, then the key itself. Only the window system makes that event, so it is sent here as
// it hands it to the platform window.
inline void menuKey(QWidget* anyInWindow) {
  ::QWindow* window = windowOf(anyInWindow);
  const QPoint pointer = QCursor::pos();
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, window->mapFromGlobal(pointer), pointer);
  QSpontaneKeyEvent::setSpontaneous(&menu);
  QCoreApplication::sendEvent(window, &menu);
  QTest::keyClick(window, Qt::Key_Menu);
}

// What the window manager does with a click on a window: it activates the window, also one that a
// modal window blocks. Offscreen a click activates nothing by itself. Returns once the activation
// has been delivered through the event loop (bounded), before what the program does in answer.
inline void activateAsWindowManager(QWidget* anyInWindow) {
  QWidget* top = anyInWindow->window();
  // The activation seen as it is delivered: the program may hand the keyboard on at once.
  struct Seen : QObject {
    bool activated = false;
    bool eventFilter(QObject*, QEvent* e) override {
      activated = activated || e->type() == QEvent::WindowActivate;
      return false;
    }
  } seen;
  top->installEventFilter(&seen);
  top->activateWindow();
  QElapsedTimer waited;
  waited.start();
  while (!seen.activated && QGuiApplication::focusWindow() != top->windowHandle() && waited.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  top->removeEventFilter(&seen);
}

// A menu bar's item chosen as a hand does: a click on its menu's title, then one on the item in
// the menu that opens. False when no menu of the bar holds the item or the menu did not open.
inline bool chooseMenuItem(QMenuBar* bar, QAction* item) {
  for (QAction* title : bar->actions()) {
    QMenu* menu = title->menu();
    if (!menu || !menu->actions().contains(item)) continue;
    click(bar, bar->actionGeometry(title).center());
    QElapsedTimer waited;
    waited.start();
    while (!menu->isVisible() && waited.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!menu->isVisible()) return false;
    const QPoint at = menu->actionGeometry(item).center();
    moveTo(menu, at);
    click(menu, at);
    return true;
  }
  return false;
}

// An item of a field's own contextual menu chosen as a hand does: a right-click near the field's
// start, then a click on the first item whose text begins with `text`, once it is enabled. False
// when the menu does not open or the item is not there or stays disabled.
inline bool chooseFieldMenuItem(QWidget* field, const QString& text) {
  click(field, QPoint(4, field->height() / 2), Qt::RightButton);
  const auto waitFor = [](const auto& holds) {
    QElapsedTimer waited;
    waited.start();
    while (!holds() && waited.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return holds();
  };
  QMenu* menu = nullptr;
  if (!waitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
      })) {
    return false;
  }
  QAction* item = nullptr;
  for (QAction* a : menu->actions())
    if (!item && a->text().startsWith(text)) item = a;
  if (!item || !waitFor([item] { return item->isEnabled(); })) return false;
  const QPoint at = menu->actionGeometry(item).center();
  moveTo(menu, at);
  click(menu, at);
  return waitFor([] { return !QApplication::activePopupWidget(); });
}

// A close as the window manager sends it (a close box, Alt+F4): an event from the window system
// to the platform window, not a close the program asks for. Offscreen there is no window
// manager to send it, so it is sent here, the one place a test makes a platform event itself.
inline void closeAsWindowManager(QWidget* window) {
  window->window()->winId();
  QCloseEvent close;
  QSpontaneKeyEvent::setSpontaneous(&close);
  QCoreApplication::sendEvent(window->window()->windowHandle(), &close);
}

// A drop from another program (files from a file manager, a link from a browser) at a point of
// the control: only the window system makes one, so it is sent here as it hands it to the
// platform window: the drag enters the window at the point, moves there and drops. The window
// then finds the control under the point that takes drops, as for a user.
inline void drop(QWidget* control, QPoint local, const QMimeData& data) {
  ::QWindow* window = windowOf(control);
  const QPoint at = toWindow(control, local);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QSpontaneKeyEvent::setSpontaneous(&enter);
  QCoreApplication::sendEvent(window, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QSpontaneKeyEvent::setSpontaneous(&move);
  QCoreApplication::sendEvent(window, &move);
  QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QSpontaneKeyEvent::setSpontaneous(&dropped);
  QCoreApplication::sendEvent(window, &dropped);
}

// Keys and text as the window system sends them to whichever window has the keyboard now.
inline void keyToFocus(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
  if (::QWindow* focused = QGuiApplication::focusWindow()) QTest::keyClick(focused, k, mods);
}

// A key handed to a top-level window through the window system's interface, as the platform
// hands X's keys on (a press meets the shortcut map first), stamped with the given time and
// marked as a repeat or not.
void windowSystemKey(::QWindow* window, quint64 time, QEvent::Type type, Qt::Key key, const QString& text,
                     bool repeat);

// A key held down, as X11 delivers it to whichever window has the keyboard at each event: the
// press, the repeats while it is held, the release, stamped with the window system's clock.
// QTest stamps each key with the moment it sends it and cannot give two keys one time, nor mark
// a repeat, so the repeats and the release are sent here as the window system hands them to the
// platform window, the press's time plus their offsets. Each waits until that much time has
// passed, so that the keys that come after it are later still.
class HeldKey {
 public:
  // How one repeat comes while the key is held. With detectable auto-repeat X sends a further
  // press, which Qt marks as a repeat. Without it X sends a release and a press that carry one
  // time: Qt marks both when it finds the press already queued behind the release; under load it
  // does not, and the pair comes unmarked.
  enum class Repeat { Press, Pair, UnmarkedPair };

  // The key pressed now, as QTest sends a key; its time is read as it arrives.
  explicit HeldKey(Qt::Key key) : key_(key), text_(textOf(key)) {
    struct Stamp : QObject {
      Qt::Key key = Qt::Key_unknown;
      std::optional<quint64> time;
      bool eventFilter(QObject*, QEvent* e) override {
        if (time || (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)) return false;
        const auto* press = static_cast<const QKeyEvent*>(e);
        if (press->key() == key) time = press->timestamp();
        return false;
      }
    } stamp;
    stamp.key = key;
    ::QWindow* focused = QGuiApplication::focusWindow();
    if (!focused) return;
    qApp->installEventFilter(&stamp);
    QTest::keyPress(focused, key);
    qApp->removeEventFilter(&stamp);
    pressedAt_ = stamp.time.value_or(0);
    since_.start();
  }

  // A repeat `atMs` after the press.
  void repeat(int atMs, Repeat how) {
    waitFor(atMs);
    if (how != Repeat::Press) send(QEvent::KeyRelease, atMs, how == Repeat::Pair);
    send(QEvent::KeyPress, atMs, how != Repeat::UnmarkedPair);
  }

  // The key let go `atMs` after the press. X sends the release to the window that has the
  // keyboard as it is let go; given `to`, to that window, which may have hidden before Qt reads
  // the release (a sheet that the key's press closed).
  void release(int atMs, QWidget* to = nullptr) {
    waitFor(atMs);
    send(QEvent::KeyRelease, atMs, false, to ? windowOf(to) : nullptr);
  }

 private:
  static QString textOf(Qt::Key key) {
    const char ascii = QTest::keyToAscii(key);
    return ascii ? QString(QChar::fromLatin1(ascii)) : QString();
  }

  void waitFor(int atMs) {
    while (since_.isValid() && since_.elapsed() < atMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  void send(QEvent::Type type, int atMs, bool repeat, ::QWindow* to = nullptr) {
    ::QWindow* focused = to ? to : QGuiApplication::focusWindow();
    if (!focused) return;
    windowSystemKey(focused, pressedAt_ + quint64(atMs), type, key_, text_, repeat);
    QCoreApplication::processEvents();
  }

  Qt::Key key_;
  QString text_;
  quint64 pressedAt_ = 0;
  QElapsedTimer since_;
};
// Text typed on the keyboard, one key per character (a surrogate pair is one key), to whichever
// window has the keyboard at that key, through its shortcut map and input handling.
inline void typeText(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString one = text.mid(i, n);
    i += n - 1;
    const char16_t u = one[0].unicode();
    const Qt::Key code = u < 0x80 ? QTest::asciiToKey(static_cast<char>(u)) : Qt::Key_unknown;
    if (::QWindow* focused = QGuiApplication::focusWindow()) {
      QTest::sendKeyEvent(QTest::Click, focused, code, one, Qt::NoModifier);
    }
  }
}

// A field's text replaced as a user does: a click into it, select all, delete, then the keys.
inline void replaceText(QWidget* field, const QString& text) {
  click(field);
  keyToFocus(Qt::Key_A, Qt::ControlModifier);
  keyToFocus(Qt::Key_Delete);
  typeText(text);
}

}  // namespace input
}  // namespace zol::test
