#include "ui/chrome/MainTB.h"

#include <QAction>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zol;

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
  EXPECT_EQ(bar.item(10), nullptr);
  EXPECT_EQ(bar.TBCleanup, bar.item(4));
  EXPECT_TRUE(bar.item(2)->isSeparator());
}

