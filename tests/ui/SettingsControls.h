#pragma once

// The preferences window and its controls by name, for the tests of that window.

#include "ui/prefs/Settings.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

namespace zol::test {

inline Settings& S() { return Settings::get(); }

// The control of that name and kind; a failure of the test when there is none.
template <class T = QWidget>
T* ctrl(const char* name) {
  T* w = dynamic_cast<T*>(S().control(QString::fromLatin1(name)));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// A control's place in the window's content area.
inline QRect placeOf(const QWidget* w) { return QRect(w->mapTo(S().content(), QPoint()), w->size()); }

}  // namespace zol::test
