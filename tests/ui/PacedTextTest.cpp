// A label that is told texts faster than the screen shows them holds each at once, paints at
// most once a frame, and lets its timer rest once the texts stop.
#include "tests/support/Spin.h"
#include "ui/chrome/PacedText.h"
#include "ui/chrome/ProgressWheel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zol;

namespace {

// Counts the events of one kind that an object receives.
class Counter : public QObject {
 public:
  Counter(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == type_) ++count;
    return false;
  }

 private:
  QEvent::Type type_;
};

QString text(int i) { return QString("Retrieved %1 of 100").arg(i); }

// A label on a window that is on the screen, with a first text painted.
struct Shown {
  Shown() : label(new QLabel("Loading", &window)) {
    label->setGeometry(0, 0, 200, 20);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
  }
  QTimer* frame() const { return label->findChild<QTimer*>(); }
  QWidget window;
  QLabel* label;
};

}  // namespace

TEST(PacedText, TheLabelHoldsEachTextAtOnceAndPaintsAtMostOnceAFrame) {
  Shown s;
  Counter paints(s.label, QEvent::Paint);
  PacedText::set(s.label, text(0));
  Counter frames(s.frame(), QEvent::Timer);
  // Every text in a turn of the event loop of its own: a label that painted each would paint
  // a hundred times.
  for (int i = 1; i <= 100; ++i) {
    PacedText::set(s.label, text(i));
    EXPECT_EQ(s.label->text(), text(i));
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(test::spinUntil([&] { return !s.frame()->isActive(); }));
  EXPECT_GE(paints.count, 1);
  // One paint at the first text, then at most one at the end of each frame.
  EXPECT_LE(paints.count, frames.count + 1) << frames.count << " frames";
  // A quiet frame ends the pacing: nothing fires any more.
  const int ended = frames.count;
  QTest::qWait(100);
  EXPECT_EQ(frames.count, ended);
}

TEST(PacedText, AFlushPaintsTheWaitingTextWithoutWaitingForTheFrame) {
  for (const bool flush : {false, true}) {
    Shown s;
    PacedText::set(s.label, text(1));
    QCoreApplication::sendPostedEvents();
    Counter paints(s.label, QEvent::Paint);
    PacedText::set(s.label, text(2));
    if (flush) PacedText::flush(s.label);
    // Posted events only: the frame's timer does not fire here.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(paints.count, flush ? 1 : 0) << "flush " << flush;
    EXPECT_EQ(s.label->text(), text(2));
  }
}

TEST(PacedText, ALabelOffTheScreenTakesEachTextWithoutATimer) {
  QWidget window;
  auto* label = new QLabel(&window);
  for (int i = 1; i <= 10; ++i) PacedText::set(label, text(i));
  EXPECT_EQ(label->text(), text(10));
  EXPECT_FALSE(label->findChild<QTimer*>()->isActive());
}

// The count beside a turning wheel is painted in the wheel's paints, so that the two cost one
// paint of the window; with the wheel hidden the label keeps its own pace.
TEST(PacedText, BesideATurningWheelTheLabelPaintsOnlyWithTheWheel) {
  for (const bool turning : {true, false}) {
    Shown s;
    auto* wheel = new ProgressWheel(&s.window);
    s.window.resize(220, 20);
    wheel->setGeometry(202, 2, 16, 16);
    wheel->setVisible(turning);
    PacedText::paceWith(s.label, wheel);
    QCoreApplication::processEvents();
    // Each turn of the window's paint is numbered; the label's and the wheel's paints note theirs.
    struct Passes : QObject {
      QObject* label = nullptr;
      QObject* wheel = nullptr;
      int pass = 0;
      QSet<int> labelPasses, wheelPasses;
      bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest) ++pass;
        if (e->type() == QEvent::Paint && o == label) labelPasses.insert(pass);
        if (e->type() == QEvent::Paint && o == wheel) wheelPasses.insert(pass);
        return false;
      }
    } passes;
    passes.label = s.label;
    passes.wheel = wheel;
    qApp->installEventFilter(&passes);
    int i = 0;
    // Texts until the label has been painted a few times, each in a turn of the loop of its own.
    ASSERT_TRUE(test::spinUntil([&] {
      PacedText::set(s.label, text(++i));
      EXPECT_EQ(s.label->text(), text(i));
      return passes.labelPasses.size() >= 3;
    })) << "turning "
        << turning;
    qApp->removeEventFilter(&passes);
    if (turning) {
      EXPECT_TRUE(passes.wheelPasses.contains(passes.labelPasses)) << "the label painted apart from the wheel";
    } else {
      EXPECT_TRUE(passes.wheelPasses.isEmpty());
    }
  }
}

// A count set between two steps of the wheel is painted when the wheel stops before its next
// step: the last count of a run is never left unpainted.
TEST(PacedText, ACountWaitingForTheWheelIsPaintedWhenTheWheelStops) {
  Shown s;
  auto* wheel = new ProgressWheel(&s.window);
  wheel->setGeometry(202, 2, 16, 16);
  wheel->show();
  PacedText::paceWith(s.label, wheel);
  QCoreApplication::processEvents();
  ASSERT_TRUE(wheel->turning());
  Counter paints(s.label, QEvent::Paint);
  PacedText::set(s.label, text(1));
  wheel->hide();
  EXPECT_TRUE(test::spinUntil([&] { return paints.count > 0; }));
  EXPECT_EQ(s.label->text(), text(1));
}
