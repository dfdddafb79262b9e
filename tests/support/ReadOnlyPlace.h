#pragma once

#include <QString>

namespace zol::test {

// Leaves the shared mount namespace, once for the test process: the mounts it makes later are
// its own. False, with the reason, where it may not (it needs the right to mount).
bool privateMountNamespace(QString* why);

// A file or folder that refuses writing while this lives, to root as well. A user loses the
// right to write it; root, whom that does not stop, gets it mounted read-only over itself in the
// test process's own mount namespace. A test skips when made() is false.
class ReadOnlyPlace {
 public:
  explicit ReadOnlyPlace(const QString& path);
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
  unsigned mode_ = 0;  // the permissions taken away from, and given back to, a user's place
  QString why_;
};

}  // namespace zol::test
