#pragma once

#include "ui/chrome/Blackwidow.h"
#include "ui/chrome/SingleWindow.h"
#include "ui/dialogs/RoundButtons.h"

#include <QString>

class QLabel;
class QLineEdit;

namespace zol {

// The log-in sheet: asks for a user name and a password when a download was refused for
// want of a log-in, and takes the address in again. The log-in goes to that download's curl
// beside the batch; it is never put into the address, a record, a row or a log.
// One sheet, made and shown on the main window when none exists; closing it ends it.
class Permission : public SingleWindow<Permission, Blackwidow>, public RoundButtons {
  Q_OBJECT
  friend SingleWindow;

 public:

  QString Address;  // the address that needs the log-in

  QLineEdit* EditField1 = nullptr;  // user name
  QLineEdit* EditField2 = nullptr;  // password, never shown
  QLabel* StaticText4 = nullptr;

  // Made: shown as a sheet on the main window.
  void Event_Open();
  void Submit();
  // A submit refused: the OK button darkens and a beep.
  bool Reset();

 private:
  Permission();
  void Event_KeyDown(const QString& key);
};

}  // namespace zol
