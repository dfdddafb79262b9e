// Double presses as a hand makes them: the second click comes 15 to 50 ms after the first,
// through the top-level window, while the first click's handler may still be waiting. A handler
// that waits never runs again inside itself.
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Modal.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/main/Main.h"
#include "ui/prefs/Settings.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;
using test::spinUntil;

namespace {

// Two clicks on the control, the second `gapMs` after the first. The second lands only while
// the control is still shown; true when it did.
bool doubleClick(QWidget* control, int gapMs) {
  QPointer<QWidget> target = control;
  bool sent = false;
  bool landed = false;
  QTimer::singleShot(gapMs, [&] {
    sent = true;
    if (!target || !target->isVisible()) return;
    landed = true;
    test::input::click(target);
  });
  test::input::click(control);
  spinUntil([&] { return sent; }, 2000);
  return landed;
}

class DoublePress : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    Main::get().show();
  }

  test::ModalAnswerer answers_;
  test::PrefsProgram program_;
};

// The preferences window shown and in front, its controls filled from the store.
void showSettings() {
  Settings& s = Settings::get();
  s.show();
  s.raise();
  s.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&s));
  ASSERT_TRUE(spinUntil([&] { return !s.Initial; }));
}

}  // namespace

TEST_F(DoublePress, SaveAndCancelRunOnceAndLeaveNoPlaceholderInThePreferences) {
  int landed = 0;
  QString saved = "4";
  for (int i = 0; i < 12; ++i) {
    const char* button = i % 2 == 0 ? "PushButton1" : "PushButton6";  // Save, Cancel
    const int gap = 15 + i * 3;
    showSettings();
    auto* field = qobject_cast<QLineEdit*>(Settings::get().control("BConnections"));
    ASSERT_NE(field, nullptr);
    const QString typed = QString::number(2 + i);
    field->setText(typed);
    if (i % 2 == 0) saved = typed;  // Save keeps it; Cancel goes back to what was saved
    auto* pressed = qobject_cast<QPushButton*>(Settings::get().control(button));
    ASSERT_NE(pressed, nullptr);
    if (doubleClick(pressed, gap)) ++landed;
    ASSERT_TRUE(spinUntil([] { return !Settings::get().isVisible(); })) << button << " " << gap;
    EXPECT_FALSE(Main::get().findChildren<QWidget*>("Tabbed").isEmpty());
    bool ok = false;
    const test::Pairs pairs = test::readPairs(test::prefsPath(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(test::keysOf(pairs), test::catalogKeys());
    for (const auto& [key, value] : pairs) EXPECT_NE(value, "@QVNULL") << key.toStdString() << " " << gap;
    EXPECT_EQ(test::valueIn(pairs, "QVMaxBookmarkConnections"), saved) << button << " " << gap;
    EXPECT_EQ(field->text(), saved) << button << " " << gap;
  }
  // The second clicks came while the first ones still ran.
  EXPECT_GT(landed, 0);
}
