// Checks the built Resources folder and the embedded pictures against the art manifest: every
// file is there, decodes, and has the size and form the program relies on.

#include "resources/EmbeddedArt.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Turns each usable line of the manifest into an Entry and runs one parameterised test per entry.
// The entry's folder decides through pathOf where its file is looked for, and its kind decides
// which checks apply. Sounds, RTF text and icon families are walked byte by byte, while the
// remaining pictures are decoded and judged by the flags that survey gathers over their pixels.
// Separate tests go the other way, from the folder back to the manifest, and probe single pixels
// and the name lookup. All of them share the one list held by manifest().
struct Entry {
  QString folder;
  QString name;
  QSize size;
  QString kind;
};

// A line has at least five fields parted by '|': folder, name, size, kind and one more that is
// required but not read. "embedded | TBsearch | 20x16 | png | x" gives a 20 by 16 picture entry.
// Shorter lines are passed over silently, and a manifest that cannot be opened gives an empty
// list, which ManifestWasRead reports.
std::vector<Entry> readManifest() {
  std::vector<Entry> entries;
  QFile file(QStringLiteral(ZOL_ART_MANIFEST));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return entries;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QStringList fields = line.split('|');
    if (fields.size() < 5) continue;
    Entry entry{fields[0].trimmed(), fields[1].trimmed(), {}, fields[3].trimmed()};
    const QStringList wh = fields[2].trimmed().split('x');
    // A size that does not split into two parts leaves the QSize invalid (-1 by -1), which no
    // decoded picture equals, so a picture entry with such a field fails its size check.
    if (wh.size() == 2) entry.size = QSize(wh[0].toInt(), wh[1].toInt());
    entries.push_back(entry);
  }
  return entries;
}

// Readable parameter names in test output.
void PrintTo(const Entry& e, std::ostream* os) { *os << (e.folder + '/' + e.name).toStdString(); }

// Read once and never changed afterwards, so the pointers that findEntry hands out into this
// vector stay valid for the whole run.
const std::vector<Entry>& manifest() {
  static const std::vector<Entry> entries = readManifest();
  return entries;
}

QString resourcesDir() { return QCoreApplication::applicationDirPath() + "/Resources"; }

bool isEmbedded(const Entry& e) { return e.folder == "embedded"; }
bool isThemeIcon(const Entry& e) { return e.folder == "hicolor"; }

// Embedded entries are named without a suffix and resolved by the program's own lookup. Theme
// icons lie beside the Resources folder, not in it, which is why HoldsNothingUnlisted leaves both
// sorts out.
QString pathOf(const Entry& e) {
  if (isEmbedded(e)) return zol::embeddedPicturePath(e.name);
  if (isThemeIcon(e)) return QCoreApplication::applicationDirPath() + "/icons/hicolor/" + e.name;
  return resourcesDir() + '/' + e.folder + '/' + e.name;
}

// A file that cannot be opened reads as empty, which then fails the first size or header check of
// whichever checker receives it.
QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The format is taken from the content, so a wrong suffix does not stop the decoding. Converting
// to one format lets survey compare plain ARGB values. A failed read stays a null image through
// the conversion, and callers must test for that.
QImage loadImage(const QString& path) {
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  return reader.read().convertToFormat(QImage::Format_ARGB32);
}

bool isGrey(QRgb p) { return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p); }

// The "all" flags start true and the "any" flags false, so each pixel can only turn a flag once
// and an empty area would leave them as they stand here.
struct Survey {
  bool allOpaque = true;
  bool allGrey = true;
  bool anyVisible = false;
  bool anyDark = false;   // grey 64 or darker: opaque in a mask
  bool anyShown = false;  // grey below 250: at least partly opaque in a mask
  bool anyWhite = false;  // grey 250 or lighter: clear in a mask
  QSet<QRgb> colours;
};

