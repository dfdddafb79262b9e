#include "tests/support/ReadOnlyPlace.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zol::test {

namespace {

QString systemSays(const char* call) {
  return QStringLiteral("%1: %2").arg(QLatin1String(call), QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

bool privateMountNamespace(QString* why) {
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

ReadOnlyPlace::ReadOnlyPlace(const QString& path) : path_(path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (::stat(name.constData(), &st) != 0) {
    why_ = systemSays("stat");
    return;
  }
  if (::geteuid() != 0) {
    mode_ = st.st_mode & 07777;
    if (::chmod(name.constData(), mode_ & ~unsigned(S_IWUSR | S_IWGRP | S_IWOTH)) != 0) {
      why_ = systemSays("chmod");
      return;
    }
    made_ = true;
    return;
  }
  if (!privateMountNamespace(&why_)) return;
  if (::mount(name.constData(), name.constData(), nullptr, MS_BIND, nullptr) != 0) {
    why_ = systemSays("bind mount");
    return;
  }
  mounted_ = true;
  if (::mount(nullptr, name.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    why_ = systemSays("read-only remount");
    return;
  }
  made_ = true;
}

ReadOnlyPlace::~ReadOnlyPlace() {
  const QByteArray name = QFile::encodeName(path_);
  if (mounted_) ::umount2(name.constData(), MNT_DETACH);
  else if (made_) ::chmod(name.constData(), mode_);
}

}  // namespace zol::test
