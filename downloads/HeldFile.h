#pragma once

#include <QString>

namespace zol {

// A file a download made, held open from its making to its end: it is written, measured, read
// and removed through its handle, so a folder renamed or moved meanwhile keeps nothing of it
// behind.
class HeldFile {
 public:
  HeldFile() = default;
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  // Holds the regular file at path (never a link); false when there is none.
  bool Open(const QString& path);
  void Close();
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // A name that opens this very file wherever it is now, for this process.
  QString Handle() const;
  // Where the file is now; empty when it is no longer anywhere.
  QString Path() const;
  // Its length; -1 when nothing is held.
  qint64 Size() const;
  // Removes the file where it is now, as long as that name still is this file.
  bool Remove();

 private:
  int fd_ = -1;
};

}  // namespace zol
