#pragma once

#include <QColor>
#include <QImage>
#include <QList>

namespace zol {

// One decoded image of an ICO file. The picture carries its mask as transparency, as every
// picture of the program does: alpha 255 where the mask is black (opaque), 0 where it is
// white.
class IconElement {
 public:
  // 0 while no picture is set.
  int Width() const;
  int Height() const;

  // The stored picture itself; a null image while none is set.
  const QImage& Bitmap() const { return mBitmap; }
  void setBitmap(const QImage& picture);

  // Called after every write of the picture; the sizes are read from the picture itself.
  void UpdateValues() {}

  // Makes ColorMap a copy of colors, yielding after each colour inside a fiber.
  void SetColorMap(QList<QColor> colors);

  // Bits per pixel of the entry the picture came from.
  int Depth = 0;
  // 8 when the entry's alpha bytes gave the mask, 1 when its AND mask did.
  int AlphaDepth = 0;
  // The entry's palette.
  QList<QColor> ColorMap;

 private:
  QImage mBitmap;
};

}  // namespace zol
