#pragma once

#include "ui/chrome/Blackwidow.h"

#include <QString>

class QLabel;
class QLineEdit;

namespace zol {

class Rectangle;

// The log-in sheet: asks for a user name and a password when a download was refused for
// want of a log-in, and takes the address in again. The log-in goes to that download's curl
// beside the batch; it is never put into the address, a record, a row or a log.
class Permission : public Blackwidow {
  Q_OBJECT

 public:
  // The one sheet, made and shown when none exists.
  static Permission& get();
  static bool exists();

  QString Address;  // the address that needs the log-in

  QLineEdit* EditField1 = nullptr;  // user name
  QLineEdit* EditField2 = nullptr;  // password, never shown
  QLabel* StaticText4 = nullptr;
  Rectangle* OKRound = nullptr;
  QLabel* OKCaption = nullptr;
  Rectangle* CanRound = nullptr;
  QLabel* CanCaption = nullptr;

  void Submit();
  // A submit refused: the OK button darkens and a beep.
  bool Reset();

 private:
  explicit Permission(QWidget* parent);
  void Event_KeyDown(const QString& key);
};

}  // namespace zol
