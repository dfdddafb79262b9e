#include "platform/WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace zol::platform {

namespace {

// The borders around the content, null while the window manager has not told them.
QMargins borders(const QWidget& window) {
  if (!window.isVisible()) return {};
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return {std::max(0, inner.left() - outer.left()), std::max(0, inner.top() - outer.top()),
          std::max(0, outer.right() - inner.right()), std::max(0, outer.bottom() - inner.bottom())};
}

// Waits until the shown window has its borders, puts it at the place asked for once more, now
// on the screen with them, then goes. The place asked for, not the one the hidden window took:
// its limits may grow when it shows, as its bars take their final heights. A window manager that
// draws none tells none: the wait ends a while after the window shows.
class FramedWatcher : public QObject {
 public:
  FramedWatcher(QWidget* window, const QRect& wanted) : QObject(window), window_(window), wanted_(wanted) {
    setObjectName(kName);
    window->installEventFilter(this);
    if (window->isVisible()) armDeadline();
  }

  static constexpr const char* kName = "zolFramedWatcher";

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != window_) return false;
    switch (e->type()) {
      case QEvent::Show:
        armDeadline();
        [[fallthrough]];
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowActivate:
      case QEvent::UpdateRequest:
        // Placed after the event: the window system is still telling of the frame.
        if (!borders(*window_).isNull() && !queued_) {
          queued_ = true;
          QTimer::singleShot(0, this, [this] {
            if (window_ && window_->isVisible() && !borders(*window_).isNull()) {
              window_->setGeometry(frameOnScreen(*window_, wanted_));
            }
            deleteLater();
          });
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void armDeadline() {
    QTimer::singleShot(kWaitMs, this, [this] {
      if (!queued_) deleteLater();
    });
  }

  static constexpr int kWaitMs = 10000;
  QPointer<QWidget> window_;
  QRect wanted_;
  bool queued_ = false;
};

}  // namespace

QRect frameOnScreen(const QWidget& window, const QRect& client) {
  // The window's own limits bound the frame; they hold the bars above its content.
  int width = std::clamp(client.width(), window.minimumWidth(), std::max(window.minimumWidth(), window.maximumWidth()));
  int height =
      std::clamp(client.height(), window.minimumHeight(), std::max(window.minimumHeight(), window.maximumHeight()));
  QScreen* target = QGuiApplication::primaryScreen();
  qint64 best = 0;
  const QRect wanted(client.topLeft(), QSize(width, height));
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect overlap = s->availableGeometry().intersected(wanted);
    const qint64 area = overlap.isValid() ? qint64(overlap.width()) * overlap.height() : 0;
    if (area > best) {
      best = area;
      target = s;
    }
  }
  if (!target) return wanted;
  const QRect screen = target->availableGeometry();
  const QMargins m = borders(window);
  width = std::max(std::min(width, screen.width() - m.left() - m.right()), window.minimumWidth());
  height = std::max(std::min(height, screen.height() - m.top() - m.bottom()), window.minimumHeight());
  // The top left corner wins where the window is larger than the screen: the title bar stays.
  const int minLeft = screen.left() + m.left();
  const int maxLeft = screen.right() + 1 - m.right() - width;
  const int minTop = screen.top() + m.top();
  const int maxTop = screen.bottom() + 1 - m.bottom() - height;
  const int left = std::clamp(client.left(), minLeft, std::max(minLeft, maxLeft));
  const int top = std::clamp(client.top(), minTop, std::max(minTop, maxTop));
  return {left, top, width, height};
}

void placeOnScreen(QWidget& window, const QRect& client) {
  window.setGeometry(frameOnScreen(window, client));
  if (!borders(window).isNull()) return;
  // One watcher per window: a newer place replaces the wait of an older one.
  delete window.findChild<QObject*>(FramedWatcher::kName, Qt::FindDirectChildrenOnly);
  new FramedWatcher(&window, client);
}

}  // namespace zol::platform
