#pragma once

#include "formats/ico/IconElement.h"

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <vector>

namespace zol {

// The images of a Windows icon (ICO) file, decoded here pixel by pixel, and the one picture
// the bookmark list shows. Nothing is reported: data that cannot be used gives fewer images
// or none. Favicons come from any web server, so every entry is checked against the data
// before a byte of it is read.
class IconSet {
 public:
  // Icon data as fetched. Apple icon data ("icns") is recognised and left undecoded.
  explicit IconSet(const QByteArray& data);
  // An icon file; no file at that place leaves the set empty.
  explicit IconSet(const QFileInfo& file);

  // Appends the images of data to Icons, after emptying it when clear is true.
  void ParseICO(const QByteArray& data, bool clear);
  void Clear();

  // The deepest 16 by 16 image (the first of them on a tie), else the first image scaled to
  // 16 by 16; a blank 16 by 16 picture when there is no image.
  QImage Favicon() const;
  int Count() const { return static_cast<int>(Icons.size()); }

  // The decoded images in the order of the file's directory.
  std::vector<IconElement> Icons;
  QString DefaultName = QStringLiteral("favicon");

  // The largest side an entry may have, and the most pixels one set decodes in all: a
  // directory may point all its entries at the same image data. Sixteen full-size images
  // are more than any real icon holds.
  static constexpr int kMaxSide = 256;
  static constexpr qint64 kMaxPixels = qint64(16) * kMaxSide * kMaxSide;

 private:
  void ParseICOEntry(const uchar* bytes, qint64 size);

  qint64 pixels_ = 0;
};

}  // namespace zol
