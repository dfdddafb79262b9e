#include "ui/chrome/QWindow.h"

#include "retrieval/Manager.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QShortcut>

namespace zol {

QWindow::QWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
  auto* quit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), this);
  connect(quit, &QShortcut::activated, this, &QWindow::commandQuit);
}

void QWindow::commandQuit() {
  int open = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) ++open;
  }
  for (int i = 0; i < open && Manager::WindowFront != "Main"; ++i) {
    QWidget* front = QApplication::activeWindow();
    if (!front || front == &Main::get()) break;
    front->close();
  }
  Main::get().CloseRoutine();
}

}  // namespace zol
