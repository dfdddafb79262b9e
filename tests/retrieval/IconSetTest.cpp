/*
 * Checks that IconSet decodes ICO data into pictures, refuses broken entries one by one and picks
 * a 16 by 16 favicon. Entries made by Patterned go through WriteIco into an IconSet, and
 * ExpectPicture compares the decoded picture with colours worked out again from the entry. Rows
 * with special fill bytes or 5-5-5 words are laid out by hand through OneEntry instead. Fixed
 * seeds make each run the same.
 */
#include "formats/ico/IconSet.h"
#include "tests/retrieval/IcoWriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace zol;
using namespace zol::test;

namespace {

// Deterministic pixel and mask patterns.
struct Pattern {
  quint32 state;
  // The state wraps modulo 2^32. The shift drops the low bits, which repeat after few steps in
  // such a generator, and leaves 24 bits, so the top byte of a result is 0.
  quint32 next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

std::vector<QRgb> Palette(int bits, Pattern& rnd) {
  std::vector<QRgb> palette;
  if (bits <= 8)
    for (int i = 0; i < (1 << bits); ++i) palette.push_back(qRgb(rnd.next() & 255, rnd.next() & 255, rnd.next() & 255));
  return palette;
}

IcoEntry Patterned(int width, int height, int bits, quint32 seed, bool someAlpha = false) {
  Pattern rnd{seed};
  IcoEntry e;
  e.width = width;
  e.height = height;
  e.bits = bits;
  e.palette = Palette(bits, rnd);
  for (int i = 0; i < width * height; ++i) {
    quint32 v = rnd.next();
    // Cut to what the depth can hold, so an index stays inside the palette: 0 to 15 at 4 bits. At
    // 32 bits without someAlpha every alpha byte is 255.
    if (bits <= 8) v &= (1u << bits) - 1;
    else if (bits == 16) v &= 0x7fff;
    else if (bits == 32) v = (v & 0xffffff) | (someAlpha ? (rnd.next() & 0xff) << 24 : 0xff000000u);
    else v |= 0xff000000u;
    e.pixels.push_back(v);
    e.andMask.push_back(rnd.next() % 3 == 0);
  }
  return e;
}

// Spreads 0..31 over 0..255, rounding down: 31 gives 255 and 16 gives 131. A reader may round
// otherwise, hence the slack of one in ExpectPicture.
int Widen5(int field) { return field * 255 / 31; }

// What the reader should make of an entry the writer wrote.
QRgb Expected(const IcoEntry& e, int x, int y) {
  const quint32 v = e.pixels[std::size_t(y) * e.width + x];
  QRgb c;
  if (e.bits <= 8) c = v < e.palette.size() ? e.palette[v] : 0;
  else if (e.bits == 16) c = qRgb(Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31));
  else c = v;
  bool alphaMask = false;
  // One alpha byte other than 255 anywhere makes every pixel take its alpha from the colour data;
  // otherwise the AND mask sets it to 0 or 255.
  if (e.bits == 32)
    for (quint32 p : e.pixels) alphaMask = alphaMask || qAlpha(p) != 255;
  const int alpha = alphaMask ? qAlpha(v) : (e.andMask[std::size_t(y) * e.width + x] ? 0 : 255);
  return qRgba(qRed(c), qGreen(c), qBlue(c), alpha);
}

// Pixels as the reader stores them; colour channels within one step for 5-bit fields.
void ExpectPicture(const IcoEntry& e, const QImage& picture) {
  // A failed ASSERT leaves this function only, before pixel() is asked for places outside the
  // picture; the calling test goes on.
  ASSERT_EQ(picture.size(), QSize(e.width, e.height));
  const int slack = e.bits == 16 ? 1 : 0;
  int wrong = 0;
  for (int y = 0; y < e.height; ++y) {
    for (int x = 0; x < e.width; ++x) {
      const QRgb want = Expected(e, x, y);
      const QRgb got = picture.pixel(x, y);
      const bool same = qAbs(qRed(got) - qRed(want)) <= slack && qAbs(qGreen(got) - qGreen(want)) <= slack &&
                        qAbs(qBlue(got) - qBlue(want)) <= slack && qAlpha(got) == qAlpha(want);
      if (!same && ++wrong <= 3)
        ADD_FAILURE() << e.bits << " bits, pixel " << x << "," << y << ": " << std::hex << got << " instead of "
                      << want;
    }
  }
}

QByteArray Bytes(std::initializer_list<int> bytes) {
  QByteArray out;
  for (int b : bytes) out.append(char(b));
  return out;
}

// A 40-byte header followed by body, as the one entry of an ICO file.
QByteArray OneEntry(int width, int storedHeight, int bits, const QByteArray& body) {
  // The directory entry keeps the defaults 16, 16 and 32, so a test with a larger width needs the
  // reader to take it from this header.
  QByteArray header(40, '\0');
  const auto put = [&](int at, quint32 v, int size) {
    for (int k = 0; k < size; ++k) header[at + k] = char((v >> (8 * k)) & 0xff);
  };
  put(0, 40, 4);
  put(4, quint32(width), 4);
  put(8, quint32(storedHeight), 4);
  put(12, 1, 2);
  put(14, quint32(bits), 2);
  IcoEntry e;
  e.raw = header + body;
  return WriteIco({e});
}

// Stored order is blue, green, red, 0: entry 1 is 10, 20, 30, 0, which PaletteColour(1) gives as
// red 30, green 20, blue 10.
QByteArray PaletteBytes(int entries) {
  QByteArray out;
  for (int i = 0; i < entries; ++i) out += Bytes({i * 10, i * 20 % 256, i * 30 % 256, 0});
  return out;
}

QRgb PaletteColour(int i) { return qRgb(i * 30 % 256, i * 20 % 256, i * 10); }

}  // namespace

