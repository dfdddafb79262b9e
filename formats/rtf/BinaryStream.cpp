/*
 * Loads a document whole into memory, so that stepping back and skipping ahead only move an index;
 * a file that cannot be opened gives an empty stream, already at its end.
 */
#include "formats/rtf/BinaryStream.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>

namespace zol {

BinaryStream::BinaryStream(const QByteArray& bytes) : bytes_(bytes) {}

BinaryStream::BinaryStream(QIODevice& device) {
  if (device.isOpen() && device.isReadable()) bytes_ = device.readAll();
}

BinaryStream BinaryStream::FromFile(const QString& path, bool* ok) {
  QFile file(path);
  const bool opened = file.open(QIODevice::ReadOnly);
  if (ok) *ok = opened;
  return opened ? BinaryStream(file) : BinaryStream();
}

void BinaryStream::SetPosition(qint64 position) {
  position_ = std::clamp<qint64>(position, 0, bytes_.size());
}

}  // namespace zol
