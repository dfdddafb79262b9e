/*
 * Runs the GoogleTest suite inside a guarded widget application.
 */
#include "tests/support/InputGuard.h"
#include "tests/support/MainStackCheck.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Must precede the application, which picks its platform when constructed; a value already set
  // wins.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  zol::test::GuardedApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  zol::test::MainStackCheck::install();
  return RUN_ALL_TESTS();
}