// The third case stops one byte short of the six-byte header. The cursor case keeps a valid entry
// and image, so its refusal must come from the header's type.
TEST(IconSet, DataThatIsNoIconGivesNoImage) {
  const QByteArray cases[] = {
      QByteArray(),
      Bytes({0, 0, 1, 0, 0, 0}),
      Bytes({0, 0, 1, 0, 1}),
      Bytes({0, 0, 2, 0, 1, 0}) + WriteIco({Patterned(16, 16, 8, 1)}).mid(6),  // a cursor
      "icns" + WriteIco({Patterned(16, 16, 8, 1)}),
      "ICNS" + WriteIco({Patterned(16, 16, 8, 1)}),
      "BM" + QByteArray(60, '\0'),
      "GIF89a" + QByteArray(20, '\0'),
      PngBytes(16, 16),
  };
  for (const QByteArray& data : cases) {
    IconSet set(data);
    EXPECT_EQ(set.Count(), 0) << data.left(8).toHex().constData();
    const QImage blank = set.Favicon();
    EXPECT_EQ(blank.size(), QSize(16, 16));
  }
}

// The widths reach rows with and without fill: at 1 bit, 20 pixels take 3 bytes and 1 of fill,
// while 31 take 4 and none.
TEST(IconSet, EveryDepthDecodesWithItsMask) {
  struct Case {
    int width, height, bits;
    bool someAlpha;
  } cases[] = {
      {16, 16, 1, false}, {20, 3, 1, false},  {31, 2, 1, false},  {16, 16, 4, false}, {3, 5, 4, false},
      {1, 1, 4, false},   {16, 16, 8, false}, {5, 7, 8, false},   {16, 16, 16, false}, {3, 4, 16, false},
      {16, 16, 24, false}, {5, 2, 24, false}, {32, 32, 32, false}, {16, 16, 32, true}, {7, 3, 32, true},
  };
  quint32 seed = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.bits << " bits");
    const IcoEntry entry = Patterned(c.width, c.height, c.bits, ++seed, c.someAlpha);
    IconSet set(WriteIco({entry}));
    ASSERT_EQ(set.Count(), 1);
    const IconElement& e = set.Icons[0];
    EXPECT_EQ(e.Depth, c.bits);
    EXPECT_EQ(e.AlphaDepth, c.someAlpha ? 8 : 1);
    EXPECT_EQ(e.ColorMap.size(), c.bits <= 8 ? 1 << c.bits : 0);
    if (c.bits <= 8) {
      EXPECT_EQ(e.ColorMap.last().rgb(), entry.palette.back());
    }
    ExpectPicture(entry, e.Bitmap());
  }
}

