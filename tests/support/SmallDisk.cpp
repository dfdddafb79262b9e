#include "tests/support/SmallDisk.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace zol::test {

namespace {

const char* const kFiller = "/.filler";

// The process leaves the shared mount namespace once; later mounts stay its own.
bool privateNamespace(QString* why) {
  static int state = 0;  // 0 not tried, 1 done, -1 failed
  static QString reason;
  if (state == 0) {
    if (::unshare(CLONE_NEWNS) != 0) {
      reason = QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
      state = -1;
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      reason = QStringLiteral("private mounts: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
      state = -1;
    } else {
      state = 1;
    }
  }
  *why = reason;
  return state == 1;
}

}  // namespace

SmallDisk::SmallDisk(const QString& folder, qint64 bytes) : folder_(folder) {
  if (!privateNamespace(&why_)) return;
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
  const int fd =
      ::open(QFile::encodeName(folder_ + kFiller).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  static const char block[4096] = {};
  while (::write(fd, block, sizeof block) > 0) {
  }
  // The last bytes that a whole block no longer fits.
  while (::write(fd, block, 1) > 0) {
  }
  ::close(fd);
}

void SmallDisk::makeRoom() { QFile::remove(folder_ + kFiller); }

}  // namespace zol::test
