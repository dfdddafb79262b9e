#include "formats/ico/IconSet.h"

#include "platform/Fiber.h"

#include <QFile>

namespace zol {

namespace {

quint16 u16(const uchar* p) { return quint16(p[0] | p[1] << 8); }

quint32 u32(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }

QRgb BGR(int b, int g, int r) { return qRgb(r, g, b); }

// A 5-5-5 word, each field widened to 0..255; bit 15 is ignored.
QRgb ColorFrom16Bit(int value) {
  const auto widen = [](int field) { return (field * 255 + 15) / 31; };
  return qRgb(widen((value >> 10) & 31), widen((value >> 5) & 31), widen(value & 31));
}

// Bytes of one row of w pixels at bits per pixel, with its fill up to a multiple of 4.
qint64 RowBytes(qint64 w, int bits) { return ((w * bits + 7) / 8 + 3) & ~qint64(3); }

// A new picture before anything is drawn into it: white and opaque.
QImage Blank(int w, int h) {
  QImage picture(w, h, QImage::Format_ARGB32);
  if (!picture.isNull()) picture.fill(qRgba(255, 255, 255, 255));
  return picture;
}

// The colour is scaled as if wholly opaque and the mask on its own, so an edge pixel keeps
// the colour its neighbours give it.
QImage ScaledTo16(const QImage& picture) {
  QImage colour(picture.size(), QImage::Format_RGB32);
  QImage mask(picture.size(), QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    auto* c = reinterpret_cast<QRgb*>(colour.scanLine(y));
    auto* m = reinterpret_cast<QRgb*>(mask.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      c[x] = in[x] | 0xff000000u;
      const int a = qAlpha(in[x]);
      m[x] = qRgb(a, a, a);
    }
  }
  const QSize size(16, 16);
  colour = colour.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  mask = mask.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage result = Blank(16, 16);
  for (int y = 0; y < 16; ++y) {
    const auto* c = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
    const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < 16; ++x) out[x] = (c[x] & 0x00ffffffu) | quint32(qRed(m[x])) << 24;
  }
  return result;
}

bool Is16By16(const IconElement& e) { return e.Width() == 16 && e.Height() == 16; }

}  // namespace

IconSet::IconSet(const QByteArray& data) {
  if (data.left(4).compare("icns", Qt::CaseInsensitive) == 0) return;
  ParseICO(data, false);
}

IconSet::IconSet(const QFileInfo& file) {
  QFile f(file.filePath());
  if (file.filePath().isEmpty() || !f.open(QIODevice::ReadOnly)) return;
  DefaultName = file.fileName();
  const QByteArray data = f.readAll();
  if (data.left(4).compare("icns", Qt::CaseInsensitive) == 0) return;
  ParseICO(data, false);
}

void IconSet::Clear() {
  Icons.clear();
  pixels_ = 0;
}

void IconSet::ParseICO(const QByteArray& data, bool clear) {
  if (clear) Clear();
  // Our own reference: the bytes must outlive the yields below whatever the caller does.
  const QByteArray bytes = data;
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
  const qint64 n = bytes.size();
  if (n < 6 || u32(p) != 0x00010000u) return;
  const int count = u16(p + 4);
  qint64 pos = 6;
  for (int i = 0; i < count && n - pos >= 16; ++i) {
    const quint32 size = u32(p + pos + 8);
    const quint32 offset = u32(p + pos + 12);
    pos += 16;
    // An entry whose bytes run past the end of the data is refused whole.
    if (offset < n && size <= n - offset) ParseICOEntry(p + offset, size);
    Fiber::yieldInFiber();
  }
}

void IconSet::ParseICOEntry(const uchar* p, qint64 n) {
  if (n < 40) return;
  const quint32 width = u32(p + 4);
  // The stored height covers the colour bitmap and the AND mask.
  const qint32 height = qint32(u32(p + 8)) / 2;
  const int bits = u16(p + 14);
  // PNG data lands here too: its signature reads as a width of 169 million.
  if (width < 1 || width > quint32(kMaxSide) || height < 1 || height > kMaxSide) return;
  const int w = int(width);
  const int h = height;
  if (pixels_ + qint64(w) * h > kMaxPixels) return;

  // The palette always begins at byte 40, whatever the header size says.
  qint64 pos = 40;
  QList<QColor> palette;
  std::vector<QRgb> colours;
  if (bits <= 8) {
    const int entries = 1 << bits;
    if (n - pos < qint64(4) * entries) return;
    for (int i = 0; i < entries; ++i, pos += 4) {
      colours.push_back(BGR(p[pos], p[pos + 1], p[pos + 2]));
      palette.append(QColor::fromRgb(colours.back()));
      Fiber::yieldInFiber();
    }
  }

  QImage picture = Blank(w, h);
  if (picture.isNull()) return;

  const bool decoded = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  if (decoded) {
    const qint64 row = RowBytes(w, bits);
    if ((n - pos) / row < h) return;
    for (int y = h - 1; y >= 0; --y, pos += row) {
      const uchar* r = p + pos;
      auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < w; ++x) {
        switch (bits) {
          case 1:
            line[x] = colours[(r[x / 8] >> (7 - x % 8)) & 1];
            break;
          case 4:
            line[x] = colours[x % 2 == 0 ? r[x / 2] >> 4 : r[x / 2] & 15];
            Fiber::yieldInFiber();
            break;
          case 8:
            line[x] = colours[r[x]];
            break;
          case 16:
            line[x] = ColorFrom16Bit(u16(r + 2 * x));
            break;
          case 24:
            line[x] = BGR(r[3 * x], r[3 * x + 1], r[3 * x + 2]);
            break;
          default:  // 32: the alpha byte is the mask, 255 - alpha its grey level
            line[x] = qRgba(r[4 * x + 2], r[4 * x + 1], r[4 * x], r[4 * x + 3]);
            break;
        }
      }
      if (bits >= 4) Fiber::yieldInFiber();
    }
  }

  bool alphaMask = false;
  if (bits == 32) {
    for (int y = 0; y < h && !alphaMask; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      for (int x = 0; x < w && !alphaMask; ++x) alphaMask = qAlpha(line[x]) != 255;
    }
  }
  if (!alphaMask) {
    const qint64 row = RowBytes(w, 1);
    if ((n - pos) / row < h) return;
    for (int y = h - 1; y >= 0; --y, pos += row) {
      const uchar* r = p + pos;
      auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const bool clear = (r[x / 8] >> (7 - x % 8)) & 1;
        line[x] = clear ? line[x] & 0x00ffffffu : line[x] | 0xff000000u;
      }
    }
  }

  IconElement element;
  element.setBitmap(picture);
  element.Depth = bits;
  element.AlphaDepth = alphaMask ? 8 : 1;
  element.SetColorMap(palette);
  Icons.push_back(element);
  pixels_ += qint64(w) * h;
}

QImage IconSet::Favicon() const {
  if (Icons.empty()) return Blank(16, 16);
  std::size_t choice = 0;
  for (std::size_t i = 1; i < Icons.size(); ++i) {
    if (Is16By16(Icons[i]) && (!Is16By16(Icons[choice]) || Icons[i].Depth > Icons[choice].Depth)) choice = i;
  }
  const IconElement& chosen = Icons[choice];
  if (Is16By16(chosen)) return chosen.Bitmap();
  return ScaledTo16(chosen.Bitmap());
}

}  // namespace zol