// Hand-made rows with non-zero fill bytes: a reader that gets the fill wrong reads them as
// pixels or mask bits.
TEST(IconSet, RowsEndWithFillBytes) {
  {
    // 4 bits, 3 pixels: two bytes of pixels and two of fill; the mask row one byte and three.
    const QByteArray file = OneEntry(3, 2, 4, PaletteBytes(16) + Bytes({0x12, 0x30, 0xee, 0xee, 0x40, 0xff, 0xff, 0xff}));
    // Stored height 2 means one picture row. 0x12 0x30 holds indices 1, 2 and 3; mask byte 0x40 is
    // 01000000 and clears pixel 1 alone, whose colour is kept.
    IconSet set(file);
    ASSERT_EQ(set.Count(), 1);
    const QImage p = set.Icons[0].Bitmap();
    EXPECT_EQ(p.pixel(0, 0), PaletteColour(1) | 0xff000000u);
    EXPECT_EQ(p.pixel(1, 0), PaletteColour(2) & 0x00ffffffu);
    EXPECT_EQ(p.pixel(2, 0), PaletteColour(3) | 0xff000000u);
  }
  {
    // 1 bit, 20 pixels, two rows stored bottom first: three bytes of bits and one of fill.
    const QByteArray colour = Bytes({0x80, 0x00, 0x10, 0xff, 0x00, 0x00, 0x00, 0xff});
    // Bit 0x10 of the third byte is pixel 2 * 8 + 3 = 19, the last of the row. The bottom row
    // comes first, so pixel 19 is masked there and pixel 0 in the top row.
    const QByteArray mask = Bytes({0x00, 0x00, 0x10, 0xff, 0x80, 0x00, 0x00, 0xff});
    IconSet set(OneEntry(20, 4, 1, PaletteBytes(2) + colour + mask));
    ASSERT_EQ(set.Count(), 1);
    const QImage p = set.Icons[0].Bitmap();
    const QRgb zero = PaletteColour(0), one = PaletteColour(1);
    EXPECT_EQ(p.pixel(0, 1), one | 0xff000000u);    // bottom row, first bit
    EXPECT_EQ(p.pixel(19, 1), one & 0x00ffffffu);   // bottom row, bit 20, masked
    EXPECT_EQ(p.pixel(1, 1), zero | 0xff000000u);
    EXPECT_EQ(p.pixel(0, 0), zero & 0x00ffffffu);   // top row, first mask bit
    EXPECT_EQ(p.pixel(19, 0), zero | 0xff000000u);  // the fill byte 0xff is no pixel
  }
}

TEST(IconSet, SixteenBitPixelsAreFiveFiveFive) {
  // 0 and 124 form the word 0x7c00, red 31; 31 and 0 form 0x001f, blue 31. The last four bytes are
  // an all-opaque mask row.
  const QByteArray file = OneEntry(2, 2, 16, Bytes({0, 124, 31, 0, 0, 0, 0, 0}));
  IconSet set(file);
  ASSERT_EQ(set.Count(), 1);
  EXPECT_EQ(set.Icons[0].Bitmap().pixel(0, 0), qRgba(255, 0, 0, 255));
  EXPECT_EQ(set.Icons[0].Bitmap().pixel(1, 0), qRgba(0, 0, 255, 255));
  EXPECT_TRUE(set.Icons[0].ColorMap.isEmpty());
}

