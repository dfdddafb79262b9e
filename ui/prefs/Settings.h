#pragma once

#include "ui/chrome/QWindow.h"

class QPushButton;

namespace zol {

// The preferences window, one instance, created hidden when first asked for. It holds the
// controls that the preference store binds, by their names and classes, with the window's
// activation, Save and Cancel as far as they reach the store.
class Settings : public QWindow {
  Q_OBJECT

 public:
  static Settings& get();
  static bool exists();
  // Closes the window if it was ever made.
  static void closeWindow();
  static void destroy();

  // The next activation shows the stored preferences in the controls.
  bool Initial = true;
  // While true the store's live update of one control does nothing.
  bool Releasing = true;

  // The window's controls, enumerated by index from 0: every named widget in it.
  int ControlCount() const;
  QWidget* Control(int index) const;
  // The control of that name, nullptr when none.
  QWidget* control(const QString& name) const;

  void Event_Activate();
  void Event_Close();
  // Save.
  void PushButton1_Action();
  // Cancel.
  void PushButton6_Action() { Cancel(); }
  void Cancel();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  Settings();
  void CreateControls();

  bool activating_ = false;
};

}  // namespace zol