// The area must lie inside the image. QRect's bottom() and right() are the last row and column
// inside it, hence the <= in both loops: QRect(16, 0, 16, 16) covers columns 16 to 31.
Survey survey(const QImage& image, QRect area) {
  Survey s;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      s.allOpaque = s.allOpaque && qAlpha(p) == 255;
      s.anyVisible = s.anyVisible || qAlpha(p) > 0;
      s.allGrey = s.allGrey && isGrey(p);
      s.anyDark = s.anyDark || (isGrey(p) && qRed(p) <= 64);
      s.anyShown = s.anyShown || (isGrey(p) && qRed(p) < 250);
      // Unlike the two flags above, this one does not ask for an exact grey, so 255, 250, 252
      // counts as white too. The "whitekey" pictures, which are coloured, depend on that.
      s.anyWhite = s.anyWhite || (qRed(p) >= 250 && qGreen(p) >= 250 && qBlue(p) >= 250);
      // Callers only ask whether there is more than one colour, so collecting stops at three and
      // the set stays tiny for large pictures. Alpha is part of the value: the same red at two
      // opacities counts as two colours.
      if (s.colours.size() < 3) s.colours.insert(p);
    }
  }
  return s;
}

const Entry* findEntry(const QString& folder, const QString& name) {
  for (const Entry& e : manifest())
    if (e.folder == folder && e.name == name) return &e;
  return nullptr;
}

// --- The sound ------------------------------------------------------------------------------

quint32 u32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
// Neither reader checks bounds; the caller has to make sure that the bytes are there.
quint16 u16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }

void checkWav(const QByteArray& wav) {
  // 44 bytes is the smallest header: 12 for RIFF and WAVE, 8 + 16 for the format chunk and 8 for
  // the head of the data chunk.
  ASSERT_GE(wav.size(), 44);
  ASSERT_EQ(wav.left(4), "RIFF");
  // The RIFF length leaves out the first 8 bytes, that is the tag and the length field itself.
  ASSERT_EQ(u32(wav, 4), quint32(wav.size() - 8));
  ASSERT_EQ(wav.mid(8, 4), "WAVE");

  quint16 channels = 0;
  quint32 rate = 0;
  QByteArray data;
  bool haveFormat = false;
  for (qsizetype at = 12; at + 8 <= wav.size();) {
    const QByteArray id = wav.mid(at, 4);
    const quint32 length = u32(wav, at + 4);
    // Checked before anything in the chunk is read or skipped, so the fixed offsets below stay
    // inside the buffer once the format chunk is known to hold 16 bytes.
    ASSERT_LE(at + 8 + qsizetype(length), wav.size()) << "chunk " << id.constData() << " runs past the end";
    if (id == "fmt ") {
      ASSERT_GE(length, 16u);
      EXPECT_EQ(u16(wav, at + 8), 1) << "not plain PCM";
      channels = u16(wav, at + 10);
      rate = u32(wav, at + 12);
      EXPECT_EQ(u16(wav, at + 22), 16) << "not 16-bit";
      // For 44100 Hz stereo this is 44100 * 2 * 2 = 176400 bytes a second, with frames of 4 bytes.
      EXPECT_EQ(u32(wav, at + 16), rate * channels * 2u) << "byte rate";
      EXPECT_EQ(u16(wav, at + 20), channels * 2u) << "frame size";
      haveFormat = true;
    } else if (id == "data") {
      ASSERT_TRUE(haveFormat) << "data before format";
      data = wav.mid(at + 8, length);
    }
    // Chunks are padded to an even length, and the pad byte is not counted in the length field: a
    // chunk of 5 bytes advances by 8 + 5 + 1 = 14.
    at += 8 + length + (length & 1);
  }
  ASSERT_TRUE(haveFormat);
  // These assertions must come before the arithmetic below: zero channels or a zero rate would
  // divide by zero, and empty data would leave no first or last sample to read.
  ASSERT_TRUE(channels == 1 || channels == 2);
  ASSERT_GE(rate, 8000u);
  ASSERT_FALSE(data.isEmpty());
  ASSERT_EQ(data.size() % (channels * 2), 0);

  const qsizetype frames = data.size() / (channels * 2);
  const double seconds = double(frames) / rate;
  EXPECT_GT(seconds, 0.05);
  EXPECT_LT(seconds, 0.5);

  int peak = 0;
  const qsizetype count = data.size() / 2;
  // The sample is made signed first (0xFFFF is -1) and then widened to int, so that the absolute
  // value of -32768 does not overflow.
  for (qsizetype i = 0; i < count; ++i) peak = std::max(peak, std::abs(int(qint16(u16(data, i * 2)))));
  EXPECT_GT(peak, 1000) << "too quiet to hear";
  EXPECT_LT(peak, 32000) << "clipped";
  // Starting and ending near silence keeps the click itself free of pops.
  EXPECT_LT(std::abs(int(qint16(u16(data, 0)))), 500);
  EXPECT_LT(std::abs(int(qint16(u16(data, (count - 1) * 2)))), 500);
}

