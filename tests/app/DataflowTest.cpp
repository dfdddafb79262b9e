/*
 * Runs the category operations against a started program and compares the places that must agree
 * afterwards: the rows of Categories, the record table behind each category and the main window's
 * list. The fixture starts the program and shows the Bookmarks view, so numbering begins at 1 and
 * the first category added owns Table_1. Tests make changes through Dataflow, the category sheet
 * or plain SQL, then read the outcome back with rows(), shown() and tableExists(). The last test
 * turns to the database itself and follows a row that finds no room until it is stored.
 */
#include "app/Dataflow.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/WindowInput.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <gtest/gtest.h>

using namespace zol;

namespace {

class Categories : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a program
    // that did not start.
    ASSERT_TRUE(program.start());
    Tabs::Swap("Bookmarks");
  }

  // (Connector, Display, Special) of every row, in stored order.
  static QStringList rows() {
    QStringList out;
    auto rs = Dataflow::MAXDBTables()->select("SELECT * FROM Categories");
    for (; rs && !rs->eof(); rs->moveNext()) {
      // Index 2 is passed over: it is the Icon blob, which stands between Display and Special.
      out << rs->idxField(0).toString() + "|" + rs->idxField(1).toString() + "|" + rs->idxField(3).toString();
    }
    return out;
  }
  // The cell's tag carries the name of the category's table, so News kept in Table_1 reads
  // "News|Table_1".
  static QStringList shown() {
    QStringList out;
    ListBox* list = Main::get().CategoryList;
    for (int r = 0; r < list->rowCount(); ++r) out << list->cell(r, 1) + "|" + list->cellTag(r, 1).toString();
    return out;
  }
  static bool tableExists(const QString& name) { return Dataflow::MaxDB()->tables().contains(name); }

  // Declared before the program, so it is constructed first and destroyed last, and is still in
  // place while the program shuts down.
  test::ModalAnswerer answers;
  test::Program program;
};

}  // namespace

TEST_F(Categories, TheFirstCategoryIsNumberOneWithItsTable) {
  ASSERT_TRUE(Dataflow::AddTable("News", "Bookmarks"));
  EXPECT_EQ(rows(), QStringList{"1|News|Bookmarks"});
  EXPECT_TRUE(tableExists("Table_1"));
  auto cols = Dataflow::MaxDB()->select("SELECT * FROM Table_1");
  ASSERT_TRUE(cols.has_value());
  // The column names are read through Qt's own connection, in table order, so the joined string
  // checks the order of the columns as well as their spelling.
  QSqlDatabase db = QSqlDatabase::database("MaxDB");
  const QSqlRecord record = db.record("Table_1");
  QStringList names;
  for (int i = 0; i < record.count(); ++i) names << record.fieldName(i);
  EXPECT_EQ(names.join(','),
            "fTitle,fAddress,fHostname,fDomain,fNote,fUsername,fPassword,fFavicon,fFavimask,fCustomIcon,fLocked,"
            "fUpdate,fProcessed,fVisists,fColor,fAccessed,fModified,fCreated,fIPAddress,fHandle,fKeywords,"
            "fDescription,fCountry,fSubCategory,fPowered,fServer");
  // The new category is listed last and selected.
  EXPECT_EQ(shown(), QStringList{"News|Table_1"});
  EXPECT_EQ(Main::get().CategoryList->listIndex(), 0);
}

// A new category gets one more than the highest number in use. With 1, 2 and 3 made, deleting 3
// leaves 2 as the highest, so "d" is 3 again; deleting 2 then leaves 1 and 3, so "e" becomes 4 and
// the gap stays.
TEST_F(Categories, NumbersAreGivenAgainOnlyWhenNoHigherOneExists) {
  for (const char* n : {"a", "b", "c"}) ASSERT_TRUE(Dataflow::AddTable(n, "Bookmarks"));
  Dataflow::DeleteTable("Table_3");
  ASSERT_TRUE(Dataflow::AddTable("d", "Bookmarks"));
  EXPECT_EQ(rows(), (QStringList{"1|a|Bookmarks", "2|b|Bookmarks", "3|d|Bookmarks"}));
  Dataflow::DeleteTable("Table_2");
  ASSERT_TRUE(Dataflow::AddTable("e", "Bookmarks"));
  EXPECT_EQ(rows(), (QStringList{"1|a|Bookmarks", "3|d|Bookmarks", "4|e|Bookmarks"}));
  EXPECT_FALSE(tableExists("Table_2"));
  // AddTable reports a table that is already there with a message. None came when 3 was given
  // again, so deleting had dropped Table_3 along with its row.
  EXPECT_EQ(answers.count(), 0);
}

