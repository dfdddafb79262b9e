#include "ui/chrome/InputGate.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSet>
#include <QStyleHints>
#include <QWindow>

#include <deque>
#include <map>
#include <memory>
#include <optional>

namespace zol::InputGate {

namespace {

// The input that starts handlers. It reaches the window system's top-level window first.
bool startsHandlers(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

// A key that is only held with others.
bool isModifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr;
}

// A key that presses a sheet's default button.
bool answers(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Quitting is possible from any window at any moment.
bool quits(const QObject* receiver, const QEvent* e) {
  if (e->type() == QEvent::Shortcut) {
    const auto* action = qobject_cast<const QAction*>(receiver);
    return action && action->menuRole() == QAction::QuitRole;
  }
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
  const auto* key = static_cast<const QKeyEvent*>(e);
  return key->key() == Qt::Key_Q && key->modifiers().testFlag(Qt::ControlModifier);
}

// The window whose handlers the input of `w` starts: a popup menu stands for the window it was
// opened from.
QWidget* ownerOf(QWidget* w) {
  for (int depth = 0; w && w->windowType() == Qt::Popup && depth < 8; ++depth) {
    QWidget* parent = w->parentWidget();
    w = parent ? parent->window() : QApplication::activeWindow();
  }
  return w;
}

QWidget* widgetOf(const QWindow* window) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowHandle() == window) return w;
  }
  return nullptr;
}

// A shortcut's window: of the windows that show its action, the active one.
QWidget* windowOfShortcut(QObject* receiver) {
  QList<QWidget*> windows;
  if (auto* action = qobject_cast<QAction*>(receiver)) {
    for (QObject* o : action->associatedObjects()) {
      if (o->isWidgetType()) windows << ownerOf(static_cast<QWidget*>(o)->window());
    }
  } else {
    // A widget's own shortcut (a mnemonic) or a QShortcut's, by the widget it lies in.
    for (QObject* o = receiver; o; o = o->parent()) {
      if (o->isWidgetType()) {
        windows << ownerOf(static_cast<QWidget*>(o)->window());
        break;
      }
    }
  }
  QWidget* active = QApplication::activeWindow();
  return windows.isEmpty() || windows.contains(active) ? active : windows.front();
}

// A modal window in front of the window keeps its shortcuts from acting.
bool blockedByModal(const QWidget* w) {
  const QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == w) return false;
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (p->window() == modal) return false;
  }
  if (modal->windowModality() != Qt::WindowModal) return true;
  for (const QWidget* p = modal->parentWidget(); p; p = p->parentWidget()) {
    if (p->window() == w) return true;
  }
  return false;
}

