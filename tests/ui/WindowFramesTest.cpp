// The frames the window system gives the windows: only the buttons each window is laid out
// with, and a close or minimise that the window manager still delivers is the window's own
// Cancel, never a loss of its state.

#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowTour.h"
#include "ui/chrome/TabPanel.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/details/Details.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/Collections.h"
#include "ui/dialogs/Legends.h"
#include "ui/dialogs/Messages.h"
#include "ui/dialogs/Messenger.h"
#include "ui/dialogs/Service.h"
#include "ui/main/Main.h"
#include "ui/prefs/CookieSheet.h"
#include "ui/prefs/Dontrename.h"
#include "ui/prefs/Help.h"
#include "ui/prefs/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace zol;

namespace {

class WindowFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    ASSERT_TRUE(test::addWindowFixture());
  }

  // The details window on the fixture's first bookmark.
  static Details& details() {
    EXPECT_TRUE(Details::LoadMark("Table_1", QString::number(qHash(QStringLiteral("http://example.com/")))));
    return Details::get();
  }

  test::Program program_{QCoreApplication::applicationDirPath() + "/Resources"};
};

}  // namespace

TEST_F(WindowFrames, EachWindowAsksForOnlyTheButtonsItIsLaidOutWith) {
  struct Case {
    const char* window;
    std::function<QWidget&()> make;
    bool close, minimise, zoom;
  };
  const Case cases[] = {
      {"Settings", []() -> QWidget& { return Settings::get(); }, false, false, false},
      {"Details", []() -> QWidget& { return details(); }, false, false, false},
      {"Help", []() -> QWidget& { return Help::get(); }, false, true, false},
      {"About", []() -> QWidget& { return About::get(); }, true, false, false},
      {"Legends", []() -> QWidget& { return Legends::get(); }, true, false, false},
      {"Service", []() -> QWidget& { return Service::get(); }, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    QWidget& window = c.make();
    window.winId();
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    // The system menu is a close box on some window systems; Qt adds it itself to a window that
    // asks for a minimise or zoom box.
    const bool minMax = flags & Qt::WindowMinMaxButtonsHint;
    const bool close =
        flags.testFlag(Qt::WindowCloseButtonHint) || (flags.testFlag(Qt::WindowSystemMenuHint) && !minMax);
    EXPECT_EQ(close, c.close);
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimise);
    EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.zoom);
  }
}

TEST_F(WindowFrames, AFrameCloseOfThePreferencesWindowIsCancel) {
  Settings& w = Settings::get();
  w.show();
  ASSERT_TRUE(test::spinUntil([&] { return w.isVisible(); }));
  auto* box = findControl<QCheckBox>(&w, "CheckBox76");
  ASSERT_NE(box, nullptr);
  const bool stored = box->isChecked();
  box->setChecked(!stored);
  test::input::closeAsWindowManager(&w);
  EXPECT_TRUE(test::spinUntil([&] { return !w.isVisible(); }));
  EXPECT_TRUE(w.Releasing);
  EXPECT_EQ(box->isChecked(), stored);  // the live change is gone, as Cancel leaves it
  ASSERT_TRUE(Settings::exists());
}

TEST_F(WindowFrames, AFrameCloseOfTheDetailsWindowOrTheBalloonKeepsTheWindowForTheRun) {
  Details& w = details();
  ASSERT_TRUE(test::spinUntil([&] { return w.isVisible(); }));
  w.TabPanel1->setValue(3);
  test::input::closeAsWindowManager(&w);
  EXPECT_TRUE(test::spinUntil([&] { return !w.isVisible(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(Details::exists());
  EXPECT_EQ(&Details::get(), &w);
  EXPECT_EQ(w.TabPanel1->Value(), 3);

  Help::Explain("Heading", "Body");
  Help& balloon = Help::get();
  test::input::closeAsWindowManager(&balloon);
  EXPECT_TRUE(test::spinUntil([&] { return !balloon.isVisible(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(Help::exists());
  EXPECT_EQ(Help::get().StaticText2->text(), "Heading");
}

TEST_F(WindowFrames, AWindowWithoutAMinimiseBoxIsNotLeftMinimised) {
  Details& w = details();
  ASSERT_TRUE(test::spinUntil([&] { return w.isVisible(); }));
  // As a window manager that offers no way out of it minimises it.
  w.setWindowState(w.windowState() | Qt::WindowMinimized);
  ASSERT_TRUE(w.isMinimized());
  EXPECT_TRUE(test::spinUntil([&] { return !w.isMinimized() && w.isVisible(); }));
  EXPECT_TRUE(Main::get().isVisible());
  EXPECT_FALSE(Main::get().isMinimized());
}

TEST_F(WindowFrames, TheBalloonStaysAboveTheMainWindowAndMovesWithThePointer) {
  Main::get().show();
  Help::Explain("Heading", "Body");
  Help& balloon = Help::get();
  ASSERT_TRUE(test::spinUntil([&] { return balloon.isVisible(); }));
  // The window system keeps a window above the one it belongs to.
  EXPECT_EQ(balloon.windowHandle()->transientParent(), Main::get().windowHandle());
  EXPECT_TRUE(balloon.windowFlags().testFlag(Qt::Tool));
  // Above the program's other windows too while the program is active.
  if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
    EXPECT_TRUE(balloon.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  }

  // Dragged by its background, the point grabbed stays under the pointer at every step.
  const QPoint grabbed(150, 5);
  QPoint pointer = balloon.mapToGlobal(grabbed);
  test::input::press(&balloon, grabbed);
  for (const QPoint step : {QPoint(10, 0), QPoint(20, 15), QPoint(-5, 40)}) {
    pointer += step;
    test::input::moveTo(&balloon, balloon.mapFromGlobal(pointer));
    QCoreApplication::processEvents();
    EXPECT_EQ(balloon.mapToGlobal(grabbed), pointer);
  }
  test::input::release(&balloon, balloon.mapFromGlobal(pointer));
}

// A sheet of the preferences window hangs from the bottom of its toolbar, never over it.
TEST_F(WindowFrames, SheetsOfThePreferencesWindowLeaveItsToolbarFree) {
  Settings& w = Settings::get();
  w.show();
  ASSERT_TRUE(test::spinUntil([&] { return w.isVisible(); }));
  const int contentTop = w.content()->mapToGlobal(QPoint()).y();
  ASSERT_EQ(w.MyToolbar->mapToGlobal(QPoint(0, w.MyToolbar->height())).y(), contentTop);
  const auto topOf = [](QWidget& sheet) { return sheet.mapToGlobal(QPoint()).y(); };

  test::input::clickControl(&w, "ToolNetwork");
  test::input::clickShown(&w, "BevelButton24");
  EXPECT_EQ(topOf(Cookiez::get()), contentTop) << "cookie policy";
  Cookiez::get().close();

  w.ListCollections({{"Bookmarks Bar", true, {}}, {"Reading", true, {}}});
  EXPECT_EQ(topOf(Collections::get()), contentTop) << "collections";
  Collections::get().close();

  // A message asked while the preferences window is in front is a sheet of it.
  w.activateWindow();
  QCoreApplication::processEvents();
  int messageTop = -1;
  EXPECT_TRUE(test::whileModal<Messages>([] { Messenger::Display("Choose Speed"); },
                                         [&](Messages& sheet) {
                                           messageTop = sheet.sheetParent() == &w ? topOf(sheet) : -2;
                                           sheet.close();
                                         }));
  EXPECT_EQ(messageTop, contentTop) << "message";
}