// --- The About document ---------------------------------------------------------------------

void checkRtf(const QByteArray& rtf) {
  ASSERT_TRUE(rtf.startsWith("{\\rtf1")) << "no RTF header";
  ASSERT_TRUE(rtf.trimmed().endsWith('}'));
  int depth = 0;
  for (qsizetype i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    ASSERT_EQ(uchar(c) & 0x80, 0) << "non-ASCII byte at " << i << "; use \\' escapes";
    if (c == '\\') {
      // Stepping over the next character keeps \{ and \} out of the depth count. For an escape
      // such as \'e9 it steps over the quote, and the hex digits pass as plain text.
      ++i;  // an escaped brace or backslash is text
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
      ASSERT_GE(depth, 0) << "unbalanced '}' at " << i;
      // Depth returns to zero when the outermost group closes, so only white space may follow.
      if (depth == 0) {
        ASSERT_TRUE(rtf.mid(i + 1).trimmed().isEmpty()) << "text after the document";
      }
    }
  }
  EXPECT_EQ(depth, 0) << "unclosed group";
  EXPECT_TRUE(rtf.contains("\\fonttbl"));
  EXPECT_TRUE(rtf.contains("Zol Tarnquill"));
  EXPECT_TRUE(rtf.contains("0.4"));
  EXPECT_TRUE(rtf.contains("bookmark and download manager"));
}

// --- The icon families ----------------------------------------------------------------------

void checkIcns(const QString& path, const QByteArray& icns, int largest) {
  // The side of the square picture each entry type must hold. Types outside this table are stepped
  // over with only their length checked.
  static const QHash<QByteArray, int> sizeOfType = {
      {"icp4", 16}, {"icp5", 32}, {"ic07", 128}, {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}};
  ASSERT_GE(icns.size(), 8);
  ASSERT_EQ(icns.left(4), "icns");
  // Icon families are big-endian, and this length counts the whole file including its 8-byte
  // header, unlike the RIFF length.
  ASSERT_EQ(qFromBigEndian<quint32>(icns.constData() + 4), quint32(icns.size()));
  QSet<int> sizes;
  for (qsizetype at = 8; at < icns.size();) {
    ASSERT_LE(at + 8, icns.size());
    const QByteArray type = icns.mid(at, 4);
    const quint32 length = qFromBigEndian<quint32>(icns.constData() + at + 4);
    // An entry's length includes its own 8-byte head. A smaller value would make the picture
    // length below wrap, and a length of zero would keep the loop in place forever.
    ASSERT_GE(length, 8u);
    ASSERT_LE(at + qsizetype(length), icns.size()) << "entry " << type.constData() << " runs past the end";
    if (sizeOfType.contains(type)) {
      const QImage picture = QImage::fromData(icns.mid(at + 8, length - 8));
      ASSERT_FALSE(picture.isNull()) << "entry " << type.constData() << " does not decode";
      EXPECT_EQ(picture.size(), QSize(sizeOfType[type], sizeOfType[type])) << type.constData();
      sizes.insert(picture.width());
    }
    at += length;
  }
  EXPECT_TRUE(sizes.contains(16));
  EXPECT_TRUE(sizes.contains(32));
  EXPECT_TRUE(sizes.contains(largest));
  QImageReader reader(path);
  EXPECT_FALSE(reader.read().isNull()) << "Qt's own icon-family reader refuses it: "
                                       << reader.errorString().toStdString();
}

