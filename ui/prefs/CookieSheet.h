#pragma once

#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

#include <QStringList>

class QPushButton;
class QRadioButton;

namespace zol {

class ListBox;

// The cookie-policy sheet over the preferences window: "Always", "Listed Only" or "All
// Except", read from and written to the window's hidden text `Sendkukis`, which the window's
// Save stores. The list of websites is shown only. Both buttons close it; every opening makes
// it anew.
class Cookiez : public SingleWindow<Cookiez, QWindow> {
  Q_OBJECT
  friend SingleWindow;

 public:
  // The file-hosting websites the list shows.
  static const QStringList& Websites();

  ListBox* ListBox1 = nullptr;
  QPushButton* PushButton1 = nullptr;  // "Save"
  QPushButton* PushButton2 = nullptr;  // "Cancel"
  QRadioButton* RadioButton1 = nullptr;  // "Listed Only"
  QRadioButton* RadioButton2 = nullptr;  // "All Except"
  QRadioButton* RadioButton3 = nullptr;  // "Always"

  void Event_Open();
  void RadioButton1_Action();
  void RadioButton2_Action();
  void RadioButton3_Action();
  void PushButton1_Action();
  void PushButton2_Action();

 private:
  Cookiez();
  void AddMenuHandlers() {}
  void Event_KeyDown(const QString& key);
};

}  // namespace zol
