#pragma once

#include "ui/chrome/Canvas.h"

namespace zol {

// The padlock that marks a read-only value: the built-in picture readonly, nothing more.
class Lock : public Canvas {
  Q_OBJECT

 public:
  explicit Lock(QWidget* parent = nullptr);
};

}  // namespace zol
