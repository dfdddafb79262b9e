#pragma once

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

namespace zol::test {

// The address space the process has mapped.
inline rlim_t mappedBytes() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmSize:")) return rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
  }
  return 0;
}

// Limits the process's address space to what it has mapped and `more` bytes while it lives, so
// that memory runs out at a size a test chooses; the limit before comes back at its end.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(rlim_t more) {
    const rlim_t mapped = mappedBytes();
    if (mapped == 0 || ::getrlimit(RLIMIT_AS, &before_) != 0) return;
    rlimit low = before_;
    low.rlim_cur = mapped + more;
    set_ = ::setrlimit(RLIMIT_AS, &low) == 0;
  }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
  ~AddressSpaceLimit() {
    if (set_) ::setrlimit(RLIMIT_AS, &before_);
  }
  bool set() const { return set_; }

 private:
  rlimit before_{};
  bool set_ = false;
};

}  // namespace zol::test