// --- One test per manifest entry ------------------------------------------------------------

class ArtFile : public ::testing::TestWithParam<Entry> {};

TEST_P(ArtFile, IsThereAndHasTheExpectedForm) {
  const Entry& e = GetParam();
  const QString path = pathOf(e);
  if (isEmbedded(e)) {
    // The lookup ignores letter case, so a manifest name in the wrong case would still be found.
    // Comparing the full path catches it: "tbsearch" would come back as ":/embedded/TBsearch.png".
    ASSERT_EQ(path, ":/embedded/" + e.name + ".png") << "not found among the embedded pictures";
  }
  ASSERT_TRUE(QFile::exists(path)) << path.toStdString() << " is missing";

  // The checkers return void because the ASSERT macros need that. Returning their call also ends
  // the test here, before the picture checks that do not apply.
  if (e.kind == "wav") return checkWav(readAll(path));
  if (e.kind == "copy" && e.name.endsWith(".rtf", Qt::CaseInsensitive)) return checkRtf(readAll(path));
  if (e.kind == "copy" && e.name.endsWith(".svg")) {
    const QByteArray svg = readAll(path);
    EXPECT_TRUE(svg.startsWith("<svg")) << "not a drawing";
    // This bars every percent sign, so a length such as "100%" in the drawing fails as well.
    EXPECT_FALSE(svg.contains('%')) << "a placeholder left in a drawing shipped as it is";
    return;
  }
  if (e.kind == "icns") return checkIcns(path, readAll(path), e.size.width());

  const QImage image = loadImage(path);
  ASSERT_FALSE(image.isNull()) << path.toStdString() << " is not a picture";
  ASSERT_EQ(image.size(), e.size);
  const Survey whole = survey(image, image.rect());
  ASSERT_TRUE(whole.anyVisible) << "fully clear";

  if (e.kind == "png") {
    EXPECT_GT(whole.colours.size(), 1) << "one flat colour: nothing drawn";
  } else if (e.kind == "masked") {
    EXPECT_TRUE(whole.allOpaque) << "its transparency belongs in the companion mask";
    const Entry* companion = findEntry(e.folder, e.name + "_m");
    ASSERT_NE(companion, nullptr) << "no mask picture " << e.name.toStdString() << "_m";
    // Comparing the manifest sizes is enough, because the mask's own test case holds its picture
    // to that size and runs the mask checks on it.
    EXPECT_EQ(companion->size, e.size);
    EXPECT_EQ(companion->kind, "mask");
  } else if (e.kind == "mask") {
    EXPECT_TRUE(whole.allOpaque);
    EXPECT_TRUE(whole.allGrey) << "a mask is grey";
    EXPECT_TRUE(whole.anyShown) << "a mask that hides everything";
  } else if (e.kind == "strip") {
    // A 32 by 16 strip holds the picture in columns 0 to 15 and its mask in columns 16 to 31.
    ASSERT_EQ(image.width(), 2 * image.height()) << "picture and mask are two squares";
    const int half = image.width() / 2;
    const Survey picture = survey(image, QRect(0, 0, half, image.height()));
    const Survey mask = survey(image, QRect(half, 0, half, image.height()));
    EXPECT_TRUE(picture.allOpaque && mask.allOpaque);
    EXPECT_GT(picture.colours.size(), 1) << "nothing drawn in the picture half";
    EXPECT_TRUE(mask.allGrey) << "the right half is a mask";
    EXPECT_TRUE(mask.anyDark) << "the mask hides the whole picture";
    EXPECT_TRUE(mask.anyWhite) << "the mask shows the whole square";
  } else if (e.kind == "whitekey") {
    EXPECT_TRUE(whole.allOpaque);
    EXPECT_TRUE(whole.anyWhite) << "nothing left clear";
    EXPECT_GT(whole.colours.size(), 1);
  } else if (e.kind == "tif") {
    EXPECT_TRUE(whole.allOpaque);
    // loadImage accepts any format whatever the suffix, so the format has to be asked for
    // separately.
    EXPECT_EQ(QImageReader(path).format(), "tiff");
  } else {
    FAIL() << "no check for kind " << e.kind.toStdString();
  }
}

