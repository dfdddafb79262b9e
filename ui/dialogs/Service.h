#pragma once

#include "ui/chrome/QWindow.h"
#include "ui/chrome/SingleWindow.h"

class QPushButton;

namespace zol {

// The "Service Codes" window: twenty inert one-line fields, "#01" to "#20", and "Dismiss",
// which closes it. Nothing reads or keeps what is typed; closing ends the instance.
class Service : public SingleWindow<Service, QWindow> {
  Q_OBJECT
  friend SingleWindow;

 public:
  QPushButton* PushButton1 = nullptr;  // "Dismiss"

 private:
  Service();
  void Event_KeyDown(const QString& key);
};

}  // namespace zol
