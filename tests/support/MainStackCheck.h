#pragma once

#include "platform/Fiber.h"

#include <gtest/gtest.h>

namespace zol::test {

// Fails a test during which code on the main stack asked to yield, pause, sleep or wait: there
// none of them runs the event loop, so the code either needs no turns of the window or must
// run in a fiber.
class MainStackCheck : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    before_ = Fiber::mainStackWaits();
    allowed() = 0;
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    const int asked = Fiber::mainStackWaits() - before_ - allowed();
    if (asked > 0) ADD_FAILURE() << asked << " yields, pauses, sleeps or waits were asked for on the main stack";
  }

  // Adds the check to the test program's listeners.
  static void install() { ::testing::UnitTest::GetInstance()->listeners().Append(new MainStackCheck); }
  // For a test of the fibers themselves, which asks on the main stack on purpose: so many asks
  // of the running test are not counted against it.
  static void allow(int asks) { allowed() += asks; }

 private:
  static int& allowed() {
    static int asks = 0;
    return asks;
  }
  int before_ = 0;
};

}  // namespace zol::test
