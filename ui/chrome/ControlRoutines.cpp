/*
 * Stateless helpers that act on the widget they are given: two set its place or size, one steps a
 * number kept as text.
 */
#include "ui/chrome/ControlRoutines.h"

#include "app/Additions.h"
#include "platform/ControlSize.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

namespace zol::ControlRoutines {

void Center(QWidget* window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!window || !screen) return;
  const QRect area = screen->geometry();
  const double left = area.width() / 2.0 - window->width() / 2.0;
  const double top = area.height() / 2.0 - window->height() / 2.0;
  // Places are whole pixels: the fraction of an odd difference is dropped, not rounded.
  window->setGeometry(area.x() + static_cast<int>(left), area.y() + static_cast<int>(top), window->width(),
                      window->height());
}

void Shrink(QWidget* control) { platform::setSmallControlSize(control); }

void Numeric(QLineEdit* field, int step, int limit) {
  if (!field) return;
  // The fraction is cut toward zero, then the value is clamped to int range before the cast; the
  // sum is 64-bit, so adding step can't overflow.
  const double read = std::trunc(Additions::Val(field->text()));
  const auto number = static_cast<qint64>(std::clamp(read, double(INT_MIN), double(INT_MAX)));
  qint64 v = number + step;
  // The sign of step picks the bound: 9 with step 5 and limit 10 gives 10; 2 with step -5 and
  // limit 0 gives 0.
  if (step >= 1 && v > limit) v = limit;
  if (step < 0 && v < limit) v = limit;
  field->setFocus();
  field->setText(QString::number(v));
  field->setCursorPosition(0);
  field->selectAll();
}

}  // namespace zol::ControlRoutines
