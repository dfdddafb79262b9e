#include "app/PictureBytes.h"

#include <QBuffer>

namespace zol::PictureBytes {

QByteArray ToBytes(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

QImage FromBytes(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  return QImage::fromData(bytes, "PNG");
}

}  // namespace zol::PictureBytes