TEST(IconSet, AlphaOrAndMaskGivesTheMask) {
  IcoEntry opaque = Patterned(16, 16, 32, 3);  // every alpha byte 255: the AND mask decides
  IconSet a(WriteIco({opaque}));
  ASSERT_EQ(a.Count(), 1);
  EXPECT_EQ(a.Icons[0].AlphaDepth, 1);
  EXPECT_EQ(qAlpha(a.Icons[0].Bitmap().pixel(0, 0)), opaque.andMask[0] ? 0 : 255);
  ExpectPicture(opaque, a.Icons[0].Bitmap());

  IcoEntry partial = opaque;  // one pixel half clear: the alpha bytes decide, the AND mask is unread
  partial.pixels[5] = qRgba(1, 2, 3, 128);
  // A mask that clears everything would make pixel 6 transparent if it were read.
  partial.andMask.assign(partial.andMask.size(), true);
  IconSet b(WriteIco({partial}));
  ASSERT_EQ(b.Count(), 1);
  EXPECT_EQ(b.Icons[0].AlphaDepth, 8);
  EXPECT_EQ(b.Icons[0].Bitmap().pixel(5, 0), qRgba(1, 2, 3, 128));
  EXPECT_EQ(qAlpha(b.Icons[0].Bitmap().pixel(6, 0)), 255);

  partial.writeAndMask = false;  // nor is it needed
  EXPECT_EQ(IconSet(WriteIco({partial})).Count(), 1);

  IcoEntry clear = opaque;  // alpha 0 throughout: wholly transparent, whatever the AND mask says
  for (quint32& p : clear.pixels) p &= 0x00ffffffu;
  clear.andMask.assign(clear.andMask.size(), false);
  IconSet c(WriteIco({clear}));
  ASSERT_EQ(c.Count(), 1);
  EXPECT_EQ(c.Icons[0].AlphaDepth, 8);
  const QImage p = c.Icons[0].Bitmap();
  bool anyVisible = false;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) anyVisible = anyVisible || qAlpha(p.pixel(x, y)) != 0;
  EXPECT_FALSE(anyVisible);
}

TEST(IconSet, UnknownBitCountKeepsABlankPictureWithItsMask) {
  // IcoImage writes no colour rows at 2 bits, so the mask lies at byte 40 + 4 * 4 = 56.
  IcoEntry e = Patterned(8, 2, 2, 5);  // a 4-colour palette, no pixels, then the AND mask
  IconSet set(WriteIco({e}));
  ASSERT_EQ(set.Count(), 1);
  EXPECT_EQ(set.Icons[0].Depth, 2);
  EXPECT_EQ(set.Icons[0].ColorMap.size(), 4);
  const QImage p = set.Icons[0].Bitmap();
  for (int x = 0; x < 8; ++x) EXPECT_EQ(qAlpha(p.pixel(x, 0)), e.andMask[x] ? 0 : 255) << x;
  // Rebuilding the pixel with qRgb sets its alpha to 255, so that only the blank white is
  // compared, whether or not the mask clears it.
  EXPECT_EQ(qRgb(qRed(p.pixel(0, 0)), qGreen(p.pixel(0, 0)), qBlue(p.pixel(0, 0))), qRgb(255, 255, 255));

  IcoEntry twelve = Patterned(8, 2, 12, 6);  // above 8 bits: no palette, the mask at byte 40
  IconSet set12(WriteIco({twelve}));
  ASSERT_EQ(set12.Count(), 1);
  EXPECT_TRUE(set12.Icons[0].ColorMap.isEmpty());
  EXPECT_EQ(qAlpha(set12.Icons[0].Bitmap().pixel(3, 1)), twelve.andMask[11] ? 0 : 255);
}

