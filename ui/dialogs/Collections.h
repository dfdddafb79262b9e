#pragma once

#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

class QCheckBox;
class QPushButton;

namespace zol {

class ListBox;

// The collection picker: one row per top-level collection of the browser's bookmarks, each
// with a tick, all ticked at first. "Toggle selection" ticks or unticks them all; "Import"
// hands over to the preferences window's import while the ticks are still in the list, or
// beeps when none is ticked; "Cancel" closes.
class Collections : public SingleWindow<Collections, QWindow> {
  Q_OBJECT
  friend SingleWindow;

 public:
  ListBox* Collist = nullptr;
  QPushButton* pImport = nullptr;
  QPushButton* pCancel = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // "Toggle selection"

  void pImport_Action();
  void pCancel_Action();
  void CheckBox1_Action();

 private:
  Collections();
  void Event_KeyDown(const QString& key);
};

}  // namespace zol
