/*
 * Sends keys, clicks, menu choices, pastes and drops to the main window, then compares what its
 * lists show with what the database holds. MainInput starts with two categories and three records
 * in the second; EmptyView starts with no category. Pasted and dropped batches come in while the
 * event loop runs, so the tests wait with spinUntil before they count. The `answers` member
 * collects the texts of the messages, which lets a test check that one came or that none did.
 * Steps inside a test build on the state the earlier ones left, so their order matters.
 */
#include "app/Dataflow.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/MainFixture.h"
#include "ui/chrome/MUBookmark.h"
#include "ui/chrome/MenuHandlers.h"
#include "ui/chrome/Switchex.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/dialogs/Processing.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace zol;

namespace {

// Puts the records 11, 12 and 13 into the second category, so that rows 0, 1 and 2 of the list
// read "Page 11", "Page 12" and "Page 13".
class MainInput : public test::TwoCategories {
 protected:
  void SetUp() override {
    TwoCategories::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function. Without this check the
    // inserts would run against a program that did not start or a table that was not made.
    if (HasFatalFailure()) return;
    for (const char* handle : {"11", "12", "13"}) {
      // SQL takes no bound parameter for a table name, so the name is joined into the text while
      // the values are bound.
      ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO " + table + " (fTitle, fHandle) VALUES (?, ?)",
                                             {QString("Page ") + handle, handle}));
    }
    // The records were written straight to the database, so the list has to be refilled before its
    // rows can be clicked.
    Main::get().DebriefList();
  }
};

}  // namespace

TEST_F(MainInput, TheEraseKeyDeletesTheSelectedRowsWithTheirRecords) {
  ListBox* list = Main::get().BookmarkList;
  ASSERT_EQ(list->rowCount(), 3);
  test::input::click(list->viewport(), list->rowRect(1).center());
  test::input::key(list, Qt::Key_Backspace);
  ASSERT_EQ(list->rowCount(), 2);
  // Row 1 was "Page 12"; with it gone, "Page 13" moves up from row 2 to row 1.
  EXPECT_EQ(list->cell(1, 0), "Page 13");
  // Counted in the database as well, since a row could leave the list while its record stayed
  // behind.
  auto rs = Dataflow::MaxDB()->select("SELECT count(*) FROM " + table);
  EXPECT_EQ(rs->idxField(0).toInt(), 2);
  // Another key leaves the rows alone.
  test::input::key(list, Qt::Key_A);
  EXPECT_EQ(list->rowCount(), 2);
}

