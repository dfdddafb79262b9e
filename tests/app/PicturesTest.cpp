#include "app/Additions.h"
#include "app/App.h"
#include "app/PictureBytes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace zol;

namespace {

// The question mark's 30 black pixels as (x, y).
std::set<std::pair<int, int>> questionMark() {
  std::set<std::pair<int, int>> dots;
  auto row = [&](int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) dots.insert({x, y});
  };
  for (int y : {3, 4}) row(y, 4, 9);
  for (int y : {5, 6}) row(y, 10, 11);
  for (int y : {7, 8}) row(y, 6, 10);
  for (int y : {11, 12}) row(y, 6, 7);
  return dots;
}

bool isPlaceholder(const QImage& image) {
  if (image.size() != QSize(16, 16)) return false;
  const auto dots = questionMark();
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const QRgb want = dots.count({x, y}) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
      if (image.pixel(x, y) != want) return false;
    }
  }
  return true;
}

// Four pixels across the range of transparency, each a different colour.
QImage partlyTransparent() {
  QImage image(4, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(200, 10, 20, 255));
  image.setPixel(1, 0, qRgba(30, 180, 40, 128));
  image.setPixel(2, 0, qRgba(50, 60, 170, 64));
  image.setPixel(3, 0, qRgba(90, 90, 90, 0));
  return image;
}

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    images_ = dir_.path() + "/Resources/Images";
    ASSERT_TRUE(QDir().mkpath(images_));
    App::get().Resources = dir_.path() + "/Resources";
  }
  void TearDown() override { App::reset(); }

  void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QTemporaryDir dir_;
  QString images_;
};

}  // namespace

TEST_F(Pictures, PlaceholderIsTheQuestionMark) {
  const QImage q = Additions::Question();
  EXPECT_TRUE(isPlaceholder(q));
  EXPECT_EQ(questionMark().size(), 30u);
  EXPECT_EQ(Additions::Mask(q).pixelColor(0, 0), QColor(0, 0, 0)) << "the placeholder is opaque";
  EXPECT_TRUE(isPlaceholder(Additions::Placeholder()));
}

TEST_F(Pictures, MissingOrBrokenFilesGiveThePlaceholder) {
  writeBytes(images_ + "/broken.png", "\x89PNG\r\n\x1a\n this is not the rest of a PNG");
  writeBytes(images_ + "/empty.png", "");
  writeBytes(images_ + "/text.png", "hello");
  ASSERT_TRUE(QDir().mkpath(images_ + "/folder.png"));
  for (const char* name : {"absent.png", "broken.png", "empty.png", "text.png", "folder.png", ""}) {
    EXPECT_TRUE(isPlaceholder(Additions::DrawPNG(name))) << name;
    EXPECT_TRUE(isPlaceholder(Additions::OpenPNG(images_ + "/" + name))) << name;
  }
  EXPECT_TRUE(isPlaceholder(Additions::OpenPNG(dir_.path() + "/no folder/x.png")));
}

TEST_F(Pictures, PngReadKeepsColoursAndPartialTransparencyAsMask) {
  ASSERT_TRUE(partlyTransparent().save(images_ + "/Booster.png"));
  // Names in the Images folder are found whatever their letter case.
  for (const char* name : {"Booster.png", "booster.png"}) {
    const QImage read = Additions::DrawPNG(name);
    ASSERT_EQ(read.size(), QSize(4, 1)) << name;
    const QImage mask = Additions::Mask(read);
    EXPECT_EQ(mask.format(), QImage::Format_Grayscale8);
    const int greys[] = {0, 127, 191, 255};  // black opaque, white transparent
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(qGray(mask.pixel(x, 0)), greys[x]) << name << " x " << x;
      if (x == 3) continue;  // a fully transparent pixel keeps no colour of its own
      const QRgb want = partlyTransparent().pixel(x, 0);
      EXPECT_EQ(read.pixel(x, 0) & 0xFFFFFF, want & 0xFFFFFF) << name << " x " << x;
    }
  }
}

TEST_F(Pictures, SavedPngReadsBackWithItsMask) {
  const QImage picture = partlyTransparent();
  const QString file = dir_.path() + "/Bookmark Icon.png";
  ASSERT_TRUE(Additions::SavePNG(picture, file));
  const QImage back = Additions::OpenPNG(file);
  EXPECT_EQ(Additions::Mask(back), Additions::Mask(picture));
  for (int x = 0; x < 3; ++x) EXPECT_EQ(qRed(back.pixel(x, 0)), qRed(picture.pixel(x, 0))) << x;
  EXPECT_FALSE(Additions::SavePNG(picture, dir_.path() + "/no folder/x.png"));
  EXPECT_FALSE(Additions::SavePNG(QImage(), dir_.path() + "/null.png"));
}

