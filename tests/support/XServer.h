#pragma once

#include "tests/support/Spin.h"

#include <QProcess>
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

}  // namespace zol::test
