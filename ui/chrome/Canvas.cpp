#include "ui/chrome/Canvas.h"

#include <QPainter>

namespace zol {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {}

void Canvas::setBackdrop(const QImage& picture) {
  backdrop_ = picture;
  backdropOpaque_ = !picture.isNull();
  if (backdropOpaque_ && picture.hasAlphaChannel()) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height() && backdropOpaque_; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      for (int x = 0; x < argb.width(); ++x) {
        if (qAlpha(line[x]) != 255) {
          backdropOpaque_ = false;
          break;
        }
      }
    }
  }
  noteOpaque();
  update();
}

void Canvas::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  noteOpaque();
}

void Canvas::noteOpaque() {
  // A plain canvas whose backdrop covers it without a see-through pixel hides what lies
  // beneath: nothing under it is repainted when it or a child of it changes. Controls that
  // derive from it may draw without their backdrop, so they keep the default.
  const QSizeF size = backdrop_.deviceIndependentSize();
  setAttribute(Qt::WA_OpaquePaintEvent, metaObject() == &staticMetaObject && backdropOpaque_ &&
                                            size.width() >= width() && size.height() >= height());
}

void Canvas::paintEvent(QPaintEvent*) {
  if (backdrop_.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, backdrop_);
}

}  // namespace zol
