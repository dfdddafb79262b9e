/*
 * Checks how child widgets follow a resized parent according to the edges they are locked to. A
 * shared table gives each control its designed rectangle, its locks and the rectangle expected in
 * a larger window; the fixture builds a window from it, and most cases resize that window and
 * compare geometries. The last case builds its own window, which stays hidden until the locks have
 * been applied by hand.
 */
#include "ui/chrome/Locks.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace zol;

namespace {

constexpr unsigned L = LockLeft, T = LockTop, R = LockRight, B = LockBottom;

// Locks on two opposite edges stretch a control, a lock on the right or bottom alone moves it at
// its own size, and an axis without locks leaves it in place.
struct LockCase {
  const char* name;
  QRect designed;
  unsigned locks;
  QRect wide;  // in a content of 1200 x 800 instead of 494 x 359
};

// Controls of the main window's layout and what their locks make of them.
const LockCase kCases[] = {
    {"Bookmarks", {123, 65, 372, 248}, L | T | R, {123, 65, 1078, 248}},
    {"Categories", {-1, 42, 125, 271}, L | T, {-1, 42, 125, 271}},
    {"RoundBKG", {0, 21, 1200, 22}, L, {0, 21, 1200, 22}},
    {"Rectangle4", {0, 323, 1200, 12}, L | R | B, {0, 764, 1906, 12}},
    {"Canvas20", {0, 335, 1200, 24}, B, {0, 776, 1200, 24}},
    {"Statusbkg", {276, 338, 213, 22}, R | B, {982, 779, 213, 22}},
    {"Dryswitch", {406, 0, 45, 19}, R, {1112, 0, 45, 19}},
    {"Canvas13", {112, 319, 8, 11}, B, {112, 760, 8, 11}},
    {"Rectangle1", {123, 43, 1, 292}, 0, {123, 43, 1, 292}},
    {"Grows", {15, 100, 438, 45}, L | T | B, {15, 100, 438, 486}},
    {"Everything", {10, 10, 474, 339}, L | T | R | B, {10, 10, 1180, 780}},
};

class Locks : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->resize(494, 359);
    for (const LockCase& c : kCases) {
      auto* control = new QWidget(window.get());
      control->setObjectName(c.name);
      control->setGeometry(c.designed);
      setLocks(control, c.locks);
    }
    // Qt holds back a hidden widget's resize event until it is shown, and the tests read
    // geometries straight after resize().
    window->show();
  }

  // Finds a control by the object name given in SetUp; an unknown name yields null, which the
  // callers dereference.
  QWidget* control(const char* name) const { return window->findChild<QWidget*>(name); }

  std::unique_ptr<QWidget> window;
};

}  // namespace

TEST_F(Locks, EachControlKeepsItsDistancesToItsLockedEdges) {
  for (const LockCase& c : kCases) {
    EXPECT_EQ(control(c.name)->geometry(), c.designed) << c.name << " at the designed size";
    EXPECT_EQ(locksOf(control(c.name)), c.locks) << c.name;
  }
  // The window grows by 706 and 441, so Statusbkg goes from 276, 338 to 982, 779 and Bookmarks
  // widens from 372 to 1078.
  window->resize(1200, 800);
  for (const LockCase& c : kCases) EXPECT_EQ(control(c.name)->geometry(), c.wide) << c.name << " widened";
  window->resize(494, 359);
  for (const LockCase& c : kCases) EXPECT_EQ(control(c.name)->geometry(), c.designed) << c.name << " back";
}

TEST_F(Locks, AShrinkBelowNothingGrowsBackToTheSamePlace) {
  window->resize(10, 10);
  // 372 less the 484 lost would be -112, so the width stops at 0; the designed width must still
  // come back afterwards.
  EXPECT_EQ(control("Bookmarks")->width(), 0);
  EXPECT_EQ(control("Everything")->size(), QSize(0, 0));
  window->resize(494, 359);
  for (const LockCase& c : kCases) EXPECT_EQ(control(c.name)->geometry(), c.designed) << c.name;
}

TEST_F(Locks, AControlMovedByCodeKeepsTheDistancesOfItsNewPlace) {
  QWidget* status = control("Statusbkg");
  status->move(200, 300);  // 81 from the right edge, 37 from the bottom
  window->resize(600, 400);
  EXPECT_EQ(status->geometry(), QRect(306, 341, 213, 22));
  QWidget* list = control("Bookmarks");
  list->setGeometry(200, 65, 200, 248);  // its right edge now 200 from the window's
  window->resize(700, 400);
  EXPECT_EQ(list->geometry(), QRect(200, 65, 300, 248));
}

TEST_F(Locks, LocksSetAtRunTimeActFromThere) {
  QWidget* line = control("Rectangle1");
  setLocks(line, L | T | B);
  window->resize(494, 459);
  EXPECT_EQ(line->geometry(), QRect(123, 43, 1, 392));
  setLocks(line, 0);
  window->resize(494, 359);
  // Without locks the line keeps the 392 it had grown to, not its designed 292.
  EXPECT_EQ(line->geometry(), QRect(123, 43, 1, 392));
  EXPECT_EQ(locksOf(line), 0u);
}

TEST_F(Locks, ChildrenFollowTheirParentsEdgesEvenWhileHidden) {
  // A strip locked to the window's sides, with a text locked to the strip's right edge.
  auto* strip = new QWidget(window.get());
  strip->setGeometry(124, 43, 370, 22);
  setLocks(strip, L | R);
  auto* text = new QWidget(strip);
  text->setGeometry(41, 3, 287, 16);  // 165, 46 in the window
  setLocks(text, L | T | R);
  auto* tag = new QWidget(strip);
  tag->setGeometry(300, 3, 20, 16);
  setLocks(tag, R);
  strip->hide();
  // The text ends 42 before the strip's right edge, so its width becomes 1076 - 41 - 42 = 993.
  window->resize(1200, 359);
  EXPECT_EQ(strip->geometry(), QRect(124, 43, 1076, 22));
  EXPECT_EQ(text->geometry(), QRect(41, 3, 993, 16));
  EXPECT_EQ(tag->geometry(), QRect(1006, 3, 20, 16));
}

TEST(LocksOfAHiddenWindow, ApplyLocksPlacesThemBeforeTheWindowShows) {
  QWidget window;
  window.resize(494, 359);
  auto* control = new QWidget(&window);
  control->setGeometry(406, 0, 45, 19);
  setLocks(control, LockRight);
  window.resize(600, 359);
  // The hidden window has had no resize event yet, so this call does the move: 406 + 106 = 512.
  applyLocks(&window);
  EXPECT_EQ(control->x(), 512);
  window.show();  // the resize event that arrives now moves nothing twice
  EXPECT_EQ(control->x(), 512);
}