TEST_F(Categories, NamesAreStoredAsTypedEvenWithQuotesOrVeryLong) {
  // The first two would break or end a statement if they were pasted into its text, and the second
  // would then drop the table. The 300 accented letters would show a cut by length.
  const QString names[] = {"it's \"quoted\"", "x'); DROP TABLE Categories; --", QString(300, QChar(0x00E9))};
  for (const QString& name : names) ASSERT_TRUE(Dataflow::AddTable(name, "Bookmarks"));
  EXPECT_EQ(rows(), (QStringList{"1|" + names[0] + "|Bookmarks", "2|" + names[1] + "|Bookmarks",
                                 "3|" + names[2] + "|Bookmarks"}));
}

TEST_F(Categories, RenameAcceptsADuplicateNameAndKeepsTheSelection) {
  ASSERT_TRUE(Dataflow::AddTable("One", "Bookmarks"));
  ASSERT_TRUE(Dataflow::AddTable("Two", "Bookmarks"));
  Main::get().CategoryList->setListIndex(1);
  // The category is found by its table name, never by its displayed name, which is why two may
  // share one.
  Dataflow::RenameTable("Table_2", "One");
  EXPECT_EQ(rows(), (QStringList{"1|One|Bookmarks", "2|One|Bookmarks"}));
  EXPECT_EQ(Main::get().CategoryList->listIndex(), 1);
}

TEST_F(Categories, RenameAndDeleteTakeOnlyTheFirstRowOfTheirNumber) {
  // A file written elsewhere, without the numbers' uniqueness, may list one number twice; the
  // first row is the category.
  Database& tables = *Dataflow::MAXDBTables();
  ASSERT_TRUE(tables.execute("DROP TABLE Categories"));
  ASSERT_TRUE(tables.execute("CREATE TABLE Categories (Connector integer, Display text, Icon binary, Special text)"));
  // The table was just made anew and is empty, so First gets number 1, the number the twin is then
  // given by hand.
  ASSERT_TRUE(Dataflow::AddTable("First", "Bookmarks"));
  ASSERT_TRUE(tables.execute("INSERT INTO Categories (Connector, Display, Special) VALUES (1, 'Twin', 'Bookmarks')"));
  Dataflow::RenameTable("Table_1", "Renamed");
  EXPECT_EQ(rows(), (QStringList{"1|Renamed|Bookmarks", "1|Twin|Bookmarks"}));
  // A delete by number alone would take both rows; the twin must survive it.
  Dataflow::DeleteTable("Table_1");
  EXPECT_EQ(rows(), QStringList{"1|Twin|Bookmarks"});
}

TEST_F(Categories, DeletingMovesTheSelectionAsTheListExpects) {
  for (const char* n : {"a", "b", "c"}) ASSERT_TRUE(Dataflow::AddTable(n, "Bookmarks"));
  ListBox* list = Main::get().CategoryList;
  // Adding selects the newest category, so the first row has to be chosen explicitly.
  list->setListIndex(0);
  Dataflow::DeleteTable("Table_1");  // the selected first row: the next one moves into its place
  EXPECT_EQ(shown(), (QStringList{"b|Table_2", "c|Table_3"}));
  EXPECT_EQ(list->listIndex(), 0);
  list->setListIndex(1);
  Dataflow::DeleteTable("Table_3");  // the last row: the row above is selected
  EXPECT_EQ(list->listIndex(), 0);
  Dataflow::DeleteTable("Table_2");  // the only row: no selection
  EXPECT_EQ(list->rowCount(), 0);
  EXPECT_EQ(list->listIndex(), -1);
  EXPECT_TRUE(rows().isEmpty());
}

TEST_F(Categories, EachViewListsOnlyItsOwnCategoriesIgnoringCase) {
  ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
  // Numbers run across all views: Files is the only category in Downloads but the second made,
  // hence Table_2.
  ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
  // Written past Dataflow, this row has no Table_9 behind it and is not in the list until the view
  // is swapped in again and the list refilled.
  ASSERT_TRUE(
      Dataflow::MAXDBTables()->execute("INSERT INTO Categories (Connector, Display, Special) VALUES (9, 'Loud', "
                                       "'BOOKMARKS')"));
  Tabs::Swap("Downloads");
  EXPECT_EQ(shown(), QStringList{"Files|Table_2"});
  Tabs::Swap("Bookmarks");
  EXPECT_EQ(shown(), (QStringList{"Links|Table_1", "Loud|Table_9"}));
}

TEST_F(Categories, ALeftOverTableIsReportedAndTheCategoryIsStillMade) {
  // Built from the program's own field list, so the left-over table has the columns that the view
  // needs to show its record later.
  ASSERT_TRUE(Dataflow::MaxDB()->execute("Create Table Table_1 (" + Dataflow::FieldString() + ")"));
  ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO Table_1 (fTitle, fHandle) VALUES ('old record', '7')"));
  // False does not mean that nothing was done here: the row is written all the same, as the checks
  // below show.
  EXPECT_FALSE(Dataflow::AddTable("New", "Bookmarks"));
  EXPECT_EQ(answers.texts(), QStringList{"This category name already exists."});
  EXPECT_EQ(rows(), QStringList{"1|New|Bookmarks"});
  // The category sheet comes up on the main window.
  QApplication::processEvents();
  // findChild returns null when there is no sheet, so the check cannot create the one it looks
  // for.
  auto* sheet = Main::get().findChild<Catwindow*>("Catwindow");
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isVisible());
  // And the new category shows the records of the table that was there.
  Tabs::Swap("Bookmarks");
  EXPECT_EQ(Main::get().BookmarkList->rowCount(), 1);
  EXPECT_EQ(Main::get().BookmarkList->cell(0, 0), "old record");
}

