#include "ui/chrome/QWindow.h"

#include "app/Prompts.h"
#include "ui/chrome/AccessibleControls.h"
#include "ui/chrome/InputGate.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/SheetEdge.h"
#include "ui/chrome/WindowFront.h"
#include "ui/main/Main.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <vector>

namespace zol {

namespace {

// The open window that blocks a window and so takes its keyboard: a sheet of it, a modal
// window of its own such as the details window, or an application-modal window. Of several,
// the one activated last, else the one shown last.
QWidget* blockerOf(const QWidget* owner);

// A window that blocks its owner keeps the keyboard while it is open: a click on the owner,
// which the window manager answers by activating it, activates the blocking window instead,
// once that activation is through.
void handBackKeyboard(QWidget* owner) {
  if (!blockerOf(owner)) return;
  const QPointer<QWidget> guarded(owner);
  QTimer::singleShot(0, owner, [guarded] {
    if (!guarded || !guarded->isActiveWindow()) return;
    QWidget* blocker = blockerOf(guarded);
    if (!blocker) return;
    blocker->raise();
    blocker->activateWindow();
  });
}

// The windows in the order in which they were last activated, front first. Qt tells no
// window stacking order, and closing a window activates the next one only later.
class FrontOrder : public QObject {
 public:
  static FrontOrder& get() {
    static QPointer<FrontOrder> one;
    if (!one) {
      one = new FrontOrder(qApp);
      qApp->installEventFilter(one);
    }
    return *one;
  }

  const std::vector<QPointer<QWidget>>& order() const { return order_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow()) {
        std::erase_if(order_, [w](const QPointer<QWidget>& p) { return p.isNull() || p == w; });
        order_.insert(order_.begin(), w);
        handBackKeyboard(w);
      }
    }
    return false;
  }

 private:
  using QObject::QObject;
  std::vector<QPointer<QWidget>> order_;
};

// Whether `modal` keeps `w` from its input: a modal window blocks the windows it belongs to,
// and an application-modal one also every other window that is not modal itself. Two modal
// windows never block each other, so the keyboard is never handed back and forth.
bool blocks(const QWidget* modal, const QWidget* w) {
  if (modal == w || !modal->isWindow() || !modal->isModal() || !modal->isVisible()) return false;
  for (const QWidget* up = modal->parentWidget(); up; up = up->parentWidget()) {
    if (up == w) return true;
  }
  if (modal->windowModality() != Qt::ApplicationModal || w->isModal()) return false;
  // A window of the modal window's own, such as a pop-up of it, is not blocked by it.
  for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
    if (up == modal) return false;
  }
  return true;
}

QWidget* blockerOf(const QWidget* owner) {
  std::vector<QWidget*> blockers;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (blocks(w, owner)) blockers.push_back(w);
  }
  if (blockers.empty()) return nullptr;
  for (const QPointer<QWidget>& w : FrontOrder::get().order()) {
    if (auto it = std::find(blockers.begin(), blockers.end(), w.data()); it != blockers.end()) return *it;
  }
  // Shown but never activated: the modal window shown last.
  if (auto it = std::find(blockers.begin(), blockers.end(), QApplication::activeModalWidget()); it != blockers.end()) {
    return *it;
  }
  return blockers.back();
}

bool isWindowKind(const QWidget* w) {
  if (!w || !w->isWindow()) return false;
  const Qt::WindowType type = w->windowType();
  return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
}

QWidget* mainWindow() { return Main::exists() ? &Main::get() : nullptr; }

// The number of windows the program has, shown or not.
int windowCount() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) n += isWindowKind(w) ? 1 : 0;
  return n;
}

}  // namespace

QWindow::QWindow(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
  FrontOrder::get();
  InputGate::install();
  // Before any control of the window is told to a screen reader.
  installAccessibleControls();
}

QWidget* QWindow::frontmost() {
  QWidget* main = mainWindow();
  const auto candidate = [main](QWidget* w) { return isWindowKind(w) && w->isVisible() && w != main; };
  if (QWidget* active = QApplication::activeWindow(); candidate(active)) return active;
  for (const QPointer<QWidget>& w : FrontOrder::get().order()) {
    if (candidate(w)) return w;
  }
  // Shown but never activated: a modal one is in front of the others.
  if (QWidget* modal = QApplication::activeModalWidget(); candidate(modal)) return modal;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (candidate(w)) return w;
  }
  return nullptr;
}

bool QWindow::Event_KeyDown(const QString& key, bool command) {
  if (command && key.compare(QLatin1String("q"), Qt::CaseInsensitive) == 0) commandQuit();
  emit KeyDown(key);
  return false;
}

void QWindow::commandQuit() {
  // Only asked for here: the windows close and the close routine runs once no handler of any
  // window is on the stack, this key's included, so none of them goes on in a closed window.
  Main::AskToQuit([] {
    // As many passes as there are windows now; each closes the front window until the main
    // window has recorded itself as front again. The main window itself is never closed here:
    // its close routine must run on the window that holds the program's state.
    const int passes = windowCount();
    for (int pass = 0; pass < passes; ++pass) {
      if (Manager::WindowFront == "Main") continue;
      QWidget* front = frontmost();
      if (!front) break;
      front->close();
    }
  });
}

void QWindow::keyboardBack(QWidget* owner) {
  QWidget* to = owner && owner->isVisible() ? owner->window() : mainWindow();
  if (!to || !to->isVisible() || to->isMinimized()) return;
  if (!to->isActiveWindow()) {
    to->raise();
    // A window that blocks it (a sheet, a modal window) takes it in its place: handBackKeyboard.
    to->activateWindow();
  }
  if (!to->focusWidget()) to->setFocus(Qt::ActiveWindowFocusReason);
}

