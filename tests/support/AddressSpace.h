#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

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

// Runs one test of this executable in a process of its own, whose heap holds nothing that earlier
// tests freed: `marker` set in its environment (the test skips itself without it), beside `more`.
// Whether it ended within `ms`, normally, with 0, its test passed.
inline ::testing::AssertionResult passesAlone(const char* marker, const QString& test, int ms,
                                              std::initializer_list<std::pair<const char*, const char*>> more = {}) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(marker, "1");
  for (const auto& [name, value] : more) env.insert(name, value);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + test});
  const bool ended = child.waitForStarted(ms) && child.waitForFinished(ms);
  const QString output = QString::fromUtf8(child.readAll());
  if (!ended) return ::testing::AssertionFailure() << "it did not end: " << output.toStdString();
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !output.contains("[  PASSED  ] 1 test")) {
    return ::testing::AssertionFailure() << "it ended with " << child.exitCode() << ": " << output.toStdString();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zol::test
