#pragma once

#include "ui/chrome/QWindow.h"

namespace zol {

// The preferences window, one instance, created hidden when first asked for.
class Settings : public QWindow {
  Q_OBJECT

 public:
  static Settings& get();
  static bool exists();
  // Closes the window if it was ever made.
  static void closeWindow();
  static void destroy();

  bool Initial = true;
  bool Releasing = true;

 private:
  Settings();
};

}  // namespace zol
