#include "ui/chrome/ReadingOrder.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace zol {

namespace {

bool tabStop(const QWidget* w);

// Where a child is read in its container: a control where it stands, a group where its first
// control stands (a page under a tab strip that spans the strip's row is read below it).
QPoint readAt(QWidget* child) {
  if (tabStop(child)) return child->pos();
  QPoint at = child->pos();
  bool found = false;
  for (QWidget* w : child->findChildren<QWidget*>()) {
    if (!tabStop(w) || !w->isVisibleTo(child)) continue;
    const QPoint p = w->mapTo(child, QPoint()) + child->pos();
    if (!found || p.y() < at.y() || (p.y() == at.y() && p.x() < at.x())) at = p;
    found = true;
  }
  return at;
}

// The children of a container in reading order: rows top to bottom, then left to right. A row
// takes each control whose top lies within a few pixels of the one above it, so controls set a
// little lower in a row (a link column beside a button row) are read with it, a column before
// what stands right of it.
std::vector<QWidget*> readingOrder(QWidget* container) {
  std::vector<std::pair<QWidget*, QPoint>> children;
  for (QObject* o : container->children()) {
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) children.emplace_back(w, readAt(w));
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const auto& a, const auto& b) { return a.second.y() < b.second.y(); });
  std::vector<QWidget*> ordered;
  for (auto row = children.begin(); row != children.end();) {
    auto end = std::next(row);
    while (end != children.end() && end->second.y() <= std::prev(end)->second.y() + kRowTolerance) ++end;
    std::stable_sort(row, end, [](const auto& a, const auto& b) { return a.second.x() < b.second.x(); });
    for (auto it = row; it != end; ++it) ordered.push_back(it->first);
    row = end;
  }
  return ordered;
}

// A stop of its own: it takes Tab, or it is a toolbar's button, which a tab strip lets take
// Tab only while its section is the one shown.
bool tabStop(const QWidget* w) {
  const bool tool = qobject_cast<const QToolButton*>(w) && qobject_cast<const QToolBar*>(w->parentWidget());
  return !w->focusProxy() && ((w->focusPolicy() & Qt::TabFocus) || tool);
}

void collect(QWidget* container, std::vector<QWidget*>& stops, std::vector<QWidget*>& proxied) {
  for (QWidget* w : readingOrder(container)) {
    QWidget* proxy = w->focusProxy();
    if (proxy && !w->isAncestorOf(proxy)) {
      proxied.push_back(w);
    } else if (tabStop(w)) {
      stops.push_back(w);
      // What lies on a control (a field on its check box) is read after it; a list's own
      // parts keep the order the list gave them.
      if (!qobject_cast<QAbstractScrollArea*>(w)) collect(w, stops, proxied);
    } else {
      collect(w, stops, proxied);
    }
  }
}

// Runs `link` with `w` taking Tab for the while, as the chain only moves controls that take it.
template <typename Link>
void asStop(QWidget* w, Link link) {
  if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
    link();
    return;
  }
  QWidget* proxy = w->focusProxy();
  const Qt::FocusPolicy policy = w->focusPolicy();
  // A policy set on a control with a proxy would pass to the proxy.
  w->setFocusProxy(nullptr);
  w->setFocusPolicy(Qt::TabFocus);
  link();
  w->setFocusPolicy(policy);
  w->setFocusProxy(proxy);
}

constexpr char kKept[] = "zolTabsInReadingOrder";

// Lays the chain of a kept window in reading order just before Tab or Shift+Tab moves the
// keyboard, so controls made or moved since (a bar built bit by bit, a grid filled after the
// window shows) stand in their places.
class ReadingOrderWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (!tab || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
    QWidget* window = static_cast<QWidget*>(watched)->window();
    if (window->property(kKept).toBool()) orderTabsByPlace(window);
    return false;
  }
};

}  // namespace

void orderTabsByPlace(QWidget* window) {
  std::vector<QWidget*> stops;
  std::vector<QWidget*> proxied;
  collect(window, stops, proxied);
  for (std::size_t i = 1; i < stops.size(); ++i) {
    asStop(stops[i - 1], [&] { asStop(stops[i], [&] { QWidget::setTabOrder(stops[i - 1], stops[i]); }); });
  }
  // Tab treats a control whose keyboard goes to another as a stop where it stands in the chain;
  // right after the one it hands to, it is never a second way into it.
  for (QWidget* w : proxied) {
    QWidget* target = w->focusProxy();
    asStop(w, [&] { QWidget::setTabOrder(target, w); });
  }
}

void keepTabsInReadingOrder(QWidget* window) {
  if (!window || !qApp) return;
  window->setProperty(kKept, true);
  const QString name = QString::fromLatin1(kKept);
  if (!qApp->findChild<ReadingOrderWatch*>(name, Qt::FindDirectChildrenOnly)) {
    auto* watch = new ReadingOrderWatch(qApp);
    watch->setObjectName(name);
    qApp->installEventFilter(watch);
  }
}

}  // namespace zol
