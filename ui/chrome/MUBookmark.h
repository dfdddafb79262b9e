#pragma once

#include "ui/chrome/SingleWindow.h"

#include <QMenuBar>

class QAction;
class QMenu;

namespace zol {

// The application's menu bar: File, Edit, Listbox, Window and Help. Each item carries its
// name; choosing it runs the handler registered under that name.
class MUBookmark : public SingleWindow<MUBookmark, QMenuBar, Closing::Keeps> {
  Q_OBJECT
  friend SingleWindow;

 public:
  // The item of that name, searched through every menu.
  QAction* item(const QString& name) const;
  QMenu* menu(const QString& name) const;

 private:
  MUBookmark();
  void Untitled0();
  void Untitled1();
  void Untitled2();
  void Untitled3();
  void Untitled4();
};

}  // namespace zol
