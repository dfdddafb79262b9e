#pragma once

#include <QStringList>

class QApplication;

namespace zol {

// The program's whole run in this process: start-up (a copy already running takes the
// documents and this one ends), the event loop, and the shut-down after it. The exit code.
int RunProgram(QApplication& qapp, const QStringList& documents);

}  // namespace zol