TEST_F(MainInput, CommandEraseOnTheCategoryListDeletesTheCategoryAtOnce) {
  Main& main = Main::get();
  ListBox* categories = main.CategoryList;
  ASSERT_TRUE(Dataflow::AddTable("Three", "Bookmarks"));
  // The rows are now One, Two and Three, so index 1 is "Two", the category whose records are in
  // `table`.
  categories->setListIndex(1);
  main.activateWindow();
  // Makes the window active for Qt without waiting for the platform's answer; focus and window
  // shortcuts depend on the active window.
  QApplication::setActiveWindow(&main);
  categories->setFocus();
  test::input::key(categories, Qt::Key_Backspace);  // without Command: left to the list
  EXPECT_EQ(categories->rowCount(), 3);
  // Through the shortcut map, where the menu's "Delete" owns the keys.
  test::input::key(categories, Qt::Key_Backspace, Qt::ControlModifier);
  ASSERT_EQ(categories->rowCount(), 2);
  EXPECT_EQ(categories->cell(0, 1), "One");
  EXPECT_EQ(categories->cell(1, 1), "Three");
  EXPECT_EQ(categories->listIndex(), 1) << "the row that takes the deleted one's place";
  EXPECT_FALSE(Dataflow::MaxDB()->tables().contains(table));
  EXPECT_EQ(answers.count(), 0) << "no question is asked";
  // The key named Delete does the same.
  test::input::key(categories, Qt::Key_Delete, Qt::ControlModifier);
  ASSERT_EQ(categories->rowCount(), 1);
  EXPECT_EQ(categories->cell(0, 1), "One");
  // The keys in the bookmark list delete no category.
  main.BookmarkList->setFocus();
  // The call still names the category list. Only the focus differs from the erase above that
  // worked, so the focus is what decides.
  test::input::key(categories, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(categories->rowCount(), 1);
}

// Listbox > Delete and Delete All have no command. The category list has the keyboard from the
// start: a user who chooses Delete with the mouse to remove the bookmarks selected must not lose
// the category with all its records. The items' keys stay the focused list's.
TEST_F(MainInput, TheListboxMenusDeleteItemsDoNothingWhenChosenWhileTheirKeysStayTheLists) {
  Main& main = Main::get();
  ListBox* categories = main.CategoryList;
  ListBox* list = main.BookmarkList;
  const auto records = [&] {
    auto rs = Dataflow::MaxDB()->select("SELECT count(*) FROM " + table);
    // -1 when the query gives no result, which no real count can equal.
    return rs ? rs->idxField(0).toInt() : -1;
  };
  // Collected from the top row down, so the result is in ascending order whatever the order of the
  // clicks.
  const auto selected = [&] {
    QList<int> rows;
    for (int r = 0; r < list->rowCount(); ++r) {
      if (list->isRowSelected(r)) rows << r;
    }
    return rows;
  };
  // The plain click drops any earlier selection and the Ctrl+click adds to it, which leaves row 1
  // unselected between the two.
  const auto selectTwo = [&] {
    test::input::click(list->viewport(), list->rowRect(0).center());
    test::input::click(list->viewport(), list->rowRect(2).center(), Qt::LeftButton, Qt::ControlModifier);
  };
  test::input::activateAsWindowManager(&main);
  for (const bool listFocused : {false, true}) {
    SCOPED_TRACE(listFocused ? "the bookmark list focused" : "the category list focused");
    selectTwo();
    // The keyboard back to the category list, as at start-up: a click on its selected row.
    if (!listFocused) test::input::click(categories->viewport(), categories->rowRect(1).center());
    // selectTwo leaves the keyboard with the bookmark list, so the other case needs the extra
    // click. That click is on the category already selected, and the next line makes sure the two
    // bookmarks stayed selected through it.
    ASSERT_TRUE(listFocused ? list->hasFocus() : categories->hasFocus());
    ASSERT_EQ(selected(), (QList<int>{0, 2}));
    // Both items run on the same selection with nothing restored in between, because neither may
    // change anything.
    for (const char* item : {"BookmarksDelete", "BookmarksDeleteAll"}) {
      SCOPED_TRACE(item);
      ASSERT_TRUE(test::input::chooseMenuItem(&MUBookmark::get(), MUBookmark::get().item(item)));
      EXPECT_EQ(categories->rowCount(), 2);
      EXPECT_TRUE(Dataflow::MaxDB()->tables().contains(table));
      EXPECT_EQ(list->rowCount(), 3);
      EXPECT_EQ(records(), 3);
      EXPECT_EQ(selected(), (QList<int>{0, 2}));
    }
  }
  // The items' keys on the bookmark list delete nothing, as before.
  for (const Qt::KeyboardModifiers mods :
       {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
    test::input::key(list, Qt::Key_Backspace, mods);
    EXPECT_EQ(categories->rowCount(), 2);
    EXPECT_EQ(records(), 3);
  }
  EXPECT_EQ(selected(), (QList<int>{0, 2}));
  // On the category list they delete the selected category at once.
  test::input::click(categories->viewport(), categories->rowRect(1).center());
  // Even with Shift one press takes one category, 2 rows to 1. The press after it comes without a
  // click, so it also relies on the remaining row having become the selected one.
  test::input::key(categories, Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(categories->rowCount(), 1);
  EXPECT_FALSE(Dataflow::MaxDB()->tables().contains(table));
  test::input::key(categories, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(categories->rowCount(), 0);
  EXPECT_EQ(answers.count(), 0);
}

TEST_F(MainInput, TheCategoryListKeepsOneRowSelectedAndNoBatchGoesWithoutATable) {
  Main& main = Main::get();
  ListBox* categories = main.CategoryList;
  ASSERT_EQ(categories->listIndex(), 1);
  const QPoint one = categories->rowRect(0).center();
  const QPoint two = categories->rowRect(1).center();
  // Three row heights under the centre of row 1 is where row 4 would be. Only rows 0 and 1 exist,
  // and the assertion after this confirms that the point hits neither.
  const QPoint below = two + QPoint(0, 3 * categories->rowHeight());
  ASSERT_FALSE(categories->indexAt(below).isValid());
  struct Case {
    const char* what;
    QPoint at;
    Qt::KeyboardModifiers mods;
    int selected;
  };
  // The cases run in this order on one list, each starting from the selection the one before left.
  // Row 1 holds through the first three, row 0 through the next two, and the last returns to row
  // 1, which the paste below needs.
  const Case cases[] = {
      {"Ctrl+click on the selected row", two, Qt::ControlModifier, 1},
      {"click beside the rows", below, {}, 1},
      {"Ctrl+click beside the rows", below, Qt::ControlModifier, 1},
      {"click on another row", one, {}, 0},
      {"Ctrl+click on the newly selected row", one, Qt::ControlModifier, 0},
      {"Ctrl+click on another row", two, Qt::ControlModifier, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::input::click(categories->viewport(), c.at, Qt::LeftButton, c.mods);
    EXPECT_EQ(categories->listIndex(), c.selected);
    // Nowcatz has to agree with the list's index after each click, also after those that change
    // nothing.
    EXPECT_EQ(main.Nowcatz, c.selected);
  }
  // A paste goes into the selected category.
  main.Dryswitch->setValue(false);
  QApplication::clipboard()->setText("http://pasted.example.com/");
  test::pasteIntoMain();
  ASSERT_TRUE(test::spinUntil([&] { return main.BookmarkList->rowCount() == 4; }));
  // A list left without a selection by code takes in no batch: nothing is stored, no row added,
  // no error shown.
  categories->clearSelection();
  test::pasteIntoMain();
  QMimeData dropped;
  dropped.setUrls({QUrl("http://dropped.example.com/")});
  test::input::drop(main.BookmarkList, main.BookmarkList->rect().center(), dropped);
  // Here the wait is meant to run out. It ends early, and fails the test, as soon as a message
  // appears or the row count leaves 4; one wait covers both the paste and the drop.
  EXPECT_FALSE(test::spinUntil([&] { return answers.count() > 0 || main.BookmarkList->rowCount() != 4; }, 500))
      << answers.texts().join("; ").toStdString();
  auto rs = Dataflow::MaxDB()->select("SELECT count(*) FROM " + table);
  EXPECT_EQ(rs->idxField(0).toInt(), 4);
  // The same drop into a selected category comes in.
  test::input::click(categories->viewport(), two);
  // The same data as the refused drop, so the missing selection was the reason it was refused: 4
  // rows become 5.
  test::input::drop(main.BookmarkList, main.BookmarkList->rect().center(), dropped);
  EXPECT_TRUE(test::spinUntil([&] { return main.BookmarkList->rowCount() == 5; }));
}

namespace {

// Counts the times the processing sheet is shown and hidden.
class SheetWatch : public QObject {
 public:
  // Filtering on the application reaches the events of a sheet that is created only later, during
  // the batch.
  SheetWatch() { qApp->installEventFilter(this); }
  ~SheetWatch() override { qApp->removeEventFilter(this); }
  int shows = 0;
  int hides = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched->objectName() == "Processing" && watched->isWidgetType()) {
      if (event->type() == QEvent::Show) ++shows;
      if (event->type() == QEvent::Hide) ++hides;
    }
    // Passes the event on, so that watching does not change how the sheet behaves.
    return false;
  }
};

}  // namespace

TEST_F(MainInput, TheProcessingSheetShowsOncePerBatchAndStaysToItsEnd) {
  Main& main = Main::get();
  main.Dryswitch->setValue(false);  // stored at once, no page is fetched
  QList<QUrl> links;
  // 200 different hosts, drop0 to drop199; with the three records already there the list must
  // reach 203 rows.
  for (int i = 0; i < 200; ++i) links << QUrl(QString("http://drop%1.example.com/").arg(i));
  QMimeData dropped;
  dropped.setUrls(links);
  SheetWatch watch;
  test::input::drop(main.BookmarkList, main.BookmarkList->rect().center(), dropped);
  ASSERT_TRUE(test::spinUntil([&] { return main.BookmarkList->rowCount() == 203; }));
  // The last row can be listed before the sheet has gone, so the hides are counted only after it
  // no longer exists.
  ASSERT_TRUE(test::spinUntil([&] { return !Processing::exists(); }));
  EXPECT_EQ(watch.shows, 1);
  EXPECT_EQ(watch.hides, 1);
}

TEST_F(MainInput, NewCategoryOpensTheCategorySheet) {
  Main::get().activateWindow();
  QApplication::setActiveWindow(&Main::get());
  // The sheet waits until it closes: it is answered once it is up.
  bool answered = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (answered || !Catwindow::exists() || !Catwindow::get().isVisible()) return;
    // Set before the input below, which may let the timer fire again while the sheet is still up;
    // a second run would then answer it twice.
    answered = true;
    Catwindow& sheet = Catwindow::get();
    EXPECT_EQ(sheet.EditField1->text(), "Untitled");
    test::input::click(sheet.EditField1);
    // Selects the whole "Untitled", so that the typed name replaces it instead of being added to
    // it.
    test::input::keyToFocus(Qt::Key_A, Qt::ControlModifier);
    test::input::typeText("Three");
    test::input::click(sheet.PushButton1);
  });
  poll.start(5);
  // Returns only once the sheet has closed, so the timer must already be running here, and the
  // results can be checked right after.
  EXPECT_FALSE(MenuHandlers::dispatch("BookmarksNewCategory"));
  EXPECT_TRUE(answered);
  EXPECT_EQ(Main::get().CategoryList->rowCount(), 3);
}

TEST_F(MainInput, TheWindowMenuSwitchesTheView) {
  ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
  Tabs::Swap("Bookmarks");
  Main& main = Main::get();
  main.activateWindow();
  QApplication::setActiveWindow(&main);
  // By the keys, as a user switches.
  test::input::key(&main, Qt::Key_2, Qt::ControlModifier);
  EXPECT_TRUE(Tabs::isDownloads(Tabs::Active()));
  // Each view lists its own categories: "Files" alone here, One and Two again after the switch
  // back. The first column's heading changes along with them.
  ASSERT_EQ(main.CategoryList->rowCount(), 1);
  EXPECT_EQ(main.CategoryList->cell(0, 1), "Files");
  EXPECT_EQ(main.BookmarkList->heading(0), "Filename");
  test::input::key(&main, Qt::Key_1, Qt::ControlModifier);
  EXPECT_TRUE(Tabs::isBookmarks(Tabs::Active()));
  EXPECT_EQ(main.CategoryList->rowCount(), 2);
  EXPECT_EQ(main.BookmarkList->heading(0), "Title");
  // By the menu items.
  ASSERT_TRUE(test::input::chooseMenuItem(&MUBookmark::get(), MUBookmark::get().item("WindowDownloads")));
  EXPECT_TRUE(Tabs::isDownloads(Tabs::Active()));
  ASSERT_TRUE(test::input::chooseMenuItem(&MUBookmark::get(), MUBookmark::get().item("WindowBookmarks")));
  EXPECT_TRUE(Tabs::isBookmarks(Tabs::Active()));
}

namespace {

// The program started with no category at all.
class EmptyView : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    Tabs::Swap("Bookmarks");
    Main::get().Dryswitch->setValue(false);
  }
  // Gives an empty list both for a table without records and for a query that returns no result.
  static QStringList addresses(const QString& table) {
    QStringList out;
    auto rs = Dataflow::MaxDB()->select("SELECT fAddress FROM " + table);
    for (; rs && !rs->eof(); rs->moveNext()) out << rs->idxField(0).toString();
    return out;
  }
  // Declared before the program and so destroyed after it: it is still there while the program
  // shuts down.
  test::ModalAnswerer answers;
  test::Program program;
};

}  // namespace

