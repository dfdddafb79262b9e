// A label that is told texts faster than the screen shows them shows at most one a frame, the
// latest one last, and lets its timer rest once the texts stop.
#include "tests/support/Spin.h"
#include "ui/chrome/PacedText.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zol;

namespace {

QTimer* frameTimer(const QLabel& label) { return label.findChild<QTimer*>(); }

void setMany(QLabel* label, int count) {
  for (int i = 0; i < count; ++i) PacedText::set(label, QString("Retrieved %1 of %2").arg(i + 1).arg(count));
}

}  // namespace

TEST(PacedText, TextsSetInOneStretchShowTheFirstAtOnceAndTheLatestAfterTheFrame) {
  QWidget window;
  auto* label = new QLabel(&window);
  window.show();
  setMany(label, 100);
  // The event loop has not run: the frame is not over, whatever the clock says.
  EXPECT_EQ(label->text(), "Retrieved 1 of 100");
  EXPECT_EQ(PacedText::shown(label), 1);
  ASSERT_TRUE(test::spinUntil([&] { return label->text() == "Retrieved 100 of 100"; }));
  EXPECT_EQ(PacedText::shown(label), 2);
  // A frame without a text ends the pacing: no timer keeps firing.
  ASSERT_TRUE(test::spinUntil([&] { return !frameTimer(*label)->isActive(); }));
  EXPECT_EQ(PacedText::shown(label), 2);
  // The next text after the quiet frame is shown at once.
  PacedText::set(label, "Retrieved 0 of 1");
  EXPECT_EQ(label->text(), "Retrieved 0 of 1");
}

TEST(PacedText, AFlushShowsTheHeldTextAtOnce) {
  QWidget window;
  auto* label = new QLabel(&window);
  window.show();
  setMany(label, 10);
  PacedText::flush(label);
  EXPECT_EQ(label->text(), "Retrieved 10 of 10");
  EXPECT_EQ(PacedText::shown(label), 2);
  // Nothing is held any more: the end of the frame changes nothing.
  ASSERT_TRUE(test::spinUntil([&] { return !frameTimer(*label)->isActive(); }));
  EXPECT_EQ(label->text(), "Retrieved 10 of 10");
  EXPECT_EQ(PacedText::shown(label), 2);
}

TEST(PacedText, ALabelOffTheScreenTakesEveryTextAtOnce) {
  QWidget window;
  auto* label = new QLabel(&window);
  setMany(label, 10);
  EXPECT_EQ(label->text(), "Retrieved 10 of 10");
  EXPECT_EQ(PacedText::shown(label), 10);
  EXPECT_FALSE(frameTimer(*label)->isActive());
  // Hidden while a text was held: the next text is not held behind it.
  window.show();
  setMany(label, 3);
  label->hide();
  PacedText::set(label, "Retrieved 0 of 0");
  EXPECT_EQ(label->text(), "Retrieved 0 of 0");
  ASSERT_TRUE(test::spinUntil([&] { return !frameTimer(*label)->isActive(); }));
  EXPECT_EQ(label->text(), "Retrieved 0 of 0");
}
