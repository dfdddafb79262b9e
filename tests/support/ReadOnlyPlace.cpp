/*
 * Makes a path refuse writes, either by clearing its write bits or by mounting it read-only over
 * itself, and undoes that on destruction. The constructor notes in flags which steps succeeded,
 * and the destructor goes by them, so a construction that stops halfway is still undone. A failed
 * step leaves its reason in why_ and made_ false.
 */
#include "tests/support/ReadOnlyPlace.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zol::test {

namespace {

QString systemSays(const char* call) {
  return QStringLiteral("%1: %2").arg(QLatin1String(call), QString::fromLocal8Bit(std::strerror(errno)));
}

// Takes root's right to override file permissions out of, or puts it back into, the effective
// capabilities of the calling thread alone. False, with errno, when the system refuses.
bool overridePermissions(bool may) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  // Pid 0 in the header means the calling thread. The permitted set is left alone, which is what
  // lets a later call raise the bit again.
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned bit = 1u << CAP_DAC_OVERRIDE;
  data[0].effective = may ? (data[0].effective | bit) : (data[0].effective & ~bit);
  return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

bool privateMountNamespace(QString* why) {
  // The first outcome is kept: later calls neither unshare again nor retry a failure, but return
  // the same reason.
  static int state = 0;  // 0 not tried, 1 done, -1 failed
  static QString reason;
  if (state == 0) {
    if (::unshare(CLONE_NEWNS) != 0) {
      reason = systemSays("unshare");
      state = -1;
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      reason = systemSays("private mounts");
      state = -1;
    } else {
      state = 1;
    }
  }
  *why = reason;
  return state == 1;
}

ReadOnlyPlace::ReadOnlyPlace(const QString& path, Way way) : path_(path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::stat(name.constData(), &st) != 0) {
    why_ = systemSays("stat");
    return;
  }
  if (way == Way::Fitting) way = ::geteuid() == 0 ? Way::Mount : Way::Permissions;
  if (way == Way::Permissions) {
    if (::geteuid() == 0) {
      if (!overridePermissions(false)) {
        why_ = systemSays("capset");
        return;
      }
      overrideDropped_ = true;
    }
    // Drops the file type bits: 0100644 gives 0644, and the chmod then sets 0444.
    mode_ = st.st_mode & 07777;
    if (::chmod(name.constData(), mode_ & ~unsigned(S_IWUSR | S_IWGRP | S_IWOTH)) != 0) {
      why_ = systemSays("chmod");
      return;
    }
    made_ = true;
    return;
  }
  if (!privateMountNamespace(&why_)) return;
  // A new bind mount ignores MS_RDONLY, so read-only needs the second, remounting call.
  if (::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) != 0) {
    why_ = systemSays("bind mount");
    return;
  }
  // Set before the remount, so the destructor detaches the bind mount even when the remount fails.
  mounted_ = true;
  if (::mount(nullptr, name.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    why_ = systemSays("read-only remount");
    return;
  }
  made_ = true;
}

ReadOnlyPlace::~ReadOnlyPlace() {
  const QByteArray name = QFile::encodeName(path_);
  if (mounted_) {
    ::umount2(name.constData(), MNT_DETACH);
  } else if (made_) {
    ::chmod(name.constData(), mode_);
  }
  if (overrideDropped_) overridePermissions(true);
}

}  // namespace zol::test
