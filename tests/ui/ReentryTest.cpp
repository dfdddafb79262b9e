// The window kit's re-entry guard: a handler that lets events run does not run again inside
// itself, while other handlers and other windows' handlers still do.
#include "ui/chrome/Reentry.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace zol;

namespace {

// A handler that waits on the event loop, as a handler does that yields or shows a sheet; the
// press that comes meanwhile is `inside`.
int waitingHandler(const QObject* owner, const char* name, const std::function<void()>& inside, int* runs) {
  const Reentry once(owner, name);
  if (!once) return 0;
  ++*runs;
  bool pressed = false;
  QTimer::singleShot(0, [&] {
    inside();
    pressed = true;
  });
  while (!pressed) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return 1;
}

}  // namespace

TEST(Reentry, AHandlerThatWaitsRunsOnceForAPressThatComesWhileItWaits) {
  QObject window;
  QObject other;
  struct Case {
    const char* what;
    const QObject* owner;
    const char* name;
    int runs;
  };
  const Case cases[] = {
      {"the same handler of the same window", &window, "Save", 1},
      {"another handler of the same window", &window, "Import", 2},
      {"the same handler of another window", &other, "Save", 2},
  };
  for (const Case& c : cases) {
    int runs = 0;
    waitingHandler(
        &window, "Save",
        [&] {
          waitingHandler(
              c.owner, c.name, [] {}, &runs);
        },
        &runs);
    EXPECT_EQ(runs, c.runs) << c.what;
    EXPECT_FALSE(Reentry::running(&window, "Save")) << c.what;
  }
  // Once it has ended, the next press runs it again.
  int runs = 0;
  waitingHandler(
      &window, "Save", [] {}, &runs);
  waitingHandler(
      &window, "Save", [] {}, &runs);
  EXPECT_EQ(runs, 2);
}
