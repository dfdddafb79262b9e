/*
 * Shared helpers for alerts, folder deletion, byte counts as short texts, and pictures with masks.
 * Deletion passes one gate, insideSupport, before the recursive walk may start. The picture code
 * converts to 32-bit ARGB before it reads pixels as QRgb, and carries a mask as inverted alpha:
 * DrawMe splits a strip and hands both halves to WithMask, while Mask gets the grey picture back
 * out of the alpha. Loading falls back to a question mark drawn in code, which needs no file.
 */
#include "app/Additions.h"

#include "app/App.h"
#include "app/Prompts.h"
#include "platform/Fiber.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace zol::Additions {

void Alert(const QVariant& value) {
  QString text = value.toString();
  // A QFileInfo does not convert to text inside a QVariant, so its absolute path is taken instead.
  if (value.typeId() == QMetaType::fromType<QFileInfo>().id()) text = value.value<QFileInfo>().absoluteFilePath();
  // The pair goes first: replacing single returns first would turn each CR LF into two line
  // breaks.
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  Prompts::Alert(text);
}

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope is otherwise private to its source file.
const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);

namespace {

bool removeItem(const QFileInfo& item) {
  // isDir follows links, and rmdir refuses a link to a folder, so such a link has to go the way of
  // a file.
  if (item.isDir() && !item.isSymLink()) return QDir().rmdir(item.absoluteFilePath());
  return QFile::remove(item.absoluteFilePath());
}

// lstat-style existence: a dangling link is still an item.
bool itemExists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

void deleteTree(const QString& folder) {
  const QStringList names =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  // Last item first. The names are read once: an item gone meanwhile is skipped below.
  for (qsizetype i = names.size() - 1; i >= 0; --i) {
    const QString path = folder + "/" + names.at(i);
    const QFileInfo item(path);
    if (!itemExists(path)) continue;
    // A link is deleted itself, never followed.
    if (item.isDir() && !item.isSymLink()) deleteTree(path);
    // A recursive call ends by removing the subfolder itself, so what is left for this line is a
    // file, a link, or a subfolder whose removal failed.
    if (itemExists(path)) removeItem(QFileInfo(path));
    // On the main stack (the reset) nothing runs meanwhile: no handler writes into the folder
    // while it goes.
    Fiber::yieldInFiber();
  }
  // rmdir takes only an empty folder: one item that could not be deleted keeps this folder, and
  // each folder above it up to the starting one, in place.
  QDir().rmdir(folder);
}

bool insideSupport(const QString& folder) {
  const QString support = App::get().MMSupportFolder;
  if (support.isEmpty() || folder.isEmpty()) return false;
  const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  if (target == QDir::cleanPath(QFileInfo(support).absoluteFilePath())) return true;
  // Links on the way are resolved, so a link inside the support folder cannot lead out of it.
  const QString root = QFileInfo(support).canonicalFilePath();
  // Only the parent is resolved and the last part stays as written, because DeleteFolder removes a
  // link itself and where it points does not matter. A parent that does not exist resolves to an
  // empty path, which refuses the deletion.
  const QString parent = QFileInfo(QFileInfo(target).path()).canonicalFilePath();
  if (root.isEmpty() || parent.isEmpty()) return false;
  const QString resolved = parent + "/" + QFileInfo(target).fileName();
  // The added slash keeps siblings out: with the root "/a/Zol", the path "/a/Zolder" starts with
  // the root but not with "/a/Zol/".
  return resolved == root || resolved.startsWith(root + "/");
}

}  // namespace

void DeleteFolder(const QString& folder) {
  if (!insideSupport(folder)) return;
  const QFileInfo info(folder);
  // Tested before isDir, which would follow the link and let the walk empty the folder it points
  // to.
  if (info.isSymLink()) {
    QFile::remove(folder);
    return;
  }
  if (info.isDir()) deleteTree(QDir::cleanPath(info.absoluteFilePath()));
}

