#pragma once

#include "tests/support/Spin.h"

#include <QProcess>
#include <QString>

namespace zol::test {

// Starts an X server, which picks a free display itself and names it; the display, empty when
// it did not start.
inline QString startDisplay(QProcess& server, const QString& xvfb) {
  server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
  if (!server.waitForStarted(kHangMs)) return {};
  QByteArray number;
  const bool named = spinUntil([&] {
    server.waitForReadyRead(50);
    number += server.readAllStandardOutput();
    return number.endsWith('\n');
  });
  return named ? ":" + QString::fromLatin1(number.trimmed()) : QString();
}

}  // namespace zol::test
