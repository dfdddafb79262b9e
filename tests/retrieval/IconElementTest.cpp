/*
 * Checks that an IconElement takes its width and height from the picture last set, zero without
 * one, and that SetColorMap replaces the whole palette with a copy of its own.
 */
#include "formats/ico/IconElement.h"

#include <gtest/gtest.h>

using namespace zol;

TEST(IconElement, SizesFollowThePicture) {
  IconElement e;
  EXPECT_EQ(e.Width(), 0);
  EXPECT_EQ(e.Height(), 0);
  EXPECT_TRUE(e.Bitmap().isNull());

  e.setBitmap(QImage(32, 16, QImage::Format_ARGB32));
  EXPECT_EQ(e.Width(), 32);
  EXPECT_EQ(e.Height(), 16);
  e.setBitmap(QImage(8, 24, QImage::Format_ARGB32));
  EXPECT_EQ(e.Width(), 8);
  EXPECT_EQ(e.Height(), 24);
}

TEST(IconElement, SetColorMapReplacesThePalette) {
  IconElement e;
  e.SetColorMap({});
  EXPECT_TRUE(e.ColorMap.isEmpty());

  QList<QColor> colors{Qt::red, Qt::green, Qt::blue};
  e.SetColorMap(colors);
  colors[0] = Qt::black;  // a later change of the argument stays out of the element
  EXPECT_EQ(e.ColorMap, (QList<QColor>{Qt::red, Qt::green, Qt::blue}));

  e.SetColorMap({Qt::white});
  EXPECT_EQ(e.ColorMap, QList<QColor>{Qt::white});

  // The argument is the member itself, so clearing the member before reading the argument would
  // leave nothing to copy.
  e.SetColorMap(e.ColorMap);  // its own palette
  EXPECT_EQ(e.ColorMap, QList<QColor>{Qt::white});
}