// A copy of the input to deliver later.
std::unique_ptr<QEvent> copyOf(const QEvent* e) {
  std::unique_ptr<QEvent> copy(e->clone());
  if (const auto* mouse = dynamic_cast<const QMouseEvent*>(e)) {
    // A mouse event's point is shared with the pointing device's record of it, which the next
    // event overwrites. An event made with the same values takes the record over and leaves the
    // copy a point of its own.
    const QMouseEvent same(mouse->type(), mouse->position(), mouse->scenePosition(), mouse->globalPosition(),
                           mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
  }
  return copy;
}

struct Held {
  QPointer<QObject> receiver;
  std::unique_ptr<QEvent> event;
};

// The longest a held key stays silent between its press and a repeat, or between repeats, well
// past any usual repeat delay: a press of it later than that is pressed again, its release lost
// to a grab or another window.
constexpr quint64 kRepeatGapMs = 2000;

// What is left of a sheet's input when it has closed, for the window beneath it. Times are the
// window system's, as its input carries them.
struct ClosedSheet {
  std::optional<QPointF> pressAt;  // where the click that closed it was pressed
  quint64 pressTime = 0;
  int key = 0;  // the key that closed it
  quint64 keyTime = 0;
  bool mouseTaken = false;  // a press was dropped: its release goes too
  bool keyTaken = false;    // a key press was dropped: its release goes too
  int held = 0;             // a key down on the sheet as it closed, until it is let go
  quint64 heldTime = 0;     // its last press or repeat
  std::optional<quint64> releasedTime;  // its last release: a press with the same time repeats it
};

struct State {
  int busy = 0;
  std::deque<Held> held;
  bool replayPosted = false;
  // The window's last pointer and key input.
  std::optional<QPointF> pressAt;
  quint64 pressTime = 0;
  Qt::MouseButtons buttons;
  int key = 0;
  quint64 keyTime = 0;
  bool keyDown = false;
  std::optional<ClosedSheet> closed;  // of a sheet that closed over the window
};

class Gate : public QObject {
 public:
  static Gate* get() {
    static QPointer<Gate> one;
    if (!one && qApp) {
      one = new Gate(qApp);
      qApp->installEventFilter(one);
    }
    return one;
  }

  State* find(const QWidget* w) {
    const auto it = states_.find(w);
    return it == states_.end() ? nullptr : &it->second;
  }

  State& at(QWidget* w) {
    auto [it, made] = states_.try_emplace(w);
    if (made) connect(w, &QObject::destroyed, this, [this, w] { states_.erase(w); });
    return it->second;
  }

  void mark(QWidget* w) { ++at(w).busy; }

  void unmark(QWidget* w) {
    State* s = find(w);
    if (!s || s->busy == 0) return;
    if (--s->busy == 0 && !s->held.empty()) postReplay(w);
  }

  void sheetClosed(const QWidget* sheet, QWidget* beneath) {
    const State* s = find(sheet);
    if (!s) return;
    // Its input closed it: a handler of it runs, or a button or key is still held on it.
    ClosedSheet closed;
    if (s->busy > 0 || s->buttons != Qt::NoButton) {
      closed.pressAt = s->pressAt;
      closed.pressTime = s->pressTime;
    }
    if (s->busy > 0 || s->keyDown) {
      closed.key = s->key;
      closed.keyTime = s->keyTime;
    }
    if (s->keyDown && !isModifier(s->key)) {
      closed.held = s->key;
      closed.heldTime = s->keyTime;
    }
    if (!closed.pressAt && closed.key == 0) return;
    at(beneath).closed = closed;
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* e) override {
    const QEvent::Type type = e->type();
    const bool move = type == QEvent::MouseMove;
    const bool shortcut = type == QEvent::Shortcut;
    if (!move && !shortcut && !startsHandlers(type)) return false;
    if (passing_.contains(e) || quits(receiver, e)) return false;
    if (move && !anyHeld()) return false;
    QWidget* target = nullptr;
    if (shortcut) {
      target = windowOfShortcut(receiver);
    } else if (receiver->isWindowType()) {
      target = widgetOf(static_cast<QWindow*>(receiver));
      // While a popup is up, it takes the input of every window.
      if (QWidget* popup = QApplication::activePopupWidget(); target && popup) target = popup;
    }
    if (!target) return false;
    if (!move && !shortcut) {
      followHeld(target, e);
      if (fromClosedSheet(target, e)) return true;
      note(target, e);
    }
    const State* s = find(target);
    const bool held = s && !s->held.empty();
    if (move && !held) return false;
    if (held || (s && s->busy > 0)) {
      hold(target, receiver, e);
      return true;
    }
    deliver(target, receiver, e);
    return true;
  }

 private:
  using QObject::QObject;

  // Keeps the window's last pointer and key input, for when it is a sheet that closes.
  void note(QWidget* target, const QEvent* e) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease: {
        State& s = at(target);
        const auto* mouse = static_cast<const QMouseEvent*>(e);
        if (e->type() != QEvent::MouseButtonRelease) {
          s.pressAt = mouse->globalPosition();
          s.pressTime = mouse->timestamp();
        }
        s.buttons = mouse->buttons();
        return;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        State& s = at(target);
        const auto* key = static_cast<const QKeyEvent*>(e);
        if (e->type() == QEvent::KeyPress) {
          s.key = key->key();
          s.keyTime = key->timestamp();
          s.keyDown = true;
        } else if (key->key() == s.key && !key->isAutoRepeat()) {
          s.keyDown = false;
        }
        return;
      }
      default:
        return;
    }
  }

  // A held key's repeats and release may reach another window than the one it is held over (its
  // release, the sheet it was pressed on that has just hidden): they still tell that window's watch
  // how the hold goes on.
  void followHeld(const QWidget* target, const QEvent* e) {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return;
    const auto* key = static_cast<const QKeyEvent*>(e);
    for (auto& [w, s] : states_) {
      if (w != target && s.closed && s.closed->held != 0 && s.closed->held == key->key()) stillHeld(*s.closed, *key);
    }
  }

  // Whether the input of the window belongs to a sheet that has just closed over it: it comes
  // within the double-click interval of the sheet's own, or from a key still held since then.
  bool fromClosedSheet(QWidget* target, const QEvent* e) {
    State* s = find(target);
    if (!s || !s->closed) return false;
    ClosedSheet& c = *s->closed;
    const auto within = [](quint64 time, quint64 since) {
      return time >= since && time - since <= quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    };
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<const QMouseEvent*>(e);
        const bool there = c.pressAt && within(mouse->timestamp(), c.pressTime) &&
                           (mouse->globalPosition() - *c.pressAt).manhattanLength() <=
                               QGuiApplication::styleHints()->mouseDoubleClickDistance();
        if (e->type() == QEvent::MouseButtonRelease) {
          if (!there && !c.mouseTaken) return false;
          if (mouse->buttons() == Qt::NoButton) c.mouseTaken = false;
          return true;
        }
        if (there) {
          c.mouseTaken = true;
          return true;
        }
        // A press elsewhere, or later, is one of the window's own.
        c.pressAt.reset();
        c.mouseTaken = false;
        return false;
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(e);
        if (c.held != 0 && key->key() == c.held && stillHeld(c, *key)) return true;
        if (c.key == 0) return false;
        if (key->key() != c.key) {
          // Another key pressed in between is the window's own, and so is what comes after it.
          if (e->type() == QEvent::KeyPress && !isModifier(key->key())) c.key = 0;
          return false;
        }
        const bool soon = within(key->timestamp(), c.keyTime);
        if (e->type() == QEvent::KeyRelease) {
          if (!(soon && answers(c.key)) && !c.keyTaken) return false;
          c.keyTaken = false;
          return true;
        }
        // Return, which answers a sheet, pressed twice in a hurry, is meant for the sheet both
        // times.
        if (soon && answers(c.key)) {
          c.keyTaken = true;
          return true;
        }
        c.key = 0;
        return false;
      }
      default:
        return false;
    }
  }

  // Whether a press or release of the key that was down as the sheet closed still belongs to that
  // hold: its repeats, marked or not, and its release. X repeats a held key as further presses,
  // or as a release and a press with one time, which come unmarked when Qt does not find the
  // press queued behind the release; so a release is known as the key's last only when the next
  // press comes later. A press after that is the window's own, and so is one that comes long after
  // the last, its release gone elsewhere.
  static bool stillHeld(ClosedSheet& c, const QKeyEvent& key) {
    const quint64 time = key.timestamp();
    if (key.type() == QEvent::KeyRelease) {
      if (!key.isAutoRepeat()) c.releasedTime = time;
      return true;
    }
    const bool repeat =
        key.isAutoRepeat() ||
        (c.releasedTime ? *c.releasedTime == time : time >= c.heldTime && time - c.heldTime <= kRepeatGapMs);
    if (!repeat) {
      c.held = 0;
      c.releasedTime.reset();
      return false;
    }
    c.heldTime = time;
    c.releasedTime.reset();
    return true;
  }

  bool anyHeld() const {
    for (const auto& [w, s] : states_) {
      if (!s.held.empty()) return true;
    }
    return false;
  }

  void hold(QWidget* target, QObject* receiver, QEvent* e) {
    State& s = at(target);
    // Of moves made one after another only the last one counts.
    if (e->type() == QEvent::MouseMove && !s.held.empty() && s.held.back().event->type() == QEvent::MouseMove &&
        s.held.back().receiver == receiver) {
      s.held.back().event = copyOf(e);
      return;
    }
    s.held.push_back({receiver, copyOf(e)});
  }

  // Delivers the event as the window system did, with its window busy meanwhile.
  void deliver(QWidget* target, QObject* receiver, QEvent* e) {
    const Busy busy(target);
    passing_.insert(e);
    // notify() rather than sendEvent(), which would make the input look the program's own:
    // a click would then give no focus.
    QCoreApplication::instance()->notify(receiver, e);
    passing_.remove(e);
  }

  void postReplay(QWidget* w) {
    State* s = find(w);
    if (!s || s->replayPosted) return;
    s->replayPosted = true;
    QMetaObject::invokeMethod(
        this, [this, target = QPointer<QWidget>(w)] { replay(target); }, Qt::QueuedConnection);
  }

  void replay(const QPointer<QWidget>& target) {
    if (!target) return;
    if (State* s = find(target)) s->replayPosted = false;
    for (State* s = find(target); s && s->busy == 0 && !s->held.empty(); s = target ? find(target) : nullptr) {
      // A window that has left the screen takes none of what was made for it.
      if (!target->isVisible()) {
        s->held.clear();
        break;
      }
      Held next = std::move(s->held.front());
      s->held.pop_front();
      if (!next.receiver) continue;
      if (next.event->type() == QEvent::Shortcut && blockedByModal(target)) continue;
      deliver(target, next.receiver, next.event.get());
    }
  }

  std::map<const QWidget*, State> states_;
  QSet<const QEvent*> passing_;  // delivered by the gate itself just now
};

}  // namespace

