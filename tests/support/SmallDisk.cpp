/*
 * Mounts a size-limited tmpfs over a folder and can use up its space with one filler file, which
 * is deleted to free it again. Filling does nothing unless the mount succeeded, so the real disk
 * beneath is never filled.
 */
#include "tests/support/SmallDisk.h"

#include "tests/support/ReadOnlyPlace.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace zol::test {

namespace {

const char* const kFiller = "/.filler";

}  // namespace

SmallDisk::SmallDisk(const QString& folder, qint64 bytes) : folder_(folder) {
  if (!privateMountNamespace(&why_)) return;
  const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
  if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) !=
      0) {
    why_ = QStringLiteral("mount: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

void SmallDisk::fill() {
  if (!mounted_) return;
  // Appending lets a repeated fill continue after the bytes already there instead of overwriting
  // them.
  const int fd =
      ::open(QFile::encodeName(folder_ + kFiller).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  static const char block[4096] = {};
  // Ends when a write returns an error or nothing, which is how a full disk shows.
  while (::write(fd, block, sizeof block) > 0) {
  }
  // The last bytes that a whole block no longer fits.
  while (::write(fd, block, 1) > 0) {
  }
  ::close(fd);
}

void SmallDisk::makeRoom() { QFile::remove(folder_ + kFiller); }

}  // namespace zol::test
