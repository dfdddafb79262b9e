#pragma once

#include <QByteArray>
#include <QRgb>

#include <optional>
#include <vector>

namespace zol::test {

// One image of an ICO file as the tests describe it. Pixels and mask bits run top row first,
// left to right; the writer stores them bottom row first with the fill bytes of the format.
struct IcoEntry {
  int width = 16;
  int height = 16;
  int bits = 32;
  // Bit counts up to 8: the palette, padded with black to 2^bits entries.
  std::vector<QRgb> palette;
  // A palette index (up to 8 bits), a 5-5-5 word (16 bits) or an ARGB value (24 and 32 bits;
  // the alpha byte is written at 32 bits only). Missing pixels are written as 0.
  std::vector<quint32> pixels;
  // true: transparent. Missing bits are written as 0 (opaque).
  std::vector<bool> andMask;
  bool writeAndMask = true;

  quint32 headerSize = 40;
  // The height field of the header; twice the height when not given.
  std::optional<qint32> storedHeight;
  // The image data as given instead of a BMP image (PNG data, broken bytes).
  std::optional<QByteArray> raw;
  // Directory fields as given instead of the true ones.
  std::optional<quint32> sizeField;
  std::optional<quint32> offsetField;
};

// The image data of one entry: header, palette, colour rows, AND mask.
QByteArray IcoImage(const IcoEntry& entry);
// A whole ICO file: header, directory, then the images in order. count overrides the
// number of entries the header announces.
QByteArray WriteIco(const std::vector<IcoEntry>& entries, std::optional<int> count = {});

// A small PNG file of the given size, filled with one colour.
QByteArray PngBytes(int width, int height, QRgb fill = qRgba(10, 20, 30, 255));

}  // namespace zol::test
