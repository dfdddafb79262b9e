// The main window's frame on a screen taller than the window may grow: the offscreen platform's
// own screen (800 by 600) is smaller than the main window's largest frame, so this program runs
// on the screen of TallScreen.json.

#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Modal.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace zol;

// A window as tall as it may grow, its menu bar and toolbar above its tallest content, is stored
// as it stands and opens so at the next start.
TEST(TallScreen, TheFrameStoredIsTheFrameRestored) {
  test::ModalAnswerer answers;
  test::PrefsProgram program;
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  Main& main = Main::get();
  ASSERT_GT(main.maximumHeight(), 800) << "the bars lie above the content, which may be 800 high";
  const QRect tall(40, 60, 700, main.maximumHeight());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_TRUE(screen.adjusted(20, 20, -20, -20).contains(tall)) << "needs the screen of TallScreen.json";
  // The frame the window manager gives it when the user drags its edge.
  main.setGeometry(tall);
  ASSERT_EQ(main.geometry(), tall);
  Cache::Save();
  const QString frame = QString("40 60 700 %1").arg(tall.height());
  EXPECT_EQ(test::valueIn(test::readPairs(test::prefsPath()), "QVMainWindowPosition"), frame);

  program.stop();
  test::PrefsProgram::resetStore();
  ASSERT_TRUE(program.start());
  ASSERT_TRUE(test::loaderDone());
  EXPECT_EQ(Main::get().geometry(), tall);
  Cache::Save();
  EXPECT_EQ(test::valueIn(test::readPairs(test::prefsPath()), "QVMainWindowPosition"), frame);
  EXPECT_EQ(answers.count(), 0);
}