void install() { Gate::get(); }

void sheetClosed(const QWidget* sheet, QWidget* beneath) {
  Gate* gate = Gate::get();
  if (gate && sheet && beneath) gate->sheetClosed(sheet, beneath->window());
}

Busy::Busy(const QObject* inWindow) {
  Gate* gate = Gate::get();
  if (!gate) return;
  for (const QObject* o = inWindow; o; o = o->parent()) {
    if (!o->isWidgetType()) continue;
    window_ = static_cast<const QWidget*>(o)->window();
    if (QWidget* owner = ownerOf(window_); owner != window_) owner_ = owner;
    break;
  }
  if (window_) gate->mark(window_);
  if (owner_) gate->mark(owner_);
}

Busy::~Busy() {
  Gate* gate = Gate::get();
  if (!gate) return;
  if (window_) gate->unmark(window_);
  if (owner_) gate->unmark(owner_);
}

bool busy(const QWidget* window) {
  Gate* gate = Gate::get();
  const State* s = gate ? gate->find(window) : nullptr;
  return s && s->busy > 0;
}

int waiting(const QWidget* window) {
  Gate* gate = Gate::get();
  const State* s = gate ? gate->find(window) : nullptr;
  return s ? static_cast<int>(s->held.size()) : 0;
}

}  // namespace zol::InputGate
