#include "ui/chrome/Pictures.h"

#include <gtest/gtest.h>

using namespace zol;

TEST(EmbeddedPictures, EachIsLoadedOnceAndTheSamePictureAfterwards) {
  EXPECT_FALSE(Pictures::isLoaded("readonly"));
  const QImage& first = Pictures::readonly();
  ASSERT_FALSE(first.isNull());
  EXPECT_TRUE(Pictures::isLoaded("readonly"));
  const QImage& again = Pictures::picture("READONLY");  // the name's letter case does not count
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(first.cacheKey(), again.cacheKey());
  // Pictures loaded later do not move the ones handed out before.
  for (const char* name : {"globe", "paypal", "spur", "Divider", "settings_bkg"}) Pictures::picture(name);
  EXPECT_EQ(&Pictures::readonly(), &first);
}

TEST(EmbeddedPictures, AMaskedPictureTakesItsCompanionAsMaskAndCachesIt) {
  EXPECT_FALSE(Pictures::isLoaded("TB_cleanup_m"));
  const QImage& icon = Pictures::TB_cleanup();
  ASSERT_FALSE(icon.isNull());
  EXPECT_TRUE(Pictures::isLoaded("TB_cleanup_m"));
  const QImage& mask = Pictures::TB_cleanup_m();
  ASSERT_EQ(icon.size(), mask.size());
  EXPECT_TRUE(icon.hasAlphaChannel());
  // Black in the mask is opaque, white clear, greys between.
  int opaque = 0, clear = 0;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      const int grey = qGray(mask.pixel(x, y));
      EXPECT_NEAR(qAlpha(icon.pixel(x, y)), 255 - grey, 1) << x << "," << y;
      opaque += grey == 0;
      clear += grey == 255;
    }
  }
  EXPECT_GT(opaque, 0);
  EXPECT_GT(clear, 0);
}

TEST(EmbeddedPictures, KindsAreCompletedAsTheyAsk) {
  // The one toolbar icon without a companion is loaded as it is.
  EXPECT_FALSE(Pictures::TBsearch().isNull());
  EXPECT_FALSE(Pictures::isLoaded("TBsearch_m"));
  // A strip comes whole: picture and mask side by side.
  EXPECT_EQ(Pictures::List_Info().size(), QSize(32, 16));
  // The grip's white is clear.
  const QImage& grip = Pictures::mail_like_grab();
  ASSERT_TRUE(grip.hasAlphaChannel());
  int clear = 0;
  for (int y = 0; y < grip.height(); ++y) {
    for (int x = 0; x < grip.width(); ++x) {
      const QRgb p = grip.pixel(x, y);
      if (qAlpha(p) == 0) ++clear;
      if ((p & 0xffffff) != 0xffffff) {
        EXPECT_EQ(qAlpha(p), 255) << x << "," << y;
      }
    }
  }
  EXPECT_GT(clear, 0);
  // A name that is no picture gives nothing, and nothing is kept for it.
  EXPECT_TRUE(Pictures::picture("no_such_picture").isNull());
  EXPECT_FALSE(Pictures::isLoaded("no_such_picture"));
}