QString Enformat(quint64 bytes) {
  // Half-way values round up.
  auto scaled = [bytes](double unit, int decimals, const char* letter) {
    const quint64 factor = decimals == 2 ? 100 : decimals == 1 ? 10 : 1;
    // Counts in steps of the last decimal shown. 1572864 bytes with unit 1048576 and factor 10
    // give 15 + 0.5, floored to 15; 15 / 10 and 15 % 10 then make "1.5M".
    const auto n = static_cast<quint64>(std::floor(static_cast<double>(bytes) / unit * factor + 0.5));
    QString text = QString::number(n / factor);
    // The padding keeps zeros at the front of the fraction: n = 105 with two decimals is 1 and 5,
    // written "1.05" and not "1.5".
    if (decimals > 0) text += "." + QString::number(n % factor).rightJustified(decimals, '0');
    return text + letter;
  };
  constexpr double K = 1024.0;
  // The unit is chosen from the exact count, before rounding, so 1048575 bytes stay in the K
  // branch and read "1024K".
  if (bytes >= (quint64(1) << 40)) return scaled(K * K * K * K, 2, "T");
  if (bytes >= (quint64(1) << 30)) return scaled(K * K * K, 2, "G");
  if (bytes >= (quint64(1) << 20)) return scaled(K * K, 1, "M");
  if (bytes >= 1024) return scaled(K, 0, "K");
  return QString::number(bytes);
}

namespace {

// The decimal number at the start of a text, so that "12.5 MB" gives 12.5 and a text without
// one 0: blanks first, a sign, digits and one ".", up to the first character that cannot
// belong to it.
double leadingNumber(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  QString whole, fraction;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') whole += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') fraction += text[i++];
  }
  // A lone sign or point has no digits on either side and counts as no number.
  if (whole.isEmpty() && fraction.isEmpty()) return 0;
  // An empty side is filled with 0, so ".5" is read as 0.5 and "12." as 12.0.
  const double value = (whole.isEmpty() ? QString("0") : whole).append('.').append(fraction.isEmpty() ? "0" : fraction).toDouble();
  return negative ? -value : value;
}

}  // namespace

double Val(const QString& text) { return leadingNumber(text); }

quint64 Deformat(const QString& text) {
  const double read = leadingNumber(text);
  // Clamped before narrowing, since converting a double beyond float's range is undefined. A float
  // holds 24 significant bits, so 16777217 becomes 16777216.
  const auto number = static_cast<float>(std::clamp(read, -double(FLT_MAX), double(FLT_MAX)));
  double factor = 1;
  if (!text.isEmpty()) {
    // Only the very last character names the unit: "1.5K" gives 1.5 * 1024 = 1536, but "12.5 MB"
    // ends in "b", keeps factor 1 and gives 12.
    switch (text.back().toLower().unicode()) {
      case 'k': factor = 1024.0; break;
      case 'm': factor = 1048576.0; break;
      case 'g': factor = 1073741824.0; break;
      case 't': factor = 1099511627776.0; break;
      default: break;
    }
  }
  const double result = static_cast<double>(number) * factor;
  // No count is negative; a count beyond 64 bits keeps the largest one.
  if (!(result > 0)) return 0;
  // This is 2 to the power 64, one more than a quint64 holds; converting it or anything larger
  // would be undefined.
  if (result >= 18446744073709551616.0) return std::numeric_limits<quint64>::max();
  return static_cast<quint64>(result);
}

namespace {

QImage newPicture(int width, int height) {
  // A new picture is white and opaque until something is drawn into it.
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(QColor(255, 255, 255));
  return image;
}

// qGray weighs the three channels into one level, so a coloured mask works too; black gives 0 and
// white 255.
int maskLevel(QRgb pixel) { return qGray(pixel); }

}  // namespace

QImage Question() {
  QImage image = newPicture(16, 16);
  const QRgb black = qRgb(0, 0, 0);
  auto mark = [&](int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) image.setPixel(x, y, black);
  };
  // Both ends of a mark are drawn. Rows go in pairs to make strokes two pixels thick, and the
  // empty rows 9 and 10 set the dot apart.
  for (int y : {3, 4}) mark(y, 4, 9);
  for (int y : {5, 6}) mark(y, 10, 11);
  for (int y : {7, 8}) mark(y, 6, 10);
  for (int y : {11, 12}) mark(y, 6, 7);
  return image;
}

