#pragma once

#include "ui/chrome/Blackwidow.h"
#include "ui/chrome/SingleWindow.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zol {

// The dark sheet that shows a batch being taken in. It controls nothing: the intake shows it,
// writes the address being taken in and closes it; its buttons and Escape only close it.
// One instance, made on the main window when none exists; closing it ends it.
class Processing : public SingleWindow<Processing, Blackwidow> {
  Q_OBJECT
  friend SingleWindow;

 public:
  // Shows the sheet on the main window without waiting; a sheet on show stays as it is.
  static void showWithin();
  // Closes the sheet; the next use makes a fresh one.
  static void closeSheet();

  void Write(const QString& text);

  QLabel* StaticText1 = nullptr;
  QLabel* URLNow = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* PushButton1 = nullptr;
  QPushButton* PushButton2 = nullptr;

 protected:
  bool event(QEvent* e) override;

 private:
  Processing();
  void Event_Activate();
  void Event_KeyDown(const QString& key);
};

}  // namespace zol
