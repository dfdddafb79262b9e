/*
 * Turns descriptions of icons into ICO bytes in memory, sound or deliberately broken. WriteIco
 * gets each entry's data from IcoImage first, because the directory written ahead of the images
 * needs their sizes and offsets. Overridden numbers go out as given, unchecked, and change nothing
 * else in the layout.
 */
#include "tests/retrieval/IcoWriter.h"

#include <QBuffer>
#include <QImage>

namespace zol::test {

namespace {

void put16(QByteArray& out, quint32 v) {
  out.append(char(v & 0xff));
  out.append(char((v >> 8) & 0xff));
}

void put32(QByteArray& out, quint32 v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// Rows are padded to a multiple of four bytes, counted from the row's own start: 20 pixels at 1
// bit take 3 bytes and get 1 more.
void fill(QByteArray& out, qsizetype rowStart) {
  while ((out.size() - rowStart) % 4 != 0) out.append('\0');
}

}  // namespace

QByteArray IcoImage(const IcoEntry& e) {
  if (e.raw) return *e.raw;
  QByteArray out;
  put32(out, e.headerSize);
  put32(out, quint32(e.width));
  put32(out, quint32(e.storedHeight.value_or(2 * e.height)));
  put16(out, 1);
  put16(out, quint32(e.bits));
  // Six zero fields complete the 40 bytes (16 + 24); headerSize alters only the number stored, not
  // this length.
  for (int i = 0; i < 6; ++i) put32(out, 0);
  if (e.bits <= 8) {
    for (int i = 0; i < (1 << e.bits); ++i) {
      const QRgb c = i < int(e.palette.size()) ? e.palette[i] : 0;
      out.append(char(qBlue(c)));
      out.append(char(qGreen(c)));
      out.append(char(qRed(c)));
      out.append('\0');
    }
  }
  const auto pixel = [&](int x, int y) -> quint32 {
    const std::size_t i = std::size_t(y) * e.width + x;
    return i < e.pixels.size() ? e.pixels[i] : 0;
  };
  // Any other bit count gets no colour rows, so the mask follows the palette or header directly.
  if (e.bits == 1 || e.bits == 4 || e.bits == 8 || e.bits == 16 || e.bits == 24 || e.bits == 32) {
    for (int y = e.height - 1; y >= 0; --y) {
      const qsizetype start = out.size();
      if (e.bits < 8) {
        const int perByte = 8 / e.bits;
        for (int x = 0; x < e.width; x += perByte) {
          quint32 byte = 0;
          for (int k = 0; k < perByte; ++k) {
            // The leftmost pixel takes the highest bits: at 4 bits, 1 and 2 give 0x12. Past the
            // row's end 0 is used, as pixel() would return the next row's first pixels.
            const quint32 v = x + k < e.width ? pixel(x + k, y) : 0;
            byte |= (v & ((1u << e.bits) - 1)) << (8 - e.bits * (k + 1));
          }
          out.append(char(byte));
        }
      } else {
        for (int x = 0; x < e.width; ++x) {
          const quint32 v = pixel(x, y);
          if (e.bits == 8) {
            out.append(char(v));
          } else if (e.bits == 16) {
            put16(out, v);
          } else {
            out.append(char(qBlue(v)));
            out.append(char(qGreen(v)));
            out.append(char(qRed(v)));
            if (e.bits == 32) out.append(char(qAlpha(v)));
          }
        }
      }
      fill(out, start);
    }
  }
  if (e.writeAndMask) {
    for (int y = e.height - 1; y >= 0; --y) {
      const qsizetype start = out.size();
      for (int x = 0; x < e.width; x += 8) {
        quint32 byte = 0;
        for (int k = 0; k < 8 && x + k < e.width; ++k) {
          const std::size_t i = std::size_t(y) * e.width + x + k;
          if (i < e.andMask.size() && e.andMask[i]) byte |= 0x80u >> k;
        }
        out.append(char(byte));
      }
      fill(out, start);
    }
  }
  return out;
}

QByteArray WriteIco(const std::vector<IcoEntry>& entries, std::optional<int> count) {
  QByteArray out;
  put16(out, 0);
  put16(out, 1);
  put16(out, quint32(count.value_or(int(entries.size()))));
  std::vector<QByteArray> images;
  for (const IcoEntry& e : entries) images.push_back(IcoImage(e));
  // The first image follows the 6-byte header and 16 bytes per real entry, whatever count says: 38
  // for two.
  quint32 offset = quint32(6 + 16 * entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const IcoEntry& e = entries[i];
    out.append(char(e.width >= 256 ? 0 : e.width));
    out.append(char(e.height >= 256 ? 0 : e.height));
    out.append(char(e.bits <= 8 ? (1 << e.bits) & 0xff : 0));
    out.append('\0');
    put16(out, 1);
    put16(out, quint32(e.bits));
    put32(out, e.sizeField.value_or(quint32(images[i].size())));
    put32(out, e.offsetField.value_or(offset));
    // Advancing by the true size keeps later entries right when this one's size or offset is
    // overridden.
    offset += quint32(images[i].size());
  }
  for (const QByteArray& image : images) out.append(image);
  return out;
}

QByteArray PngBytes(int width, int height, QRgb fill) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(fill);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace zol::test
