#pragma once

#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

class QCheckBox;
class QPushButton;

namespace zol {

// The column chooser, "View Options": seventeen column names as check boxes under "Show
// Columns:", "Title" and "Hostname" ticked. It shows that set and nothing more: the boxes
// cannot be changed, and Save and Cancel only close the sheet.
class Columns : public SingleWindow<Columns, QWindow> {
  Q_OBJECT
  friend SingleWindow;

 public:
  // The boxes' captions, from index 1; index 0 is a filler that gets no box.
  static const QStringList& Captions();

  QPushButton* PushButton1 = nullptr;  // "Save"
  QPushButton* PushButton2 = nullptr;  // "Cancel"

  // Member index of the array of column boxes; 0 is the hidden template.
  QCheckBox* Checkses(int index) const;

  void PushButton1_Action();
  void PushButton2_Action();
  // Makes the boxes 1 to 17 from the template; runs once, when the sheet is made.
  void Event_Open();

 private:
  Columns();
  // A new member of the box array with the template's settings and the next free index.
  QCheckBox* NewCheckse();
  void Event_KeyDown(const QString& key);
};

}  // namespace zol
