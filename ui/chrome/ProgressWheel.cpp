/*
 * Paints a ring of fading spokes whose darkest one advances clockwise on a timer that runs from
 * show to hide; each step's picture is drawn at its first paint and then reused.
 */
#include "ui/chrome/ProgressWheel.h"

#include <QPainter>

namespace zol {

namespace {
constexpr int kSpokes = 12;
}

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kSpokes;
    update();
    emit turned();
  });
}

void ProgressWheel::showEvent(QShowEvent*) { timer_.start(); }

void ProgressWheel::hideEvent(QHideEvent*) {
  timer_.stop();
  emit stopped();
}

void ProgressWheel::paintEvent(QPaintEvent*) {
  const qreal scale = devicePixelRatioF();
  // A new size or pixel ratio makes all kept pictures stale; each is redrawn when its step next
  // comes up.
  if (stepsSize_ != size() || stepsScale_ != scale) {
    for (QPixmap& picture : steps_) picture = QPixmap();
    stepsSize_ = size();
    stepsScale_ = scale;
  }
  QPixmap& picture = steps_[static_cast<std::size_t>(step_)];
  if (picture.isNull()) {
    picture = QPixmap(size() * scale);
    // The pixmap is allocated in device pixels; with the ratio set, the drawing below stays in
    // widget coordinates.
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    QPen pen(Qt::black, qMax(1.0, side / 9.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
      // The spoke of this step is the darkest; the ones behind it fade.
      const int behind = (step_ - i + kSpokes) % kSpokes;
      QColor colour(0x40, 0x40, 0x40);
      // With step_ at 2, spoke 2 is opaque, spoke 1 gets 0.93 and spoke 3, 11 behind, 0.23.
      colour.setAlphaF(1.0 - behind * 0.07);
      pen.setColor(colour);
      p.setPen(pen);
      p.save();
      p.rotate(i * 360.0 / kSpokes);
      p.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
      p.restore();
    }
  }
  QPainter(this).drawPixmap(0, 0, picture);
}

}  // namespace zol