TEST_F(Pictures, MaskDrawnIntoAPicture) {
  QImage picture(3, 2, QImage::Format_RGB32);
  picture.fill(QColor(10, 20, 30));
  QImage mask(2, 1, QImage::Format_Grayscale8);  // smaller: the rest keeps its own mask
  mask.setPixel(0, 0, qRgb(255, 255, 255));
  mask.setPixel(1, 0, qRgb(100, 100, 100));
  const QImage masked = Additions::WithMask(picture, mask);
  EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(masked.pixel(1, 0)), 155);
  EXPECT_EQ(qAlpha(masked.pixel(2, 0)), 255);
  EXPECT_EQ(qAlpha(masked.pixel(0, 1)), 255);
  EXPECT_EQ(masked.pixel(1, 0) & 0xFFFFFF, qRgb(10, 20, 30) & 0xFFFFFF);
}

TEST_F(Pictures, DrawMeSplitsAStripIntoPictureAndMask) {
  QImage square(16, 16, QImage::Format_ARGB32);
  square.fill(Qt::red);
  EXPECT_EQ(Additions::DrawMe(square).cacheKey(), square.cacheKey()) << "a square is the picture itself";

  for (const int width : {32, 33}) {
    QImage strip(width, 16, QImage::Format_RGB32);
    strip.fill(QColor(0, 0, 0));
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) strip.setPixel(x, y, qRgb(x * 10, y * 10, 77));
      strip.setPixel(16, y, qRgb(255, 255, 255));  // first mask column transparent
      strip.setPixel(17, y, qRgb(128, 128, 128));  // second half transparent
    }
    const QImage picture = Additions::DrawMe(strip);
    ASSERT_EQ(picture.size(), QSize(16, 16)) << width;
    const QImage mask = Additions::Mask(picture);
    EXPECT_EQ(qGray(mask.pixel(0, 5)), 255) << width;
    EXPECT_NEAR(qGray(mask.pixel(1, 5)), 128, 1) << width;
    EXPECT_EQ(qGray(mask.pixel(2, 5)), 0) << width << ": black is opaque";
    EXPECT_EQ(picture.pixel(3, 4) & 0xFFFFFF, qRgb(30, 40, 77) & 0xFFFFFF) << width;
    EXPECT_EQ(qAlpha(picture.pixel(3, 4)), 255) << width;
  }
}

TEST_F(Pictures, OverlayMixesVisiblePixelsAndKeepsTheMask) {
  const QImage picture = partlyTransparent();
  const QImage untouched = picture.copy();
  const struct {
    QColor tint;
    int percent;
  } cases[] = {{QColor(255, 255, 255), 100}, {QColor(0, 0, 0), 30}, {QColor(12, 200, 7), 0}, {QColor(0, 0, 255), 50}};
  for (const auto& c : cases) {
    const QImage tinted = Additions::Overlay(picture, c.tint, c.percent);
    ASSERT_EQ(tinted.size(), picture.size());
    EXPECT_EQ(Additions::Mask(tinted), Additions::Mask(picture)) << c.percent;
    const double t = c.percent / 100.0;
    for (int x = 0; x < 3; ++x) {
      const QRgb before = picture.pixel(x, 0);
      const QRgb after = tinted.pixel(x, 0);
      EXPECT_NEAR(qRed(after), (1 - t) * qRed(before) + t * c.tint.red(), 0.5) << c.percent << " x " << x;
      EXPECT_NEAR(qGreen(after), (1 - t) * qGreen(before) + t * c.tint.green(), 0.5) << c.percent << " x " << x;
      EXPECT_NEAR(qBlue(after), (1 - t) * qBlue(before) + t * c.tint.blue(), 0.5) << c.percent << " x " << x;
    }
  }
  EXPECT_EQ(picture, untouched) << "the argument is not changed";
  // Black at 30: every visible pixel at 70 % of its brightness.
  const QImage darker = Additions::Overlay(picture, Additions::Black, 30);
  EXPECT_EQ(qRed(darker.pixel(0, 0)), 140);
}

TEST(Colours, GrayAndTheTwoConstants) {
  EXPECT_EQ(Additions::Gray(155), QColor(155, 155, 155));
  EXPECT_EQ(Additions::Gray(0), Additions::Black);
  EXPECT_EQ(Additions::Gray(255), Additions::White);
}

TEST(PictureBytes, StoredPicturesReadBackUnchanged) {
  // Favicons and their masks, with and without transparency, and one too large for the small
  // encoder.
  QImage translucent(16, 16, QImage::Format_ARGB32);
  QImage opaque(16, 16, QImage::Format_RGB32);
  QImage large(300, 20, QImage::Format_ARGB32);
  for (QImage* image : {&translucent, &opaque, &large}) {
    for (int y = 0; y < image->height(); ++y) {
      for (int x = 0; x < image->width(); ++x)
        image->setPixel(x, y, qRgba(x * 13 % 256, y * 17 % 256, (x ^ y) % 256, (x * y) % 256));
    }
  }
  const QImage premultiplied = translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (const QImage& picture : {translucent, opaque, large, premultiplied}) {
    const QByteArray bytes = PictureBytes::ToBytes(picture);
    ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    const QImage back = PictureBytes::FromBytes(bytes);
    ASSERT_EQ(back.size(), picture.size());
    EXPECT_EQ(back.hasAlphaChannel(), picture.hasAlphaChannel());
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), picture.convertToFormat(QImage::Format_ARGB32));
  }
  EXPECT_TRUE(PictureBytes::FromBytes(PictureBytes::ToBytes(QImage())).isNull());
}