TEST_F(EmptyView, APasteMeetingALeftOverTableStillGoesIntoTheNewCategory) {
  // The bookmarks file still holds Table_1 while no category names it.
  ASSERT_TRUE(Dataflow::MaxDB()->execute("Create Table Table_1 (" + Dataflow::FieldString() + ")"));
  QApplication::clipboard()->setText("http://a.example.com/x\nhttp://b.example.com/y");
  test::pasteIntoMain();
  ASSERT_EQ(Main::get().CategoryList->rowCount(), 1);
  EXPECT_EQ(Main::get().CategoryList->cell(0, 1), "Untitled");
  EXPECT_EQ(answers.texts(), QStringList{"This category name already exists."});
  // The category is there as soon as the paste returns, but its records come in later, so they are
  // waited for.
  ASSERT_TRUE(test::spinUntil([] { return addresses("Table_1").size() == 2; }));
  EXPECT_EQ(addresses("Table_1"), (QStringList{"http://a.example.com/", "http://b.example.com/"}));
}

TEST_F(EmptyView, APasteWhoseCategoryCannotBeMadeShowsError1021) {
  // Makes every insert into Categories fail with the text "refused", which the first expected
  // message then carries.
  ASSERT_TRUE(Dataflow::MAXDBTables()->execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON Categories BEGIN SELECT RAISE(FAIL, 'refused'); END"));
  QApplication::clipboard()->setText("http://a.example.com/x");
  test::pasteIntoMain();
  EXPECT_EQ(Main::get().CategoryList->rowCount(), 0);
  EXPECT_EQ(answers.texts(), (QStringList{"refused\nRestart or Reinstall Application.",
                                          "Error MX1021\n\nCategory couldn't be created."}));
  // Gives queued work a turn, so that a batch started in spite of the error would have a chance to
  // show up in the table.
  QApplication::processEvents();
  EXPECT_TRUE(addresses("Table_1").isEmpty());
}