QWindow::KeyboardBack::KeyboardBack(QWidget* message) {
  QWidget* active = QApplication::activeWindow();
  if (active && active != message) {
    owner_ = active;
  } else if (message && message->parentWidget()) {
    owner_ = message->parentWidget()->window();
  }
}

void QWindow::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
      // A modifier alone is no key of its own.
      QDialog::keyPressEvent(e);
      return;
    default:
      break;
  }
  // In a window whose default button answers Return, Return on a focused push button presses
  // that button, as Space does; the default button answers it from any other control. A window
  // without a default button takes no Return. (The kit's painted buttons take their Return
  // before it comes here.)
  const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && plain) {
    QWidget* focus = focusWidget();
    auto* button = qobject_cast<QAbstractButton*>(focus);
    const bool tick = qobject_cast<QCheckBox*>(focus) || qobject_cast<QRadioButton*>(focus);
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    const bool hasDefault = std::any_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->isDefault(); });
    if (button && !tick && hasDefault) {
      if (button->isEnabled()) button->click();  // may close the window: nothing after it
      return;
    }
  }
  const bool command = e->modifiers() & Qt::ControlModifier;
  QString key = e->text();
  // With Control held the text is a control character; the key is the letter.
  if (command && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
    const QChar letter(char16_t(u'a' + (e->key() - Qt::Key_A)));
    key = (e->modifiers() & Qt::ShiftModifier) ? letter.toUpper() : letter;
  }
  // The window's answer to the key may wait for a message, and the window be closed meanwhile.
  const QPointer<QWindow> self = this;
  Event_KeyDown(key, command);
  // Escape closes nothing by itself; the windows that answer it do so in KeyDown.
  if (!self || e->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(e);
}

void QWindow::showEvent(QShowEvent* e) {
  // Qt's own Return on a focused button is turned off: keyPressEvent decides.
  // The style draws a default button alike with the keyboard on it or not: the kit's mark shows it.
  for (QPushButton* b : findChildren<QPushButton*>()) {
    if (!b->isDefault()) b->setAutoDefault(false);
    markFocus(b);
  }
  // A list or text area that takes the keyboard shows it, as the style does not.
  for (QAbstractScrollArea* area : findChildren<QAbstractScrollArea*>()) {
    if (area->focusPolicy() != Qt::NoFocus) markFocus(area, area->viewport());
  }
  if (host_) placeSheet();
  QDialog::showEvent(e);
}

void QWindow::hideEvent(QHideEvent* e) {
  if (host_ && !e->spontaneous()) InputGate::sheetClosed(this, host_);
  QDialog::hideEvent(e);
}

void QWindow::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  const Qt::WindowFlags flags = windowFlags();
  const bool noMinimiseBox = flags.testFlag(Qt::CustomizeWindowHint) && !flags.testFlag(Qt::WindowMinimizeButtonHint);
  if (e->type() != QEvent::WindowStateChange || !noMinimiseBox || !isMinimized()) return;
  // Restored once the window system has finished minimising.
  QTimer::singleShot(0, this, [this] {
    if (isMinimized()) showNormal();
  });
}

void QWindow::becomeSheetOf(QWidget* parent) {
  QWidget* host = parent ? parent->window() : nullptr;
  if (host_ && host_ != host) host_->removeEventFilter(this);
  host_ = host;
  const QSize size = this->size();
  setParent(host, Qt::Dialog | Qt::FramelessWindowHint);
  resize(size);
  setWindowModality(host ? Qt::WindowModal : Qt::ApplicationModal);
  if (host) host->installEventFilter(this);
  // The dark sheets paint their own shaped body; a light one needs an edge to stand apart.
  if (host && !inherits("zol::Blackwidow")) SheetEdge::follow(this, host);
  placeSheet();
}

void QWindow::ShowWithin(QWidget* parent) {
  becomeSheetOf(parent);
  open();
}

int QWindow::ShowModalWithin(QWidget* parent) {
  becomeSheetOf(parent);
  return exec();
}

int QWindow::exec() {
  // On the way out no window waits: it is not shown, and answers as its Cancel does.
  if (!Prompts::MayShow()) {
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  // Not `this` after the wait: the window may have been deleted while it waited.
  const KeyboardBack back(this);
  return QDialog::exec();
}

void QWindow::placeSheet() {
  if (!host_) return;
  // The top of the content: below the menu bar and the toolbar of a main window, below the
  // toolbar of any other window that has one.
  int top = 0;
  if (auto* main = qobject_cast<QMainWindow*>(host_.data()); main && main->centralWidget()) {
    top = main->centralWidget()->mapTo(main, QPoint()).y();
  } else {
    for (QToolBar* bar : host_->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
      if (bar->isVisibleTo(host_)) top = std::max(top, bar->geometry().bottom() + 1);
    }
  }
  const QPoint origin = host_->mapToGlobal(QPoint((host_->width() - width()) / 2, top));
  move(origin);
}

bool QWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) placeSheet();
  // A sheet goes with its window: one whose window was closed or hidden by the program closes
  // too, rather than stay on a window that is not there. Minimizing is no such hide.
  if (watched == host_ && event->type() == QEvent::Hide && !event->spontaneous() && isVisible()) close();
  return QDialog::eventFilter(watched, event);
}

}  // namespace zol