// Test names may hold only letters, digits and underscores and must differ. The index keeps apart
// names such as "a-b" and "a_b", which become the same once replaced.
std::string caseName(const ::testing::TestParamInfo<Entry>& info) {
  std::string name = (info.param.folder + '_' + info.param.name).toStdString();
  for (char& c : name)
    if (!std::isalnum(uchar(c))) c = '_';
  return name + '_' + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Manifest, ArtFile, ::testing::ValuesIn(manifest()), caseName);

// --- The folder as a whole ------------------------------------------------------------------

TEST(ResourcesFolder, ManifestWasRead) { ASSERT_FALSE(manifest().empty()); }

TEST(ResourcesFolder, HoldsNothingUnlisted) {
  // The icon chooser copies every file of "Showcase", so a stray file would be offered too.
  QSet<QString> listed;
  for (const Entry& e : manifest())
    if (!isEmbedded(e) && !isThemeIcon(e)) listed.insert(e.folder + '/' + e.name);
  const QDir root(resourcesDir());
  ASSERT_TRUE(root.exists());
  // Hidden files are included so that stray dot files are found. Directories are not reported, so
  // an empty one goes unnoticed.
  QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString relative = root.relativeFilePath(it.next());
    EXPECT_TRUE(listed.contains(relative)) << relative.toStdString() << " is not listed";
  }
}

TEST(ResourcesFolder, NamesAreUniqueIgnoringCase) {
  // The program finds these files ignoring letter case; two names that differ only in case
  // would make the lookup ambiguous.
  QSet<QString> seen;
  for (const Entry& e : manifest()) {
    // The folder is part of the key, so the same name may appear in two folders.
    const QString key = (e.folder + '/' + e.name).toLower();
    EXPECT_FALSE(seen.contains(key)) << key.toStdString() << " is listed twice";
    seen.insert(key);
  }
}

// --- Details the drawing code relies on -----------------------------------------------------

TEST(SheetCorners, MatchTheSheetBodyAndClearTheCorner) {
  // The dark sheets fill their mask with grey 50 and draw these corners over its lower ends.
  struct Case {
    const char* name;
    QPoint body;
    QPoint corner;
  };
  // The two pictures mirror each other: the left one has its clear corner at the lower left, the
  // right one at the lower right. Both must be at least 12 pixels each way for these points to
  // exist.
  const Case cases[] = {
      {"wbookmarks_ledge", {11, 0}, {0, 11}},
      {"wbookmarks_redge", {0, 0}, {11, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = loadImage(zol::embeddedPicturePath(c.name));
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(qRed(image.pixel(c.body)), 50, 2);
    EXPECT_GE(qRed(image.pixel(c.corner)), 250);
  }
}

// Whatever case is asked for, the answer carries the stored spelling of the name.
TEST(EmbeddedArt, PathLookupIgnoresCase) {
  struct Case {
    const char* asked;
    const char* path;
  };
  const Case cases[] = {
      {"TBsearch", ":/embedded/TBsearch.png"},
      {"tbsearch", ":/embedded/TBsearch.png"},
      {"LIST_INFO_HOVER", ":/embedded/List_Info_hover.png"},
      {"details_title", ":/embedded/Details_Title.png"},
      {"TBsearch.png", ""},
      {"nonesuch", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zol::embeddedPicturePath(QString::fromLatin1(c.asked)), QString::fromLatin1(c.path)) << c.asked;
}

}  // namespace
