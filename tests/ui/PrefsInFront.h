#pragma once

// Whether the preferences window that a link opened can be used, for the tests of the links.

#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/prefs/Settings.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace zol::test {

// The preferences window came to the front and takes input: a click on its Cancel, through the
// window, hides it.
inline ::testing::AssertionResult prefsInFrontAndUsable() {
  Settings& settings = Settings::get();
  if (!spinUntil([&] { return QApplication::activeWindow() == &settings; })) {
    return ::testing::AssertionFailure() << "the preferences window is not in front";
  }
  QWidget* cancel = findControl(&settings, "PushButton6");
  if (!cancel) return ::testing::AssertionFailure() << "no Cancel";
  input::click(cancel);
  if (!spinUntil([&] { return !settings.isVisible(); })) {
    return ::testing::AssertionFailure() << "the preferences window takes no input";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zol::test
