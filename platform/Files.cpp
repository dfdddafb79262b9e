#include "platform/Files.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zol::platform {

namespace {

// A descriptor open for reading on a regular file, or -1.
int openRegular(const QString& path) {
  if (path.isEmpty()) return -1;
  // Opened without waiting, so that a FIFO with no writer cannot hold the program; its kind is
  // then judged on what was opened, not on a name that could change meanwhile.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<FileBytes> readRegularFile(const QString& path, qint64 limit) {
  QFile file;
  if (!openRegularFile(file, path)) return std::nullopt;
  FileBytes read;
  read.bytes.reserve(qBound<qint64>(0, file.size(), limit));
  // In pieces: a bound far above the file's size costs no memory.
  while (read.bytes.size() < limit) {
    const QByteArray piece = file.read(qMin<qint64>(1024 * 1024, limit - read.bytes.size()));
    if (piece.isEmpty()) break;
    read.bytes += piece;
  }
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  read.whole = read.bytes.size() < limit || file.read(1).isEmpty();
  return read;
}

bool openRegularFile(QFile& file, const QString& path) {
  const int fd = openRegular(path);
  if (fd < 0) return false;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  return true;
}

bool isRegularFile(const QString& path) {
  struct stat st {};
  return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool replaceFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return false;
  if (permissions && !out.setPermissions(permissions)) {
    out.cancelWriting();
    return false;
  }
  // The commit alone does not see a write that failed while flushing its buffer (a full disk):
  // the flush is checked first, and nothing replaces the old file unless it succeeded.
  if (out.write(bytes) != bytes.size() || !out.flush() || out.error() != QFileDevice::NoError) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

}  // namespace zol::platform
