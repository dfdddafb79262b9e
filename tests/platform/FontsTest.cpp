/*
 * Checks how asked font names and sizes turn into Qt fonts: what the returned QFont asks for,
 * which face the font system then matches, and whether texts measured in those fonts stay inside
 * fixed boxes. The expected families and widths hold only where the Liberation and DejaVu fonts
 * are installed. QFont needs a QGuiApplication, so one must exist before these tests run.
 */
#include "platform/Fonts.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace zol;

TEST(Fonts, TheOriginalNamesMapOntoTheFacesInstalledHere) {
  struct Case {
    const char* name;
    int size;
    bool bold;
    const char* family;
    int pixels;
  };
  // Case does not matter ("System" and "system" agree), an empty name stands for the system font,
  // and size 0 becomes 13 pixels.
  const Case cases[] = {
      {"System", 11, false, "Liberation Sans", 11},
      {"system", 11, false, "Liberation Sans", 11},
      {"", 0, false, "Liberation Sans", 13},  // the system font at the default size
      {"Lucida Grande", 11, false, "Liberation Sans", 11},
      {"Lucida Grande", 11, true, "Liberation Sans", 11},
      {"Verdana", 9, true, "DejaVu Sans", 9},
      {"Geneva", 10, false, "DejaVu Sans", 10},
      {"Helvetica", 12, false, "DejaVu Sans", 12},
      {"Monaco", 10, false, "DejaVu Sans Mono", 10},
      {"Courier", 12, false, "DejaVu Sans Mono", 12},
      {"Times", 12, false, "DejaVu Serif", 12},
  };
  for (const Case& c : cases) {
    const QFont f = platform::font(c.name, c.size, c.bold);
    EXPECT_EQ(f.family(), c.family) << c.name;
    EXPECT_EQ(f.pixelSize(), c.pixels) << c.name;
    EXPECT_EQ(f.bold(), c.bold) << c.name;
    // The face is really there (fonts-liberation2, fonts-dejavu-core), not a fallback of the
    // font system.
    const QFontInfo info(f);
    // QFont reports what was asked for, QFontInfo what was matched; comparing both catches a face
    // that is silently replaced.
    EXPECT_EQ(info.family(), c.family) << c.name;
    EXPECT_EQ(info.pixelSize(), c.pixels) << c.name;
  }
  EXPECT_TRUE(QFontInfo(platform::font("Monaco", 10)).fixedPitch());
}

TEST(Fonts, AnyOtherNameIsAFaceOfThisMachineAndStays) {
  EXPECT_EQ(platform::fontFamily("DejaVu Serif"), "DejaVu Serif");
  // Blanks around the name and its case are dropped before the lookup, so "  Verdana " still maps
  // to DejaVu Sans.
  EXPECT_EQ(platform::fontFamily("  Verdana "), "DejaVu Sans");
  EXPECT_EQ(platform::fontFamily("LUCIDA GRANDE"), "Liberation Sans");
  EXPECT_EQ(platform::font("DejaVu Sans Mono", 14).pixelSize(), 14);
}

// Sizes are pixels: the designed texts fit the boxes the layouts give them.
TEST(Fonts, DesignedTextsFitTheirDesignedBoxes) {
  struct Box {
    const char* text;
    int size;
    bool bold;
    int width;
    int height;
  };
  const Box boxes[] = {
      {"Auto retrieval", 11, false, 76, 16},
      {"Loading", 11, false, 186, 16},
      {"Sub-categories not implemented in this version", 11, false, 287, 16},
      {"Dropping a URL on Application Icon:", 11, false, 198, 20},
      {"Hold option to reverse ", 11, false, 148, 20},
      {"Full Address:", 11, false, 103, 20},
      {"Created:", 11, true, 58, 20},
      {"Restore Defaults", 11, false, 111, 20},
      // The texts that ran past their boxes in the wider DejaVu Sans.
      {"Bookmark icons may be overridden by", 11, false, 204, 20},
      {"Retrieve favicon from website now", 11, false, 186, 20},
      {"Language to Request for websites:", 11, false, 188, 20},
      {"WHOIS Information from InterNIC:", 11, false, 180, 20},
      {"Server Location", 11, false, 80, 20},  // a check box 100 wide: 80 after its mark
      {"Last Visit:", 11, true, 58, 20},
  };
  for (const Box& b : boxes) {
    // Measured in the row's own weight, since bold text usually runs wider: "Created:" in bold has
    // 58 pixels to fit.
    const QFontMetrics metrics(platform::font("System", b.size, b.bold));
    EXPECT_LE(metrics.horizontalAdvance(QString::fromUtf8(b.text)), b.width) << b.text;
    EXPECT_LE(metrics.height(), b.height) << b.text;
  }
}