TEST(IconSet, HeaderSizeFieldIsIgnored) {
  // Only the number in the field changes; the palette still starts at byte 40. Going by 108 would
  // start the palette 68 bytes, or 17 entries, too late.
  for (quint32 size : {108u, 124u, 0u}) {
    IcoEntry e = Patterned(16, 16, 8, 9);
    e.headerSize = size;
    IconSet set(WriteIco({e}));
    ASSERT_EQ(set.Count(), 1) << size;
    ExpectPicture(e, set.Icons[0].Bitmap());
  }
}

// Depth counts only among images of exactly 16 by 16, and the first wins a tie: in the fifth case
// image 3 beats its equal, image 4, and both larger 32-bit ones.
TEST(IconSet, FaviconPrefersTheDeepest16By16) {
  struct Shape {
    int width, height, bits;
  };
  struct Case {
    std::vector<Shape> shapes;
    int chosen;  // -1: the first image scaled
  } cases[] = {
      {{{32, 32, 8}, {16, 16, 4}}, 1},
      {{{16, 16, 8}, {16, 16, 32}}, 1},
      {{{16, 16, 32}, {16, 16, 8}}, 0},
      {{{16, 16, 8}, {16, 16, 8}}, 0},
      {{{48, 48, 32}, {16, 16, 4}, {32, 32, 32}, {16, 16, 24}, {16, 16, 24}}, 3},
      {{{16, 8, 32}, {16, 16, 8}}, 1},  // 16 wide is not enough
      {{{32, 32, 32}}, -1},
      {{{48, 48, 8}, {32, 32, 32}}, -1},
  };
  for (const Case& c : cases) {
    std::vector<IcoEntry> entries;
    quint32 seed = 20;
    for (const Shape& s : c.shapes) entries.push_back(Patterned(s.width, s.height, s.bits, ++seed));
    IconSet set(WriteIco(entries));
    ASSERT_EQ(set.Count(), int(c.shapes.size()));
    const QImage favicon = set.Favicon();
    EXPECT_EQ(favicon.size(), QSize(16, 16));
    if (c.chosen >= 0) {
      // Copies of a QImage share their data and its key, so equal keys prove that the favicon is
      // the chosen image itself and not a converted or look-alike one.
      EXPECT_EQ(favicon.cacheKey(), set.Icons[c.chosen].Bitmap().cacheKey()) << "chosen " << c.chosen;
    } else {
      for (const IconElement& e : set.Icons) EXPECT_NE(favicon.cacheKey(), e.Bitmap().cacheKey());
    }
  }
}

TEST(IconSet, FaviconScalesPictureAndMaskAndLeavesTheImage) {
  IcoEntry e;
  e.width = e.height = 32;
  e.bits = 24;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Scaled to 16, the colour border falls at column 8 and the mask border at row 8; the points
      // tested at 2 and 13 lie well away from both.
      e.pixels.push_back(x < 16 ? qRgb(200, 0, 0) : qRgb(0, 0, 200));
      e.andMask.push_back(y >= 16);  // the bottom half transparent
    }
  }
  IconSet set(WriteIco({e}));
  ASSERT_EQ(set.Count(), 1);
  const QImage before = set.Icons[0].Bitmap().copy();
  const QImage favicon = set.Favicon();
  ASSERT_EQ(favicon.size(), QSize(16, 16));
  EXPECT_EQ(favicon.pixel(2, 2), qRgba(200, 0, 0, 255));
  EXPECT_EQ(favicon.pixel(13, 2), qRgba(0, 0, 200, 255));
  EXPECT_EQ(qAlpha(favicon.pixel(2, 13)), 0);
  // Scaling in a premultiplied format would lose this colour, since alpha 0 turns each channel to
  // 0 there.
  EXPECT_EQ(qRgb(qRed(favicon.pixel(13, 13)), qGreen(favicon.pixel(13, 13)), qBlue(favicon.pixel(13, 13))),
            qRgb(0, 0, 200));  // the colour survives under the clear mask
  EXPECT_EQ(set.Icons[0].Bitmap(), before);
}

