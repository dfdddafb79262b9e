#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace zol {

// The bytes of one RTF document, read one at a time. The reader and its table parsers look
// ahead by stepping the position back one byte, and skip raw data by moving it forward.
class BinaryStream {
 public:
  // The bytes themselves; a raw (non-copied) array stays where it is.
  explicit BinaryStream(const QByteArray& bytes = {});
  // Everything the device still holds; a device that is not open for reading gives nothing.
  explicit BinaryStream(QIODevice& device);

  // A file read whole; ok (when given) tells whether it could be opened.
  static BinaryStream FromFile(const QString& path, bool* ok = nullptr);

  bool EndOfFile() const { return position_ >= bytes_.size(); }
  // The next byte (0 to 255), or -1 at the end of the input.
  int Read() { return EndOfFile() ? -1 : static_cast<unsigned char>(bytes_[position_++]); }
  qint64 Position() const { return position_; }
  // Kept between the start and the end of the input, so a count from the document can
  // never move it outside.
  void SetPosition(qint64 position);
  qint64 Length() const { return bytes_.size(); }

 private:
  QByteArray bytes_;
  qint64 position_ = 0;
};

}  // namespace zol
