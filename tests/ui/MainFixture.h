#pragma once

// What the main window's tests share: the window sized by its content, and a window with two
// bookmark categories to fill.

#include "app/Dataflow.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/dialogs/Bookmark.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QApplication>
#include <QSize>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

namespace zol::test {

// Resizes the main window so that its content, below the menu bar and the toolbar, has this size.
inline void resizeContent(int width, int height) {
  Main& m = Main::get();
  m.resize(m.size() + QSize(width, height) - m.content()->size());
}

// The new-entry sheet opened with Ctrl+N on the main window, as the user presses it: to the
// control that has the focus, with the main window in front, as the window manager leaves it once
// a sheet on it has gone (the offscreen platform does not always hand the activation back). The
// sheet that comes up; none when it does not.
inline Bookmark* openNewEntrySheet() {
  Main::get().activateWindow();
  if (!QTest::qWaitForWindowActive(&Main::get())) return nullptr;
  QWidget* focus = QApplication::focusWidget();
  input::key(focus ? focus : &Main::get(), Qt::Key_N, Qt::ControlModifier);
  if (!spinUntil([] { return Bookmark::exists() && Bookmark::get().isVisible(); })) return nullptr;
  return &Bookmark::get();
}

// The clipboard pasted into the main window as a user does: the window in front, then Ctrl+V,
// which the menu bar's Paste takes.
inline void pasteIntoMain() {
  input::activateAsWindowManager(&Main::get());
  input::key(&Main::get(), Qt::Key_V, Qt::ControlModifier);
}

// The program started in the "Bookmarks" view with the categories "One" and "Two"; `table` is
// the second one's, which the tests fill.
class TwoCategories : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    Tabs::Swap("Bookmarks");
    ASSERT_TRUE(Dataflow::AddTable("One", "Bookmarks"));
    ASSERT_TRUE(Dataflow::AddTable("Two", "Bookmarks"));
    table = "Table_2";
  }

  ModalAnswerer answers;
  Program program;
  QString table;
};

}  // namespace zol::test
