#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
  const int fd = ::open(fileNameBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The length of the valid UTF-8 sequence at bytes[i], 0 when none starts there.
int utf8Length(const QByteArray& bytes, qsizetype i) {
  const auto at = [&](qsizetype k) { return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u; };
  const auto follows = [&](qsizetype k) { return (at(k) & 0xC0) == 0x80; };
  const unsigned char c = at(i);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return follows(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned char c1 = at(i + 1);
    // No overlong forms, no surrogates.
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return 0;
    return follows(i + 1) && follows(i + 2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned char c1 = at(i + 1);
    // No overlong forms, nothing past U+10FFFF.
    if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) return 0;
    return follows(i + 1) && follows(i + 2) && follows(i + 3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

QString fileNameFromBytes(const QByteArray& bytes) {
  QString name;
  name.reserve(bytes.size());
  qsizetype i = 0;
  while (i < bytes.size()) {
    const int n = utf8Length(bytes, i);
    if (n == 0) {
      name += QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[i])));
      ++i;
    } else {
      name += QString::fromUtf8(bytes.constData() + i, n);
      i += n;
    }
  }
  return name;
}

QByteArray fileNameBytes(const QString& name) {
  QByteArray bytes;
  bytes.reserve(name.size());
  qsizetype from = 0;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    const bool escaped = c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !name[i - 1].isHighSurrogate());
    if (!escaped) continue;
    bytes += QStringView(name).mid(from, i - from).toUtf8();
    bytes += char(c - 0xDC00);
    from = i + 1;
  }
  bytes += QStringView(name).mid(from).toUtf8();
  return bytes;
}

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
  return !path.isEmpty() && ::stat(fileNameBytes(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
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

namespace {

// The system's refusal in a user's words, for a folder with these permissions.
QString refusalWords(int error, mode_t mode) {
  switch (error) {
    case EROFS:
      return QStringLiteral("it is on a file system mounted read-only");
    case EACCES:
    case EPERM:
      return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? QStringLiteral("it is read-only")
                                                         : QStringLiteral("there is no permission to write in it");
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("the disk is full");
    default:
      return QString::fromLocal8Bit(std::strerror(error));
  }
}

}  // namespace

std::optional<Unwritable> unwritableFolder(const QString& folder) {
  // The folders still to be made would be made in the nearest one that exists.
  QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  struct stat st {};
  while (::stat(fileNameBytes(at).constData(), &st) != 0) {
    const int error = errno;
    const QString up = QFileInfo(at).path();
    if ((error != ENOENT && error != ENOTDIR) || up == at) return Unwritable{at, refusalWords(error, 0)};
    at = up;
  }
  if (!S_ISDIR(st.st_mode)) return Unwritable{at, QStringLiteral("it is not a folder")};
  // Asked as the files will be written: with the program's effective ids and rights.
  if (::faccessat(AT_FDCWD, fileNameBytes(at).constData(), W_OK | X_OK, AT_EACCESS) != 0)
    return Unwritable{at, refusalWords(errno, st.st_mode)};
  // A folder that takes a new file may still have no room for what goes into it.
  QByteArray name = fileNameBytes(at + QStringLiteral("/.zol-tarnquill-write-check-XXXXXX"));
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Unwritable{at, refusalWords(errno, st.st_mode)};
  const QByteArray block(64 * 1024, '\0');
  int error = 0;
  for (qsizetype done = 0; done < block.size() && error == 0;) {
    const ssize_t n = ::write(fd, block.constData() + done, std::size_t(block.size() - done));
    if (n > 0) {
      done += n;
    } else if (n == 0 || errno != EINTR) {
      error = n == 0 ? ENOSPC : errno;
    }
  }
  ::close(fd);
  ::unlink(name.constData());
  if (error != 0) return Unwritable{at, refusalWords(error, st.st_mode)};
  return std::nullopt;
}

}  // namespace zol::platform
