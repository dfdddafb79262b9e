#include "app/Dataflow.h"
#include "retrieval/Manager.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "ui/chrome/MenuHandlers.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zol;

namespace {

class MainInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    Tabs::Swap("Bookmarks");
    ASSERT_TRUE(Dataflow::AddTable("One", "Bookmarks"));
    ASSERT_TRUE(Dataflow::AddTable("Two", "Bookmarks"));
    table = "Table_2";
    for (const char* handle : {"11", "12", "13"}) {
      ASSERT_TRUE(Dataflow::MaxDB->execute("INSERT INTO " + table + " (fTitle, fHandle) VALUES (?, ?)",
                                           {QString("Page ") + handle, handle}));
    }
    Main::get().DebriefList();
  }

  test::ModalAnswerer answers;
  test::Program program;
  QString table;
};

}  // namespace

TEST_F(MainInput, TheEraseKeyDeletesTheSelectedRowsWithTheirRecords) {
  ListBox* list = Main::get().Bookmarks;
  ASSERT_EQ(list->rowCount(), 3);
  list->topLevelItem(1)->setSelected(true);
  QTest::keyClick(list, Qt::Key_Backspace);
  ASSERT_EQ(list->rowCount(), 2);
  EXPECT_EQ(list->cell(1, 0), "Page 13");
  auto rs = Dataflow::MaxDB->select("SELECT count(*) FROM " + table);
  EXPECT_EQ(rs->idxField(0).toInt(), 2);
  // Another key leaves the rows alone.
  QTest::keyClick(list, Qt::Key_A);
  EXPECT_EQ(list->rowCount(), 2);
}

TEST_F(MainInput, CommandEraseOnTheCategoryListDeletesTheCategoryAtOnce) {
  ListBox* categories = Main::get().Categories;
  ASSERT_EQ(categories->listIndex(), 1);
  QTest::keyClick(categories, Qt::Key_Backspace);  // without Command: left to the list
  EXPECT_EQ(categories->rowCount(), 2);
  QTest::keyClick(categories, Qt::Key_Backspace, Qt::ControlModifier);
  ASSERT_EQ(categories->rowCount(), 1);
  EXPECT_EQ(categories->cell(0, 1), "One");
  EXPECT_FALSE(Dataflow::MaxDB->tables().contains(table));
  EXPECT_EQ(answers.count(), 0) << "no question is asked";
}

TEST_F(MainInput, NewCategoryOpensTheCategorySheet) {
  Main::get().activateWindow();
  QApplication::setActiveWindow(&Main::get());
  EXPECT_FALSE(MenuHandlers::dispatch("BookmarksNewCategory"));
  auto* sheet = Main::get().findChild<Catwindow*>("Catwindow");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->EditField1->text(), "Untitled");
  sheet->EditField1->setText("Three");
  sheet->PushButton1_Action();
  EXPECT_EQ(Main::get().Categories->rowCount(), 3);
}
