#include "platform/ControlSize.h"

#include <QFont>
#include <QWidget>

namespace zol::platform {

void setSmallControlSize(QWidget* control) {
  if (!control || control->property("zolSmallSize").toBool()) return;
  control->setProperty("zolSmallSize", true);
  control->setAttribute(Qt::WA_MacSmallSize);
  // The small size's text is 11 points where the regular one is 13.
  QFont font = control->font();
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * 11.0 / 13.0);
  } else if (font.pixelSize() > 0) {
    font.setPixelSize(qMax(1, font.pixelSize() * 11 / 13));
  }
  control->setFont(font);
}

}  // namespace zol::platform
