#pragma once

#include "tests/support/Spin.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace zol::test {

// Starts an X server, which picks a free display itself and names it; the display, empty when
// it did not start. It does not reset when its last client leaves: a test that connects anew
// right after would otherwise meet a server that is closing its connections.
inline QString startDisplay(QProcess& server, const QString& xvfb) {
  server.start(xvfb, {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
  if (!server.waitForStarted(kHangMs)) return {};
  QByteArray number;
  const bool named = spinUntil([&] {
    server.waitForReadyRead(50);
    number += server.readAllStandardOutput();
    return number.endsWith('\n');
  });
  return named ? ":" + QString::fromLatin1(number.trimmed()) : QString();
}

// An X server of a test's own, from Xvfb where it is installed, ended with the object.
class XServer {
 public:
  XServer() : installed_(!QStandardPaths::findExecutable("Xvfb").isEmpty()) {
    if (installed_) display_ = startDisplay(server_, QStandardPaths::findExecutable("Xvfb"));
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() {
    server_.terminate();
    server_.waitForFinished(kHangMs);
  }
  bool installed() const { return installed_; }
  // Empty when it did not start.
  const QString& display() const { return display_; }

 private:
  QProcess server_;
  bool installed_;
  QString display_;
};

}  // namespace zol::test
