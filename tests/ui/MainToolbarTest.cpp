/*
 * Checks the main toolbar twice: first as a bare MainTB built on its own, then inside the running
 * program through the Main window. The bare check fixes the order, style, caption and initial
 * state of the items. The others share a fixture that starts the program and shows the window,
 * then click real tool buttons or grab pixels and compare the outcome with the database table, the
 * list widget or the frame image.
 */
#include "app/Dataflow.h"
#include "app/Items.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/MainTB.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zol;
using test::spinUntil;

TEST(MainToolbar, TenItemsInTheirOrder) {
  MainTB bar;
  struct Item {
    const char* name;
    int style;
    bool enabled;
    const char* caption;
    bool icon;
  } items[] = {
      {"TBSettings", MainTB::PushButton, false, "Settings", true},
      {"TBStatz", MainTB::PushButton, true, "Status", true},
      {"ToolItem2", MainTB::Separator, true, "Untitled", false},
      {"TBPause", MainTB::PushButton, true, "Pause All", true},
      {"TBCleanup", MainTB::PushButton, true, "Cleanup", true},
      {"ToolItem1", MainTB::FlexibleSpace, true, "Untitled", false},
      {"ToolItem4", MainTB::PushButton, false, "Search", true},
      {"ToolItem6", MainTB::PushButton, false, "Customize", true},
      {"ToolItem5", MainTB::Separator, true, "Untitled", false},
      {"TBSidebar", MainTB::PushButton, true, "Sidebar", true},
  };
  // Stops here on a wrong count, since the loop below indexes both the bar and the table up to 9.
  ASSERT_EQ(bar.count(), 10);
  for (int i = 0; i < 10; ++i) {
    const Item& want = items[i];
    QAction* item = bar.item(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->objectName(), want.name);
    EXPECT_EQ(MainTB::styleOf(item), want.style) << want.name;
    EXPECT_EQ(item->isEnabled(), want.enabled) << want.name;
    EXPECT_EQ(MainTB::captionOf(item), want.caption) << want.name;
    EXPECT_EQ(!item->icon().isNull(), want.icon) << want.name;
    if (want.style == MainTB::PushButton) {
      EXPECT_EQ(item->text(), want.caption);
      auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(item));
      ASSERT_NE(button, nullptr) << want.name;
      EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
  }
  // Index 10 is one past the last item, and must give null rather than wrap or repeat an item.
  EXPECT_EQ(bar.item(10), nullptr);
  EXPECT_EQ(bar.TBCleanup, bar.item(4));
  EXPECT_TRUE(bar.item(2)->isSeparator());
}

namespace {

// A failed ASSERT in SetUp keeps the test body from running, so the bodies can rely on a loaded
// program and an exposed window. Members are built in declaration order and destroyed in reverse,
// so answers exists before program is constructed and outlives it.
class MainWindowChrome : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    Main::get().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main::get()));
  }

  // Goes from object name to action to the widget the toolbar made for it; the cast gives null
  // when that widget is not a QToolButton.
  QToolButton* button(const char* name) {
    return qobject_cast<QToolButton*>(Main::get().MainTB1->widgetForAction(Main::get().MainTB1->findChild<QAction*>(name)));
  }

  test::ModalAnswerer answers;
  test::Program program{test::builtProgram("Resources")};
};

// Ordering by rowid returns the handles in insertion order, so callers can compare against a fixed
// list. A null result set yields an empty list.
QStringList handlesLeft() {
  QStringList out;
  auto rs = Dataflow::MaxDB()->select("SELECT fHandle FROM " + Main::get().selectedTable() + " ORDER BY rowid");
  for (; rs && !rs->eof(); rs->moveNext()) out << rs->idxField(0).toString();
  return out;
}

}  // namespace

TEST_F(MainWindowChrome, TheStartUpEnablesSettingsAndSearchAndCustomizeStayOff) {
  MainTB* bar = Main::get().MainTB1;
  ASSERT_NE(bar, nullptr);
  // Settings is disabled in a freshly built bar, so being enabled here shows that start-up
  // switched it on.
  EXPECT_TRUE(bar->item(0)->isEnabled());
  EXPECT_FALSE(bar->ToolItem4->isEnabled());
  EXPECT_FALSE(bar->ToolItem6->isEnabled());
  EXPECT_EQ(bar->item(0), bar->TBSettings);
  test::input::click(button("TBSettings"));
  EXPECT_TRUE(Settings::get().isVisible());
  Settings::get().hide();
  // The items that do nothing yet.
  for (const char* name : {"TBStatz", "TBPause", "TBSidebar", "ToolItem4"}) test::input::click(button(name));
  EXPECT_EQ(answers.count(), 0);
}

TEST_F(MainWindowChrome, CleanupRemovesTheEndedDownloadsOfTheSelectedCategory) {
  Tabs::Swap("Downloads");
  ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
  const auto insert = [](const QString& handle, const QVariant& processed) {
    Dataflow::MaxDB()->execute(
        "INSERT INTO " + Main::get().selectedTable() + " (fHandle, fTitle, fProcessed) VALUES (?, ?, ?)",
        {handle, handle, processed});
  };
  // Only "running" has a live item in the manager, which is what sets it apart from "earlier"
  // below: both rows have a null fProcessed.
  Manager::items().Add(0).Handle = "running";
  insert("done", 1);
  insert("running", QVariant());
  insert("failed", 1);
  insert("earlier", QVariant());
  insert("zero", 0);
  // The rows went straight into the database, so the list is refreshed before its count is
  // checked.
  Main::get().DebriefList();
  ASSERT_EQ(Main::get().BookmarkList->rowCount(), 5);
  test::input::click(button("TBCleanup"));
  // Of the five rows, "done" and "failed" go because fProcessed is 1, and "earlier" goes because
  // it is null with no live item. "running" is null too but stays through its manager item, and
  // "zero" stays because 0 is not treated like null.
  EXPECT_EQ(handlesLeft(), QStringList({"running", "zero"}));
  EXPECT_EQ(Main::get().BookmarkList->rowCount(), 2);
}

TEST_F(MainWindowChrome, TheFrameBandLiesBehindTheMenuBarAndTheToolbar) {
  Main& main = Main::get();
  ASSERT_FALSE(main.unifiedImage().isNull());
  QMenuBar* menus = main.menuBar();
  // Together the bars cover window rows 0 to 77, so the sample at y = 76 below still falls inside
  // the toolbar.
  EXPECT_EQ(menus->height() + main.MainTB1->height(), 78);
  EXPECT_EQ(main.MainTB1->y(), menus->height());
  const QImage drawn = main.grab().toImage();
  // Past the last menu and in the toolbar's flexible space the band shows through.
  QWidget* gap = main.MainTB1->widgetForAction(main.MainTB1->ToolItem1);
  const int gapX = gap->mapTo(&main, gap->rect().center()).x();
  struct Point {
    int x, y;
  } points[] = {{main.width() - 40, 2}, {gapX, menus->height() + 2}, {gapX, 76}};
  for (const Point& p : points) {
    // Column 12 of the band serves as the reference for every x, so the band must have the same
    // colour across a row at the sampled points; only y selects the expected colour.
    EXPECT_EQ(QColor(drawn.pixel(p.x, p.y)), QColor(main.unifiedImage().pixel(12, p.y))) << p.x << "," << p.y;
  }
}