TEST(IconSet, LargestSideIs256) {
  IcoEntry big = Patterned(256, 256, 1, 11);  // the directory stores 0 for 256
  const QByteArray file = WriteIco({big});
  // Byte 6 is the first directory entry's width, right after the file header; the true 256 can be
  // read only from the image header.
  ASSERT_EQ(file[6], '\0');
  IconSet set(file);
  ASSERT_EQ(set.Count(), 1);
  EXPECT_EQ(set.Icons[0].Width(), 256);
  EXPECT_EQ(set.Icons[0].Height(), 256);
  ExpectPicture(big, set.Icons[0].Bitmap());

  EXPECT_EQ(IconSet(WriteIco({Patterned(257, 16, 1, 12)})).Count(), 0);
  EXPECT_EQ(IconSet(WriteIco({Patterned(16, 257, 1, 12)})).Count(), 0);
}

// Every entry's bytes are checked before they are read; a broken entry is refused and the
// others are still decoded.
TEST(IconSet, BrokenEntriesAreRefused) {
  // The image takes 40 + 1024 + 256 + 64 = 1384 bytes and the one-entry file 22 more, 1406; the
  // cuts below are measured against these parts.
  const IcoEntry good = Patterned(16, 16, 8, 13);
  const QByteArray goodFile = WriteIco({good});
  struct Case {
    const char* name;
    std::function<QByteArray()> data;
    int count;
  } cases[] = {
      {"no entries", [] { return WriteIco({}); }, 0},
      {"more entries announced than present", [&] { return WriteIco({good}, 3); }, 1},
      {"directory cut inside an entry", [&] { return goodFile.left(6 + 10); }, 0},
      {"offset at the end",
       [&] {
         IcoEntry e = good;
         e.offsetField = quint32(goodFile.size());
         return WriteIco({e});
       },
       0},
      {"offset far past the end",
       [&] {
         IcoEntry e = good;
         // Added in 32 bits, this offset and the size 1384 wrap round to 1368, which lies inside
         // the file; a bounds check made with that sum would pass.
         e.offsetField = 0xfffffff0u;
         return WriteIco({e, good});
       },
       1},
      {"size past the end",
       [&] {
         IcoEntry e = good;
         e.sizeField = quint32(IcoImage(good).size() + 1);
         return WriteIco({e});
       },
       0},
      {"size of four gigabytes",
       [&] {
         IcoEntry e = good;
         // Read as a signed 32-bit number this is -1, which a check for sizes that are too large
         // would let through. The entry after it must still be decoded.
         e.sizeField = 0xffffffffu;
         return WriteIco({e, good});
       },
       1},
      {"size zero",
       [&] {
         IcoEntry e = good;
         e.sizeField = 0;
         return WriteIco({e});
       },
       0},
      {"file cut in the pixels", [&] { return goodFile.left(goodFile.size() - 100); }, 0},
      {"entry cut in the header",
       [&] {
         IcoEntry e = good;
         e.sizeField = 30;
         return WriteIco({e, good});
       },
       1},
      {"entry cut in the palette",
       [&] {
         IcoEntry e = good;
         e.sizeField = 40 + 4 * 255;
         return WriteIco({e});
       },
       0},
      {"entry cut in the AND mask",
       [&] {
         IcoEntry e = good;
         // The file still holds the last mask row; only the entry's own size leaves it out, and
         // the entry may not read beyond it.
         e.sizeField = quint32(IcoImage(good).size() - 4);
         return WriteIco({e});
       },
       0},
      {"32 bits without alpha and without AND mask",
       [&] {
         // With every alpha byte 255 the reader needs the AND mask, so its absence counts here,
         // unlike for an entry with partial alpha.
         IcoEntry e = Patterned(16, 16, 32, 14);
         e.writeAndMask = false;
         return WriteIco({e});
       },
       0},
      {"width zero",
       [&] {
         IcoEntry e = good;
         e.width = 0;
         return WriteIco({e, good});
       },
       1},
      {"height zero",
       [&] {
         IcoEntry e = good;
         e.storedHeight = 1;  // half of it is 0
         return WriteIco({e});
       },
       0},
      {"negative height",
       [&] {
         IcoEntry e = good;
         e.storedHeight = -32;
         return WriteIco({e});
       },
       0},
      {"width of two thousand million",
       [&] {
         IcoEntry e = good;
         // Byte 7 is the highest byte of the width field, so 16 becomes 0x80000010, which is
         // negative when read as signed. The directory still says 16.
         e.raw = IcoImage(good);
         (*e.raw)[7] = char(0x80);
         return WriteIco({e});
       },
       0},
      {"PNG entries", [] {
         IcoEntry png;
         png.raw = PngBytes(16, 16);
         IcoEntry png32 = png;
         png32.raw = PngBytes(32, 32);
         return WriteIco({png, png32});
       },
       0},
      {"PNG entry beside a bitmap",
       [&] {
         IcoEntry png;
         png.raw = PngBytes(16, 16);
         return WriteIco({png, good});
       },
       1},
      {"16 entries on one image, then more",
       [&] {
         std::vector<IcoEntry> entries(20, Patterned(256, 256, 1, 15));
         QByteArray file = WriteIco(entries);
         // Every offset is turned to the first image, at 6 + 320 = 326. The offset field lies 12
         // bytes into a 16-byte directory entry. Of the twenty entries sixteen are expected.
         const quint32 first = 6 + 16 * 20;
         for (int i = 0; i < 20; ++i) {
           char* offset = file.data() + 6 + 16 * i + 12;
           for (int k = 0; k < 4; ++k) offset[k] = char((first >> (8 * k)) & 0xff);
         }
         return file;
       },
       16},
  };
  for (const Case& c : cases) {
    IconSet set(c.data());
    EXPECT_EQ(set.Count(), c.count) << c.name;
    EXPECT_EQ(set.Favicon().size(), QSize(16, 16)) << c.name;
    for (const IconElement& e : set.Icons) {
      EXPECT_GE(e.Width(), 1) << c.name;
      EXPECT_LE(e.Width(), 256) << c.name;
    }
  }
}