TEST_F(Categories, OnlyCategoryTablesCanBeDeletedOrRenamed) {
  ASSERT_TRUE(Dataflow::AddTable("Safe", "Bookmarks"));
  Dataflow::DeleteTable("Categories");
  // This name and the next begin with a valid table name, so a test of the beginning alone would
  // let them through. The first could drop Categories; the condition in the second holds for every
  // row and would rename them all.
  Dataflow::DeleteTable("Table_1; DROP TABLE Categories");
  Dataflow::RenameTable("Table_1 OR 1=1", "x");
  EXPECT_EQ(rows(), QStringList{"1|Safe|Bookmarks"});
  EXPECT_TRUE(tableExists("Table_1"));
}

TEST_F(Categories, TheCategorySheetAddsAndRenames) {
  // The name typed into the sheet as a user does, and its button clicked.
  const auto enter = [](Catwindow& sheet, const QString& name) {
    test::input::click(sheet.EditField1);
    // Select all and Delete empty the field first, so the typed name replaces what was there
    // instead of being added to it.
    test::input::keyToFocus(Qt::Key_A, Qt::ControlModifier);
    test::input::keyToFocus(Qt::Key_Delete);
    test::input::typeText(name);
    test::input::click(sheet.PushButton1);
  };
  const auto add = [] { Catwindow::get().ShowAnd("Enter new category name:", "Add", "Blank", "", QImage()); };
  EXPECT_TRUE(test::whileModal<Catwindow>(add, [&](Catwindow& sheet) {
    enter(sheet, "");  // an empty name does nothing
    // The sheet must also stay open after the empty name, because the next entry is made in the
    // same one.
    EXPECT_TRUE(rows().isEmpty());
    enter(sheet, "From the sheet");
  }));
  EXPECT_EQ(rows(), QStringList{"1|From the sheet|Bookmarks"});
  // A widget given to deleteLater goes only when its posted event is delivered. Delivering it here
  // makes sure that the rename below opens a new sheet.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(Catwindow::exists());
  const auto rename = [] { Catwindow::get().ShowAnd("Rename category:", "Rename", "Table_1", "x", QImage()); };
  EXPECT_TRUE(test::whileModal<Catwindow>(rename, [&](Catwindow& sheet) { enter(sheet, "Renamed"); }));
  EXPECT_EQ(rows(), QStringList{"1|Renamed|Bookmarks"});
}

// Data kept for want of room is tried again now and then until it is stored, also when a
// retry comes while a transaction holds it and that transaction's commit finds no room either.
// A full disk is stood in for by the database's own page limit.
TEST_F(Categories, KeptDataIsStoredOnceThereIsRoomWithoutAnotherWrite) {
  ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
  Database& db = *Dataflow::MaxDB();
  ASSERT_TRUE(db.execute("CREATE TABLE Kept (v BLOB)"));
  auto pages = db.select("PRAGMA page_count");
  ASSERT_TRUE(pages);
  ASSERT_TRUE(db.select("PRAGMA max_page_count = " + pages->idxField(0).toString()));
  // The blob is far larger than a page: with pages of 4096 bytes it needs about eight. The call
  // still succeeds, because the row is kept for later, and hasUnsaved() tells that it is not
  // stored yet.
  ASSERT_TRUE(db.execute("INSERT INTO Kept VALUES (?)", {QByteArray(30000, 'k')}));
  ASSERT_TRUE(db.hasUnsaved());
  // A transaction opened meanwhile holds the kept row past the first retry.
  ASSERT_TRUE(db.begin());
  // qWait keeps the event loop turning, so the timed retry can come while the transaction is open;
  // a plain sleep would hold it back.
  QTest::qWait(2500);
  EXPECT_FALSE(db.commit());
  EXPECT_TRUE(db.hasUnsaved());
  // Raising the limit writes no data, so nothing but a later retry can store the row.
  ASSERT_TRUE(db.select("PRAGMA max_page_count = 1000000"));
  EXPECT_TRUE(test::spinUntil([&] { return !db.hasUnsaved(); })) << "the kept row waits for a write";
  auto stored = db.select("SELECT COUNT(*) FROM Kept");
  ASSERT_TRUE(stored);
  // Both the retry and the commit handled the row, yet it must be stored once, not twice.
  EXPECT_EQ(stored->idxField(0).toInt(), 1);
  // The insert and the commit both found no room, but the user is told a single time.
  EXPECT_EQ(answers.texts().filter("Error MX2023").size(), 1);
}