QImage Placeholder() { return Question(); }

QImage OpenPNG(const QString& file) {
  if (!QFileInfo(file).isFile()) return Question();
  QImageReader reader(file, "png");
  QImage image = reader.read();
  // A file that is there but is no readable picture stands in as missing.
  if (image.isNull()) return Question();
  return image.convertToFormat(QImage::Format_ARGB32);
}

QImage DrawPNG(const QString& name) {
  const QString images = platform::childIgnoringCase(App::get().Resources, "Images");
  return OpenPNG(platform::childIgnoringCase(images, name));
}

bool SavePNG(const QImage& picture, const QString& file) {
  if (picture.isNull()) return false;
  // Encoded in memory first, so a failed encoding returns before the file on disk is touched.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG")) return false;
  return platform::replaceFile(file, bytes);
}

QImage Mask(const QImage& picture) {
  const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
  QImage mask(source.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < source.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    uchar* out = mask.scanLine(y);
    // The inverse of the step in WithMask: alpha 64 is stored as 191, and 255 - 191 gives 64
    // again.
    for (int x = 0; x < source.width(); ++x) out[x] = static_cast<uchar>(255 - qAlpha(in[x]));
  }
  return mask;
}

QImage WithMask(const QImage& picture, const QImage& mask) {
  QImage result = picture.convertToFormat(QImage::Format_ARGB32);
  const QImage grey = mask.convertToFormat(QImage::Format_ARGB32);
  // A mask larger than the picture is cut at the picture's edges; the smaller bounds keep both row
  // pointers inside their images.
  const int w = qMin(result.width(), grey.width());
  const int h = qMin(result.height(), grey.height());
  for (int y = 0; y < h; ++y) {
    auto* px = reinterpret_cast<QRgb*>(result.scanLine(y));
    const auto* m = reinterpret_cast<const QRgb*>(grey.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      // The mask replaces the picture's old alpha and is not combined with it.
      px[x] = qRgba(qRed(px[x]), qGreen(px[x]), qBlue(px[x]), 255 - maskLevel(m[x]));
    }
  }
  return result;
}

QImage DrawMe(const QImage& strip) {
  // A null image, 0 by 0, also leaves here.
  if (strip.width() == strip.height()) return strip;
  // An odd width leaves its last column out: both halves are the same size.
  const int half = strip.width() / 2;
  const int h = strip.height();
  const QImage colour = strip.copy(0, 0, half, h).convertToFormat(QImage::Format_ARGB32);
  QImage picture = newPicture(half, h);
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const auto* in = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
    for (int x = 0; x < half; ++x) out[x] = qRgb(qRed(in[x]), qGreen(in[x]), qBlue(in[x]));
  }
  // A 32 by 16 strip gives two 16 by 16 halves, so the mask reaches every pixel and alone decides
  // the transparency; alpha in the left half has no effect.
  return WithMask(picture, strip.copy(half, 0, half, h));
}

QImage Overlay(const QImage& picture, const QColor& tint, int percent) {
  const double t = std::clamp(percent, 0, 100) / 100.0;
  QImage result = picture.convertToFormat(QImage::Format_ARGB32);
  // With t held to 0..1 the result lies between the two channel values and cannot leave 0..255. At
  // 25 percent, 100 mixed with 200 gives 75 + 50 = 125.
  auto mix = [t](int c, int with) { return static_cast<int>(std::lround((1 - t) * c + t * with)); };
  for (int y = 0; y < result.height(); ++y) {
    auto* px = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) {
      const QRgb p = px[x];
      px[x] = qRgba(mix(qRed(p), tint.red()), mix(qGreen(p), tint.green()), mix(qBlue(p), tint.blue()), qAlpha(p));
    }
  }
  return result;
}

// QColor accepts 0 to 255 for each channel; a level outside that range makes an invalid colour.
QColor Gray(int level) { return QColor(level, level, level); }

}  // namespace zol::Additions
