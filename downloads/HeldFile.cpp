#include "downloads/HeldFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zol {

namespace {
bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
}  // namespace

HeldFile::~HeldFile() { Close(); }

bool HeldFile::Open(const QString& path) {
  Close();
  // Read and write, as the parts are written and read back; a pipe put in its place never
  // blocks the opening.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void HeldFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

QString HeldFile::Handle() const { return fd_ < 0 ? QString() : "/proc/self/fd/" + QString::number(fd_); }

QString HeldFile::Path() const {
  struct stat held {};
  if (fd_ < 0 || ::fstat(fd_, &held) != 0 || held.st_nlink == 0) return {};
  // The kernel keeps the name the file has now, whatever was renamed on the way to it.
  QByteArray name(4096, '\0');
  const ssize_t n = ::readlink(QFile::encodeName(Handle()).constData(), name.data(), static_cast<size_t>(name.size()));
  if (n <= 0 || n >= name.size()) return {};
  name.truncate(n);
  struct stat there {};
  if (::lstat(name.constData(), &there) != 0 || !sameFile(held, there)) return {};
  return QFile::decodeName(name);
}

qint64 HeldFile::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<qint64>(st.st_size);
}

bool HeldFile::Remove() {
  const QString path = Path();
  return !path.isEmpty() && ::unlink(QFile::encodeName(path).constData()) == 0;
}

}  // namespace zol
