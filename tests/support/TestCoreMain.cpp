#include "tests/support/MainStackCheck.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The main of the engines' test programs: an application without windows, so that anything
// that makes a widget stops the test program.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  zol::test::MainStackCheck::install();
  return RUN_ALL_TESTS();
}
