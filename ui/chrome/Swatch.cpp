#include "ui/chrome/Swatch.h"

#include "ui/chrome/Reentry.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace zol {

namespace {
// The colour with the same hue and saturation and the value lowered by step; the value
// stops at 0, so a very dark swatch gets black outlines.
QColor darker(const QColor& c, double step) {
  float h = 0, s = 0, v = 0, a = 1;
  c.getHsvF(&h, &s, &v, &a);
  if (h < 0) h = 0;  // achromatic
  return QColor::fromHsvF(h, s, std::max(0.0, double(v) - step));
}

// The button's icon: the colour as a 30 by 12 chip, outlined for a control of that size.
QImage chip(const QColor& colour, const QSize& control) {
  QImage picture(30, 12, QImage::Format_ARGB32);
  picture.fill(colour);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setBrush(Qt::NoBrush);
  // Two outlines, the darker one outside; width and height count the outer pixels.
  p.setPen(darker(colour, 0.1));
  p.drawRect(1, 1, control.width() - 12 - 1, control.height() - 11 - 1);
  p.setPen(darker(colour, 0.2));
  p.drawRect(0, 0, control.width() - 10 - 1, control.height() - 10 - 1);
  return picture;
}
}  // namespace

Swatch::Swatch(QWidget* parent) : QPushButton(parent) {
  setIconSize(QSize(30, 12));
  setAutoDefault(false);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setAccessibleName("Select a color");
  // A click comes as a release, below; the space bar and screen readers press the button.
  connect(this, &QPushButton::clicked, this, &Swatch::choose);
  setHue(mHue_);
}

void Swatch::setHue(const QColor& colour) {
  mHue_ = colour.isValid() ? colour.toRgb() : QColor(0, 0, 0);
  const QSize control = size().isValid() && width() > 0 ? size() : QSize(40, 22);
  setIcon(QIcon(QPixmap::fromImage(chip(mHue_, control))));
}

void Swatch::choose() {
  // The colour dialog waits; a second click that reaches the swatch meanwhile opens no second one.
  const Reentry once(this, "choose");
  if (!once) return;
  const QPointer<Swatch> self = this;
  QColor chosen = QColorDialog::getColor(mHue_, this, "Select a color");
  // Its window may have gone while the dialog waited.
  if (!self) return;
  setDown(false);
  setHue(chosen.isValid() ? chosen : mHue_);
  emit Clicked();
}

void Swatch::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  setDown(true);
}

void Swatch::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  choose();
}

void Swatch::resizeEvent(QResizeEvent* e) {
  QPushButton::resizeEvent(e);
  setHue(mHue_);
}

}  // namespace zol
