#pragma once

#include "ui/chrome/Blackwidow.h"
#include "ui/chrome/SingleWindow.h"
#include "ui/dialogs/RoundButtons.h"

class QLabel;
class QLineEdit;

namespace zol {

class PrefsLink;

// The new-entry sheet: one address typed by hand (or several pasted or dropped, one a line,
// each line end shown as a mark) and, for a bookmark stored without retrieval, its title. Its
// layout follows the main window's view and "Auto retrieval" switch as they are when it opens.
// Submit hands the entry to a new intake batch for the selected category, making a category
// "Untitled" first when the view has none; an empty address is refused. Return and Enter submit,
// Escape cancels; typed spaces never reach the address.
class Bookmark : public SingleWindow<Bookmark, Blackwidow>, public RoundButtons {
  Q_OBJECT
  friend SingleWindow;

 public:
  QLineEdit* EditField2 = nullptr;  // title
  QLineEdit* EditField1 = nullptr;  // address
  QLabel* StaticText2 = nullptr;    // how the entry is taken in
  QLabel* StaticText4 = nullptr;    // heading
  PrefsLink* StaticText1 = nullptr; // "Title preferences..."
  QLabel* StaticText5 = nullptr;    // "Title:"
  QLabel* StaticText6 = nullptr;    // "Address:"

  // Lays the sheet out for the view and the switch; runs once, when the sheet is made, so
  // that its body is built at the height it shows.
  void Event_Open();
  void Submit();
  void StaticText1_Clicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Bookmark();
  void Event_KeyDown(const QString& key);
};

}  // namespace zol
