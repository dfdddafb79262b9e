#pragma once

#include <QWidget>

namespace zol {

// The base of the program's dialog windows: Command-Q here closes the front windows and
// then runs the main window's close routine.
class QWindow : public QWidget {
  Q_OBJECT

 public:
  explicit QWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

 protected:
  void commandQuit();
};

}  // namespace zol
