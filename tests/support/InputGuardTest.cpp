/*
 * Checks the input guard from both sides: events sent straight to a widget must be reported, while
 * input through the window or under a DirectInputScope must pass. The guard works inside the
 * application's notify, so the tests need a GuardedApplication as the running application. The
 * first test catches the reports and reads them. The other two catch nothing, so a report there
 * fails them directly.
 */
#include "tests/support/InputGuard.h"
#include "tests/support/WindowInput.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zol::test {
namespace {

// A window with a button and a field, shown, as the UI tests have them.
struct Window {
  Window() {
    top.resize(200, 100);
    button.setGeometry(10, 10, 80, 24);
    field.setGeometry(10, 50, 120, 24);
    QObject::connect(&button, &QPushButton::clicked, [this] { ++clicks; });
    top.show();
    input::activateAsWindowManager(&top);
    field.setFocus();
  }
  // Declared before its children so that it is destroyed after them: each child leaves its parent
  // as it goes, and the parent never deletes a member.
  QWidget top;
  QPushButton button{&top};
  QLineEdit field{&top};
  int clicks = 0;
};

TEST(InputGuardTest, InputSentStraightToAControlFailsTheTest) {
  struct Case {
    const char* what;
    std::function<void(Window&)> send;
  };
  // The top-level widget is a case too, because the guard exempts only a top-level QWindow, not
  // the QWidget shown in it.
  const Case cases[] = {
      {"a click on the button", [](Window& w) { QTest::mouseClick(&w.button, Qt::LeftButton); }},
      {"a click on the top-level widget",
       [](Window& w) { QTest::mouseClick(&w.top, Qt::LeftButton, {}, QPoint(20, 20)); }},
      {"a key to the field", [](Window& w) { QTest::keyClick(&w.field, Qt::Key_A); }},
      {"keys typed into the field", [](Window& w) { QTest::keyClicks(&w.field, "ab"); }},
      {"a sent key event",
       [](Window& w) {
         QKeyEvent key(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
         QCoreApplication::sendEvent(&w.field, &key);
       }},
      {"a posted key event",
       [](Window& w) {
         QCoreApplication::postEvent(&w.field, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
         QCoreApplication::processEvents();
       }},
      {"a sent wheel turn",
       [](Window& w) {
         QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
         QCoreApplication::sendEvent(&w.button, &wheel);
       }},
      {"a sent context menu",
       [](Window& w) {
         QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), w.button.mapToGlobal(QPoint(5, 5)));
         QCoreApplication::sendEvent(&w.button, &menu);
       }},
      {"a sent drag with the button held",
       [](Window& w) {
         // The held left button matters: a sent move with no button down counts as Qt's own hover
         // move and is not reported.
         QMouseEvent move(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
         QCoreApplication::sendEvent(&w.button, &move);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window w;
    ::testing::TestPartResultArray failures;
    {
      // The inner block ends the catching before the checks below, whose own failures would
      // otherwise land in the list instead of failing this test.
      const ::testing::ScopedFakeTestPartResultReporter catching(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      c.send(w);
    }
    ASSERT_GE(failures.size(), 1);
    for (int i = 0; i < failures.size(); ++i) {
      EXPECT_TRUE(failures.GetTestPartResult(i).nonfatally_failed());
      EXPECT_NE(std::string(failures.GetTestPartResult(i).message()).find("not through its top-level window"),
                std::string::npos);
    }
  }
}

TEST(InputGuardTest, InputThroughTheWindowPasses) {
  Window w;
  input::click(&w.button);
  EXPECT_EQ(w.clicks, 1);
  input::click(&w.field);
  input::typeText("ok");
  // Left puts the cursor between "o" and "k", so Backspace removes the "o" and "k" remains.
  input::key(&w.top, Qt::Key_Left);
  input::keyToFocus(Qt::Key_Backspace);
  EXPECT_EQ(w.field.text(), "k");
  input::drag(&w.button, {QPoint(5, 5), QPoint(15, 8), QPoint(30, 30)});
  EXPECT_EQ(w.clicks, 1);  // released off the button
}

// The typed "z" shows that the event is still delivered, not just left unreported.
TEST(InputGuardTest, TheHelperModuleMaySendWhatOnlyTheWindowSystemSends) {
  Window w;
  const DirectInputScope platform;
  QTest::keyClick(&w.field, Qt::Key_Z);
  EXPECT_EQ(w.field.text(), "z");
}

}  // namespace
}  // namespace zol::test
