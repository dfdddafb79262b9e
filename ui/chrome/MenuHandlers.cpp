/*
 * Keeps menu handlers by item name and runs them when an item is chosen. dispatch tries the active
 * window's handlers in order of registration until one returns true, then falls back to the
 * application's single handler for that name.
 */
#include "ui/chrome/MenuHandlers.h"

#include "ui/chrome/Reentry.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace zol::MenuHandlers {

namespace {
struct WindowHandler {
  // Becomes null when the window is deleted, so a leftover entry matches no active window.
  QPointer<QWidget> window;
  QString name;
  Handler handler;
};

QHash<QString, Handler>& appHandlers() {
  static QHash<QString, Handler> handlers;
  return handlers;
}

std::vector<WindowHandler>& windowHandlers() {
  static std::vector<WindowHandler> handlers;
  return handlers;
}
}  // namespace

// A second registration under the same name replaces the first.
void registerApp(const QString& itemName, Handler handler) { appHandlers().insert(itemName, std::move(handler)); }

void registerWindow(QWidget* window, const QString& itemName, Handler handler) {
  windowHandlers().push_back({window, itemName, std::move(handler)});
}

void clear() {
  appHandlers().clear();
  windowHandlers().clear();
}

bool hasAppHandler(const QString& itemName) { return appHandlers().contains(itemName); }

bool dispatch(const QString& itemName) {
  // An item chosen again (its key held or pressed twice) while its handler waits is taken and
  // does nothing.
  const Reentry once(nullptr, itemName.toUtf8().constData());
  if (!once) return true;
  QWidget* front = QApplication::activeWindow();
  if (front) {
    // Copy: a handler may register or close windows.
    const std::vector<WindowHandler> handlers = windowHandlers();
    for (const WindowHandler& h : handlers) {
      if (h.window == front && h.name == itemName && h.handler && h.handler()) return true;
    }
  }
  const auto it = appHandlers().constFind(itemName);
  if (it == appHandlers().constEnd() || !*it) return false;
  // Copied so that a handler may replace or clear its own entry while it runs.
  const Handler handler = *it;
  return handler();
}

}  // namespace zol::MenuHandlers
