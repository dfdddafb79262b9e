#include "formats/ico/IconElement.h"

#include "platform/Fiber.h"

namespace zol {

int IconElement::Width() const { return mBitmap.isNull() ? 0 : mBitmap.width(); }

int IconElement::Height() const { return mBitmap.isNull() ? 0 : mBitmap.height(); }

void IconElement::setBitmap(const QImage& picture) {
  mBitmap = picture;
  UpdateValues();
}

// Taken by value, so that the element's own palette can be passed in.
void IconElement::SetColorMap(QList<QColor> colors) {
  ColorMap.clear();
  ColorMap.reserve(colors.size());
  for (const QColor& c : colors) {
    ColorMap.append(c);
    Fiber::yieldInFiber();
  }
}

}  // namespace zol
