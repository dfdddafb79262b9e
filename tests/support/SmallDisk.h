#pragma once

#include <QString>

namespace zol::test {

// A small tmpfs mounted over a folder, in a mount namespace private to this test process, so
// that a full disk can be had without filling a real one. Needs the right to mount; a test
// skips when mounted() is false.
class SmallDisk {
 public:
  // Mounts a file system of the given size over folder (which must exist).
  explicit SmallDisk(const QString& folder, qint64 bytes = 1024 * 1024);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  // Why it could not be mounted.
  QString why() const { return why_; }
  // Fills every free byte with a file of its own.
  void fill();
  // Frees what fill() took.
  void makeRoom();

 private:
  QString folder_;
  bool mounted_ = false;
  QString why_;
};

}  // namespace zol::test
