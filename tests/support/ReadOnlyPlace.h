#pragma once

#include <QString>

namespace zol::test {

// Leaves the shared mount namespace, once for the test process: the mounts it makes later are
// its own. False, with the reason, where it may not (it needs the right to mount).
bool privateMountNamespace(QString* why);

// A file or folder that refuses writing while this lives, to root as well.
class ReadOnlyPlace {
 public:
  enum class Way {
    // Whichever of the two below refuses the one who runs the test.
    Fitting,
    // The place loses its write permissions, as a user does to his own files with chmod. Root
    // meets them as such a user: the thread that makes it (the one that runs the program) gives
    // up root's right to override file permissions while it lives.
    Permissions,
    // The place is mounted read-only over itself in the test process's own mount namespace;
    // needs the right to mount.
    Mount,
  };
  explicit ReadOnlyPlace(const QString& path, Way way = Way::Fitting);
  // Writable again.
  ~ReadOnlyPlace();
  ReadOnlyPlace(const ReadOnlyPlace&) = delete;
  ReadOnlyPlace& operator=(const ReadOnlyPlace&) = delete;

  bool made() const { return made_; }
  // Why it could not be made.
  QString why() const { return why_; }

 private:
  QString path_;
  bool made_ = false;
  bool mounted_ = false;
  bool overrideDropped_ = false;  // root's right to override permissions, given back at the end
  unsigned mode_ = 0;             // the permissions taken away from, and given back to, the place
  QString why_;
};

}  // namespace zol::test
