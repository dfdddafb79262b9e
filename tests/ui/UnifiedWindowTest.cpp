#include "app/App.h"
#include "tests/support/TempHome.h"
#include "ui/chrome/UnifiedWindow.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zol;
using Slice = UnifiedWindow::Slice;

TEST(FrameBand, SlicePlanPutsCapsAndTilesInPlace) {
  struct Case {
    int width;
    std::vector<Slice> plan;
  } cases[] = {
      // Tiles at every multiple of 8 up to the width; the last may reach past the band, and
      // the right cap clears and covers the last 8 columns.
      {100, {{0, 0, false}, {8, 0, false}, {16, 8, false}, {24, 16, false}, {32, 24, false}, {40, 32, false},
             {48, 40, false}, {56, 48, false}, {64, 56, false}, {72, 64, false}, {80, 72, false}, {88, 80, false},
             {96, 88, false}, {92, 76, true}}},
      {24, {{0, 0, false}, {8, 0, false}, {16, 8, false}, {24, 16, false}, {16, 0, true}}},
      {5, {{0, 0, false}, {-3, -19, true}}},  // no tile; the right cap overlaps the left one
  };
  for (const Case& c : cases) EXPECT_EQ(UnifiedWindow::SlicePlan(c.width), c.plan) << c.width;
  // A width that is a multiple of 8: the last tile starts right of the band.
  const auto plan = UnifiedWindow::SlicePlan(96);
  EXPECT_EQ(plan.size(), 1u + 12u + 1u);
  EXPECT_EQ(plan[12].clipX, 96);
  EXPECT_EQ(plan.back(), (Slice{88, 72, true}));
}

TEST(FrameBand, OnlyTheOpaqueRegionIsAnsweredAndLeftEmpty) {
  struct Case {
    int code;
    int answer;
  } cases[] = {{35, 0}, {32, -9874}, {33, -9874}, {34, -9874}, {0, -9874}};
  for (const Case& c : cases) EXPECT_EQ(UnifiedWindow::RegionAnswer(c.code), c.answer) << c.code;
}

namespace {

// A frame picture whose every column has a colour of its own.
QImage columns(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int x = 0; x < width; ++x) {
    const int column = x * 24 / width;
    for (int y = 0; y < height; ++y) picture.setPixel(x, y, qRgb(column * 10, 100, 250 - column * 10));
  }
  return picture;
}

class Band : public ::testing::Test {
 protected:
  void SetUp() override {
    App::reset();
    App::get().Resources = home.path() + "/Resources";
    QDir().mkpath(App::get().Resources + "/Images");
  }
  void TearDown() override { App::reset(); }

  // The window's band as drawn, at a width.
  QImage band(int width) {
    UnifiedWindow window;
    window.resize(width, 200);
    return window.grab().toImage().copy(0, 0, width, UnifiedWindow::kBandHeight);
  }

  test::TempHome home;
};

}  // namespace

TEST_F(Band, TheFramePictureIsSlicedIntoCapsAndTiles) {
  // A picture of another size is read at 24 by 78 first: its thirds are the columns.
  for (QSize size : {QSize(24, 78), QSize(48, 156)}) {
    ASSERT_TRUE(columns(size.width(), size.height()).save(App::get().Resources + "/Images/Windowframe.tif", "TIFF"));
    for (int width : {100, 96, 203}) {
      const QImage drawn = band(width);
      const auto expected = [width](int x) {
        if (x < 8) return x;                  // the left cap
        if (x >= width - 8) return 16 + x - (width - 8);  // the right cap
        return 8 + x % 8;                     // a tile
      };
      for (int x = 0; x < width; ++x) {
        const QRgb p = drawn.pixel(x, 40);
        EXPECT_NEAR(qRed(p), expected(x) * 10, 4) << size.width() << " wide picture, band " << width << ", x " << x;
      }
    }
  }
}

TEST_F(Band, AMissingOrBrokenFramePictureLeavesThePlainBand) {
  {
    UnifiedWindow window;
    EXPECT_TRUE(window.unifiedImage().isNull());
  }
  QFile broken(App::get().Resources + "/Images/windowframe.TIF");  // found in any letter case
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();
  UnifiedWindow window;
  EXPECT_TRUE(window.unifiedImage().isNull());
  window.resize(120, 150);
  const QImage drawn = window.grab().toImage();
  EXPECT_EQ(drawn.pixelColor(60, 30), window.palette().window().color());
}
