#pragma once

#include <QStringList>

class QApplication;

namespace zol {

// The start-up steps of a run, the program's and the tests' alike: the accepted file types, the
// menu bar and its handlers, the open handler, then the main window. False when the open
// handler ended the start-up.
bool StartRun();

// The program's whole run in this process: start-up (a copy already running takes the
// documents and this one ends), the event loop, and the shut-down after it. The exit code.
int RunProgram(QApplication& qapp, const QStringList& documents);

}  // namespace zol
