#pragma once

#include <QByteArray>
#include <QImage>

// Pictures as byte strings, the stored form of the favicon columns: PNG bytes.
namespace zol::PictureBytes {

QByteArray ToBytes(const QImage& picture);
// A null picture when the bytes are not a picture.
QImage FromBytes(const QByteArray& bytes);

}  // namespace zol::PictureBytes