TEST(IconSet, ParseICOAppendsOrReplaces) {
  IconSet set(WriteIco({Patterned(16, 16, 8, 16)}));
  // With false the new images go after the old one in file order, so image 1 is the 32 by 32; with
  // true the old three are dropped.
  set.ParseICO(WriteIco({Patterned(32, 32, 4, 17), Patterned(16, 16, 1, 18)}), false);
  ASSERT_EQ(set.Count(), 3);
  EXPECT_EQ(set.Icons[1].Width(), 32);
  set.ParseICO(WriteIco({Patterned(24, 24, 24, 19)}), true);
  ASSERT_EQ(set.Count(), 1);
  EXPECT_EQ(set.Icons[0].Depth, 24);
  set.Clear();
  EXPECT_EQ(set.Count(), 0);
}

TEST(IconSet, ReadsAnIconFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Site.ico");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(WriteIco({Patterned(16, 16, 4, 21), Patterned(32, 32, 32, 22)}));
  f.close();
  // Braces are needed: with round brackets this line would declare a function taking a QFileInfo
  // named path.
  IconSet set{QFileInfo(path)};
  EXPECT_EQ(set.Count(), 2);
  EXPECT_EQ(set.DefaultName, "Site.ico");

  IconSet missing{QFileInfo(dir.filePath("none.ico"))};
  EXPECT_EQ(missing.Count(), 0);
  EXPECT_EQ(missing.DefaultName, "favicon");
}
