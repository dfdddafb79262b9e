// The bookmark list as a user works it: keys, contextual clicks and the list's menu, the
// double-click into the browser, and opening a record in the details window.
#include "app/Dataflow.h"
#include "platform/Browser.h"
#include "platform/WindowSystem.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/MainFixture.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/Switchex.h"
#include "ui/details/Details.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace zol;

namespace {

struct Mark {
  const char* handle;
  const char* title;
  const char* address;
};

// Five bookmarks in the second of two categories, and a download category.
class MainList : public test::TwoCategories {
 protected:
  void SetUp() override {
    TwoCategories::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
    const Mark marks[] = {{"11", "Page 11", "http://one.example.com/"},
                          {"12", "Page 12", "www.two.example.com/a"},
                          {"13", "Page 13", "https://three.example.com/b?c=d"},
                          {"14", "Page 14", "ftp://four.example.com/file"},
                          {"15", "Page 15", "http://five.example.com/"}};
    for (const Mark& m : marks) insert(table, m);
    insert("Table_3", {"31", "file.zip", "http://files.example.com/file.zip"});
    insert("Table_3", {"32", "other.zip", "http://files.example.com/other.zip"});
    Tabs::Swap("Bookmarks");
    main().CategoryList->setListIndex(1);
    ASSERT_EQ(list()->rowCount(), 5);
    savedOpener = platform::urlOpener();
    platform::urlOpener() = [this](const QString& address) {
      handed << address;
      return true;
    };
    savedPopUp = NewMenu::popUp();
    // The menu as a user would see it; the item named by `choose` is chosen, none when empty.
    NewMenu::popUp() = [this](QMenu& menu, const QPoint& at, QAction*) -> QAction* {
      ++shown;
      shownAt = at;
      seen.clear();
      QAction* chosen = nullptr;
      for (QAction* action : menu.actions()) {
        seen.push_back({action->isSeparator() ? "-" : action->text(), action->isEnabled(),
                        action->menu() != nullptr});
        if (!action->isSeparator() && action->text() == choose) chosen = action;
      }
      return chosen;
    };
  }
  void TearDown() override {
    platform::urlOpener() = savedOpener;
    NewMenu::popUp() = savedPopUp;
  }

  static void insert(const QString& into, const Mark& m) {
    ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO " + into + " (fTitle, fHandle, fAddress) VALUES (?, ?, ?)",
                                           {QString(m.title), QString(m.handle), QString(m.address)}));
  }
  static Main& main() { return Main::get(); }
  // Switches the view; in "Bookmarks" the second category, with its five rows, is shown.
  static void view(const char* name) {
    Tabs::Swap(name);
    if (Tabs::isBookmarks(name)) Main::get().CategoryList->setListIndex(1);
  }
  static ListBox* list() { return Main::get().BookmarkList; }
  static QList<int> selectedRows() {
    QList<int> rows;
    for (int r = 0; r < list()->rowCount(); ++r) {
      if (list()->isRowSelected(r)) rows << r;
    }
    return rows;
  }
  static void select(const QList<int>& rows) {
    list()->clearSelection();
    for (int r : rows) list()->setRowSelected(r, true);
  }
  static QStringList handles(const QString& of) {
    QStringList out;
    auto rs = Dataflow::MaxDB()->select("SELECT fHandle FROM " + of + " ORDER BY fHandle");
    for (; rs && !rs->eof(); rs->moveNext()) out << rs->idxField(0).toString();
    return out;
  }
  static QPoint rowPoint(int row) { return list()->rowRect(row).center(); }
  // A point of the row's info icon, in the viewport's coordinates.
  static QPoint infoPoint(int row) {
    return {list()->viewport()->mapFrom(list(), QPoint(list()->width() - 25, 0)).x(), rowPoint(row).y()};
  }
  void contextualClick(int row, const QString& item = QString()) {
    choose = item;
    test::input::click(list()->viewport(), rowPoint(row), Qt::RightButton);
  }
  // Once a menu pops up, a click on its item of that text; `chosen` tells that it was there.
  void chooseWhenShown(const QString& item, bool& chosen) {
    chosen = false;
    poll_.disconnect();
    QObject::connect(&poll_, &QTimer::timeout, [this, item, &chosen] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || !menu->isVisible()) return;
      poll_.stop();
      for (QAction* action : menu->actions()) {
        if (action->text() != item) continue;
        chosen = true;
        const QPoint at = menu->actionGeometry(action).center();
        test::input::moveTo(menu, at);
        test::input::click(menu, at);
        return;
      }
      test::input::key(menu, Qt::Key_Escape);  // a menu without the item
    });
    poll_.start(5);
  }
  // A right-click on the row, then a click on the item in the menu that opens.
  void rightClickAndChoose(int row, const QString& item) {
    bool chosen = false;
    chooseWhenShown(item, chosen);
    test::input::click(list()->viewport(), rowPoint(row), Qt::RightButton);
    EXPECT_TRUE(chosen) << item.toStdString();
    poll_.stop();
  }
  // As the platform delivers a double click: a click, then a second press that is the double
  // click, and its release.
  static void doubleClick(Qt::MouseButton button, const QPoint& at) {
    test::input::doubleClick(list()->viewport(), at, button);
  }
  static QString shownHandle() {
    return Details::exists() && Details::get().isVisible() ? Details::get().Taghand->text() : QString();
  }

  struct Seen {
    QString text;
    bool enabled;
    bool submenu;
  };
  QStringList handed;
  platform::UrlOpener savedOpener;
  NewMenu::PopUp savedPopUp;
  QString choose;
  int shown = 0;
  QPoint shownAt;
  std::vector<Seen> seen;
  QTimer poll_;
};

}  // namespace

TEST_F(MainList, TheMenuIsBuiltOnceWithItsSubmenu) {
  NewMenu& context = *main().Context;
  ASSERT_EQ(context.Count(), 10);
  const QStringList texts = {"Launch", "Launch In", "Properties...", "-", "Copy Address",
                             "Paste", "Duplicate", "Delete", "Make Favorite", "Refresh"};
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(context.Text(i), texts[i - 1]) << i;
  EXPECT_EQ(context.TextSize(), 11);
  auto sub = context.Submenu(2);
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->Ref(), main().Subcontext->Ref());
  ASSERT_EQ(sub->Count(), 3);
  EXPECT_EQ(sub->Text(1), "Safari");
  EXPECT_EQ(sub->Text(2), "Firefox");
  EXPECT_EQ(sub->Text(3), "Opera");
  EXPECT_EQ(sub->TextSize(), 11);
  // Switching views again and again neither adds nor removes an item.
  Tabs::Swap("Downloads");
  Tabs::Swap("Bookmarks");
  EXPECT_EQ(context.Count(), 10);
}

TEST_F(MainList, TheItemsAreDimmedPerViewWhateverIsSelected) {
  struct Case {
    const char* view;
    QList<int> selected;  // before the contextual click on row 1
    QList<bool> enabled;  // the ten items as shown
  };
  const QList<bool> inBookmarks = {true, false, true, true, true, true, false, true, false, false};
  const QList<bool> inDownloads = {false, false, false, true, true, true, false, true, false, false};
  const Case cases[] = {
      {"Bookmarks", {}, inBookmarks},
      {"Bookmarks", {0, 3}, inBookmarks},
      {"Downloads", {}, inDownloads},
      {"Downloads", {0}, inDownloads},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.view) + " with " + std::to_string(c.selected.size()) + " selected");
    view(c.view);
    ASSERT_GE(list()->rowCount(), 2);
    select(c.selected);
    shown = 0;
    contextualClick(1);
    ASSERT_EQ(shown, 1);
    ASSERT_EQ(seen.size(), 10u);
    for (int i = 0; i < 10; ++i) {
      // The separator is drawn as a line; its own state does not matter.
      if (i == 3) {
        EXPECT_EQ(seen[static_cast<size_t>(i)].text, "-");
        continue;
      }
      EXPECT_EQ(seen[static_cast<size_t>(i)].enabled, c.enabled[i]) << seen[static_cast<size_t>(i)].text.toStdString();
    }
    EXPECT_TRUE(seen[1].submenu) << "\"Launch In\" carries its submenu, dimmed";
  }
}

TEST_F(MainList, AContextualClickOutsideTheSelectionMakesItsRowTheSelection) {
  struct Case {
    QList<int> before;
    int clicked;
    QList<int> after;
  };
  const Case cases[] = {
      {{1, 2}, 4, {4}},    {{}, 3, {3}},     {{3}, 3, {3}},
      {{1, 2}, 1, {1, 2}},  // inside the selection: kept
      {{1, 2}, 2, {1, 2}}, {{0, 4}, 2, {2}}, {{0, 2, 4}, 4, {0, 2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicked);
    select(c.before);
    shown = 0;
    contextualClick(c.clicked);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(selectedRows(), c.after);
  }
  // The menu stands 10 pixels above the pointer.
  const QPoint pointer = list()->viewport()->mapToGlobal(rowPoint(4));
  contextualClick(4);
  EXPECT_EQ(shownAt, pointer - QPoint(0, 10));
}

// The menu opens with its first item under the pointer: the second click of a quick double
// right-click lands there and must not launch the row. A quick choice by a hand still chooses.
TEST_F(MainList, TheSecondClickOfADoubleClickChoosesNothingInTheMenuItOpened) {
  NewMenu::popUp() = savedPopUp;  // the platform's menu, as a hand meets it
  QWidget* viewport = list()->viewport();
  const QPoint pointer = viewport->mapToGlobal(rowPoint(2));
  bool secondClickMade = false;
  bool openAfterIt = false;
  poll_.disconnect();
  QObject::connect(&poll_, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return;
    if (!secondClickMade) {
      secondClickMade = true;
      test::input::click(menu, menu->mapFromGlobal(pointer), Qt::RightButton);
      return;
    }
    poll_.stop();
    openAfterIt = menu->isVisible();
    test::input::key(menu, Qt::Key_Escape);
  });
  poll_.start(5);
  test::input::click(viewport, rowPoint(2), Qt::RightButton);
  ASSERT_TRUE(test::spinUntil([] { return !QApplication::activePopupWidget(); }));
  EXPECT_TRUE(secondClickMade);
  EXPECT_TRUE(openAfterIt) << "the second click leaves the menu open";
  EXPECT_TRUE(handed.isEmpty()) << "nothing launched";
  QApplication::clipboard()->clear();
  rightClickAndChoose(2, "Copy Address");
  EXPECT_EQ(QApplication::clipboard()->text(), "https://three.example.com/b?c=d");
}

TEST_F(MainList, AContextualClickBelowTheLastRowShowsNothingAndKeepsTheSelection) {
  select({1, 3});
  const QPoint below(20, list()->rowRect(4).bottom() + 30);
  ASSERT_LT(below.y(), list()->viewport()->height());
  test::input::click(list()->viewport(), below, Qt::RightButton);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(selectedRows(), (QList<int>{1, 3}));
}

// Rows selected, a right-click on a row, a command chosen with a click in the menu that opens:
// the command acts on the rows shown selected once the menu is up, never on a row the pointer
// was not on.
TEST_F(MainList, TheMenusCommandsActOnTheRowsShownSelected) {
  NewMenu::popUp() = savedPopUp;  // the platform's own menu, chosen in as a hand does
  struct Case {
    QList<int> selected;
    int clicked;
    const char* command;
    QStringList actedOn;  // handles: rows 0 to 7 hold the bookmarks 11 to 18
  };
  const Case cases[] = {
      {{1, 2}, 5, "Copy Address", {"16"}}, {{1, 2}, 5, "Launch", {"16"}},       {{1, 2}, 5, "Delete", {"16"}},
      {{1, 2}, 2, "Copy Address", {"12"}},  // inside the selection: its first row
      {{1, 2}, 2, "Launch", {"12"}},       {{1, 2}, 2, "Delete", {"12", "13"}}, {{}, 6, "Copy Address", {"17"}},
      {{0, 7}, 7, "Delete", {"11", "18"}}, {{0, 7}, 3, "Launch", {"14"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " after a right-click on row " << c.clicked);
    ASSERT_TRUE(Dataflow::MaxDB()->execute("DELETE FROM " + table));
    for (int n = 11; n <= 18; ++n) {
      const QByteArray handle = QByteArray::number(n);
      const QByteArray address = "http://r" + handle + ".example/";
      insert(table, {handle.constData(), "Page", address.constData()});
    }
    main().DebriefList();
    ASSERT_EQ(list()->rowCount(), 8);
    select(c.selected);
    QApplication::clipboard()->setText("before");
    handed.clear();
    rightClickAndChoose(c.clicked, c.command);
    // The handle of an address "http://r<handle>.example/".
    const auto handleIn = [](const QString& address) { return address.mid(8, 2); };
    QStringList actedOn;
    if (QString(c.command) == "Copy Address") {
      actedOn << handleIn(QApplication::clipboard()->text());
    } else if (QString(c.command) == "Launch") {
      for (const QString& address : handed) actedOn << handleIn(address);
    } else {
      const QStringList left = handles(table);
      for (int n = 11; n <= 18; ++n) {
        if (!left.contains(QString::number(n))) actedOn << QString::number(n);
      }
      QStringList shown;
      for (int r = 0; r < list()->rowCount(); ++r) shown << list()->cellTag(r, 0).toString();
      EXPECT_EQ(shown, left);
    }
    EXPECT_EQ(actedOn, c.actedOn);
  }
  EXPECT_EQ(answers.count(), 0);
}

// The category list's menu acts on the category under the right-click, which it selects.
TEST_F(MainList, TheCategoryMenuActsOnTheCategoryRightClicked) {
  NewMenu::popUp() = savedPopUp;
  ASSERT_TRUE(Dataflow::AddTable("Three", "Bookmarks"));
  ListBox* categories = main().CategoryList;
  struct Case {
    int selected;
    int clicked;
    QStringList left;
  };
  const Case cases[] = {{0, 2, {"One", "Two"}}, {1, 1, {"One"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicked);
    categories->setListIndex(c.selected);
    bool chosen = false;
    chooseWhenShown("Delete", chosen);
    test::input::click(categories->viewport(), categories->rowRect(c.clicked).center(), Qt::RightButton);
    EXPECT_TRUE(chosen);
    QStringList left;
    for (int r = 0; r < categories->rowCount(); ++r) left << categories->cell(r, 1);
    EXPECT_EQ(left, c.left);
  }
}

TEST_F(MainList, TheFirstSelectedRowIsTheLowestWhateverTheOrderOfSelecting) {
  list()->clearSelection();
  list()->setRowSelected(4, true);
  list()->setRowSelected(2, true);
  list()->setRowSelected(3, true);
  EXPECT_EQ(list()->listIndex(), 2);
  // What the menu acts on is that row, also from a contextual click on another selected row.
  choose = "Copy Address";
  test::input::click(list()->viewport(), rowPoint(4), Qt::RightButton);
  EXPECT_EQ(selectedRows(), (QList<int>{2, 3, 4}));
  EXPECT_EQ(QApplication::clipboard()->text(), "https://three.example.com/b?c=d");
}

TEST_F(MainList, CopyAddressPutsTheStoredAddressOnTheClipboardUnchanged) {
  struct Case {
    const char* view;
    int row;
    const char* expected;
  };
  const Case cases[] = {
      {"Bookmarks", 0, "http://one.example.com/"},
      {"Bookmarks", 1, "www.two.example.com/a"},  // no scheme is added
      {"Bookmarks", 2, "https://three.example.com/b?c=d"},
      {"Downloads", 1, "http://files.example.com/other.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    view(c.view);
    QApplication::clipboard()->setText("before");
    contextualClick(c.row, "Copy Address");
    EXPECT_EQ(QApplication::clipboard()->text(), c.expected);
  }
  EXPECT_TRUE(handed.isEmpty());
}

TEST_F(MainList, LaunchAndCopyOnARecordThatIsGoneDoNothing) {
  ASSERT_TRUE(Dataflow::MaxDB()->execute("DELETE FROM " + table + " WHERE fHandle = ?", {QString("13")}));
  QApplication::clipboard()->setText("before");
  contextualClick(2, "Copy Address");
  EXPECT_EQ(QApplication::clipboard()->text(), "before");
  contextualClick(2, "Launch");
  EXPECT_TRUE(handed.isEmpty());
  EXPECT_EQ(answers.count(), 0);
}

TEST_F(MainList, LaunchAndDoubleClickHandOnlyWebAddressesToTheBrowser) {
  struct Case {
    const char* stored;
    std::optional<const char*> handed;
  };
  const Case cases[] = {
      {"http://one.example.com/", "http://one.example.com/"},
      {"https://three.example.com/b?c=d", "https://three.example.com/b?c=d"},
      {"ftp://four.example.com/file", "ftp://four.example.com/file"},
      {"HTTP://Upper.example.com/", "HTTP://Upper.example.com/"},
      {"www.two.example.com/a", "http://www.two.example.com/a"},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"javascript://%0Aalert(1)", std::nullopt},
      {"data:text/html,<script>alert(1)</script>", std::nullopt},
      {"", std::nullopt},
      {"://", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(Dataflow::MaxDB()->execute("UPDATE " + table + " SET fAddress = ? WHERE fHandle = ?",
                                           {QString(c.stored), QString("11")}));
    const QStringList expected = c.handed ? QStringList{*c.handed} : QStringList{};
    // From the menu.
    handed.clear();
    list()->clearSelection();
    contextualClick(0, "Launch");
    EXPECT_EQ(handed, expected);
    // By a double-click on the row.
    handed.clear();
    list()->clearSelection();
    doubleClick(Qt::LeftButton, rowPoint(0));
    EXPECT_EQ(handed, expected);
  }
}

TEST_F(MainList, ADoubleClickInTheDownloadsViewOpensNothing) {
  Tabs::Swap("Downloads");
  ASSERT_EQ(list()->rowCount(), 2);
  doubleClick(Qt::LeftButton, rowPoint(0));
  EXPECT_TRUE(handed.isEmpty());
  // Nor does a contextual double click, which is two contextual clicks.
  doubleClick(Qt::RightButton, rowPoint(0));
  EXPECT_TRUE(handed.isEmpty());
}

TEST_F(MainList, TheEraseKeysAndDeleteItemRemoveEverySelectedRowWithItsRecord) {
  struct Case {
    const char* how;
    QList<int> selected;
    QStringList rowsLeft;  // handles
    int selectedAfter;
  };
  const Case cases[] = {
      {"Backspace", {1, 3}, {"11", "13", "15"}, 1},     {"Delete", {0}, {"12", "13", "14", "15"}, 0},
      {"Delete", {3, 4}, {"11", "12", "13"}, -1},        // nothing stands where the first one stood
      {"menu", {0, 1, 2}, {"11", "12", "13", "15"}, 3},  // the click on row 3 makes it the selection
      {"menu", {1, 3}, {"11", "13", "15"}, 1},           // a click inside the selection keeps it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " of " + std::to_string(c.selected.front()));
    ASSERT_TRUE(Dataflow::MaxDB()->execute("DELETE FROM " + table));
    const Mark marks[] = {{"11", "a", "http://a.example/"}, {"12", "b", "http://b.example/"},
                          {"13", "c", "http://c.example/"}, {"14", "d", "http://d.example/"},
                          {"15", "e", "http://e.example/"}};
    for (const Mark& m : marks) insert(table, m);
    main().DebriefList();
    select(c.selected);
    if (QString(c.how) == "menu") {
      contextualClick(3, "Delete");
    } else {
      list()->setFocus();
      test::input::key(list(), QString(c.how) == "Delete" ? Qt::Key_Delete : Qt::Key_Backspace);
    }
    QStringList rows;
    for (int r = 0; r < list()->rowCount(); ++r) rows << list()->cellTag(r, 0).toString();
    EXPECT_EQ(rows, c.rowsLeft);
    EXPECT_EQ(handles(table), c.rowsLeft);
    EXPECT_EQ(list()->listIndex(), c.selectedAfter);
  }
  EXPECT_EQ(answers.count(), 0) << "no question is asked";
}

TEST_F(MainList, EraseWithNothingSelectedChangesNothing) {
  list()->clearSelection();
  const int beeps = platform::beepCount();
  list()->setFocus();
  test::input::key(list(), Qt::Key_Delete);
  test::input::key(list(), Qt::Key_Backspace);
  EXPECT_EQ(list()->rowCount(), 5);
  EXPECT_EQ(handles(table).size(), 5);
  EXPECT_EQ(platform::beepCount(), beeps) << "the list's key is silent, unlike the action bar";
  EXPECT_EQ(answers.count(), 0);
  // Delete in the Downloads view takes the download's record.
  Tabs::Swap("Downloads");
  test::input::click(list()->viewport(), rowPoint(0));  // the row selected, the list given the keys
  test::input::key(list(), Qt::Key_Backspace);
  EXPECT_EQ(handles("Table_3"), QStringList{"32"});
}

TEST_F(MainList, TheArrowKeysMoveTheOneSelectedRow) {
  struct Case {
    QList<int> before;
    Qt::Key key;
    QList<int> after;
  };
  const Case cases[] = {
      {{}, Qt::Key_Down, {0}},      {{}, Qt::Key_Up, {}},       {{0}, Qt::Key_Up, {0}},
      {{4}, Qt::Key_Down, {4}},     {{2}, Qt::Key_Up, {1}},     {{2}, Qt::Key_Down, {3}},
      {{1, 3}, Qt::Key_Down, {2}},  {{1, 3}, Qt::Key_Up, {0}},  {{2}, Qt::Key_PageDown, {2}},
      {{2}, Qt::Key_End, {2}},      {{2}, Qt::Key_P, {2}},      {{2}, Qt::Key_Home, {2}},
  };
  list()->setFocus();
  for (const Case& c : cases) {
    SCOPED_TRACE(QTest::toString(c.key));
    select(c.before);
    test::input::key(list(), c.key);
    EXPECT_EQ(selectedRows(), c.after);
  }
  // Select all is one of the list's own keys, which do nothing here.
  select({2});
  test::input::key(list(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selectedRows(), QList<int>{2});
  // An empty list stays without a selection.
  main().CategoryList->setListIndex(0);
  ASSERT_EQ(list()->rowCount(), 0);
  test::input::key(list(), Qt::Key_Down);
  EXPECT_EQ(list()->listIndex(), -1);
}

TEST_F(MainList, ReturnAndPropertiesOpenTheFirstSelectedBookmark) {
  select({3, 1});
  list()->setFocus();
  test::input::key(list(), Qt::Key_Return);
  EXPECT_EQ(shownHandle(), "12");
  EXPECT_EQ(Details::get().Tagcat->text(), table);
  Details::get().hide();
  contextualClick(3, "Properties...");  // inside the selection: its first row still
  EXPECT_EQ(shownHandle(), "12");
  Details::get().hide();
  contextualClick(4, "Properties...");  // outside it: row 4 alone becomes the selection
  EXPECT_EQ(shownHandle(), "15");
  Details::get().hide();
  // In the Downloads view neither opens anything.
  Tabs::Swap("Downloads");
  select({0});
  test::input::key(list(), Qt::Key_Return);
  test::input::key(list(), Qt::Key_Enter, Qt::KeypadModifier);
  contextualClick(0, "Properties...");
  EXPECT_EQ(shownHandle(), QString());
}

TEST_F(MainList, TheRecordOpensFromTheCategoryTheListShows) {
  // The category list has lost its selection; the rows are still the second category's.
  main().CategoryList->clearSelection();
  ASSERT_EQ(list()->rowCount(), 5);
  test::input::click(list()->viewport(), rowPoint(0));  // the row selected, the list given the keys
  test::input::key(list(), Qt::Key_Return);
  EXPECT_EQ(shownHandle(), "11");
}

TEST_F(MainList, TheInfoIconOpensTheRowUnderTheRelease) {
  const QPoint press = infoPoint(1);
  const QPoint release = infoPoint(3);
  select({0});
  test::input::press(list()->viewport(), press);
  EXPECT_EQ(selectedRows(), QList<int>{0}) << "the press alone selects nothing";
  test::input::moveTo(list()->viewport(), release);
  test::input::release(list()->viewport(), release);
  EXPECT_EQ(selectedRows(), QList<int>{3});
  EXPECT_EQ(shownHandle(), "14");
  test::input::click(Details::get().PushButton2);
  // A double click on the icon opens the record again, not the browser.
  test::input::doubleClick(list()->viewport(), press);
  EXPECT_TRUE(handed.isEmpty());
  EXPECT_EQ(shownHandle(), "12");
}

// The info icon comes before the menu: a right-click on it opens its row as a click does, and
// does not leave the icon drawn pressed with its release swallowed.
TEST_F(MainList, ARightClickOnTheInfoIconOpensItsRow) {
  select({0});
  shown = 0;
  test::input::click(list()->viewport(), infoPoint(3), Qt::RightButton);
  EXPECT_EQ(shown, 0) << "no menu";
  EXPECT_EQ(selectedRows(), QList<int>{3});
  EXPECT_EQ(shownHandle(), "14");
  test::input::click(Details::get().PushButton2);
  ASSERT_TRUE(test::spinUntil([] { return !Details::get().isVisible(); }));
  // A left button pressed and let go while the right one holds the icon changes nothing.
  QWidget* viewport = list()->viewport();
  test::input::press(viewport, infoPoint(2), Qt::RightButton);
  test::input::click(viewport, rowPoint(4));
  EXPECT_EQ(selectedRows(), QList<int>{3});
  test::input::release(viewport, infoPoint(2), Qt::RightButton);
  EXPECT_EQ(selectedRows(), QList<int>{2});
  EXPECT_EQ(shownHandle(), "13");
}

// Rows selected, a click on another row's info icon: that row alone is the selection behind its
// details, as for a right-click, so a Delete once they are closed takes that row alone.
TEST_F(MainList, AClickOnAnotherRowsInfoIconMakesItsRowTheSelection) {
  QWidget* viewport = list()->viewport();
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    SCOPED_TRACE(button == Qt::LeftButton ? "click" : "right-click");
    ASSERT_EQ(list()->rowCount(), 5);
    test::input::click(viewport, rowPoint(1));
    test::input::click(viewport, rowPoint(2), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(selectedRows(), (QList<int>{1, 2}));
    test::input::click(viewport, infoPoint(4), button);
    ASSERT_EQ(shownHandle(), "15");
    test::input::click(Details::get().PushButton2);  // Cancel
    ASSERT_TRUE(test::spinUntil([] { return !Details::get().isVisible(); }));
    EXPECT_EQ(selectedRows(), QList<int>{4});
    test::input::key(list(), Qt::Key_Backspace);
    EXPECT_EQ(handles(table), (QStringList{"11", "12", "13", "14"}));
    insert(table, {"15", "Page 15", "http://five.example.com/"});
    main().DebriefList();
  }
}

// The Menu key and Shift+F10 reach what a right-click reaches: the focused list's menu opens at
// its selected row, where a right-click on that row opens it, and acts on that row.
TEST_F(MainList, TheMenuKeysOpenTheFocusedListsMenuAtItsSelectedRow) {
  ASSERT_TRUE(Dataflow::AddTable("Three", "Bookmarks"));
  test::input::activateAsWindowManager(&main());
  struct Case {
    const char* view;
    bool menuKey;     // else Shift+F10
    QList<int> rows;  // clicked, the first one alone, the others with Ctrl; none: the list reached with Tab
    int at;           // the row the menu opens at, and the commands act on
    QString copied;
  };
  const Case cases[] = {
      // Tabbed into, nothing clicked: its first row is current, nothing is selected.
      {"Bookmarks", true, {}, 0, "http://one.example.com/"},
      {"Bookmarks", true, {2}, 2, "https://three.example.com/b?c=d"},
      {"Bookmarks", false, {3, 1}, 1, "www.two.example.com/a"},  // the first selected
      // Clicked, then Ctrl+clicked away: the row is current, nothing is selected.
      {"Bookmarks", true, {4, 4}, 4, "http://five.example.com/"},
      {"Downloads", true, {1}, 1, "http://files.example.com/other.zip"},
      {"Downloads", false, {0}, 0, "http://files.example.com/file.zip"},
      {"Downloads", true, {1, 1}, 1, "http://files.example.com/other.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view << (c.menuKey ? " Menu" : " Shift+F10") << " at " << c.at);
    view(c.view);
    bool first = true;
    for (int row : c.rows) {
      test::input::click(list()->viewport(), rowPoint(row), Qt::LeftButton,
                         first ? Qt::NoModifier : Qt::ControlModifier);
      first = false;
    }
    for (int tabs = 0; c.rows.isEmpty() && !list()->hasFocus() && tabs < 20; ++tabs) {
      test::input::keyToFocus(Qt::Key_Tab);
    }
    ASSERT_TRUE(list()->hasFocus());
    if (c.rows.isEmpty() || (c.rows.size() == 2 && c.rows[0] == c.rows[1])) {
      ASSERT_EQ(selectedRows(), QList<int>{});
      ASSERT_EQ(list()->currentIndex().row(), c.at);
    }
    QApplication::clipboard()->setText("before");
    choose = "Copy Address";
    shown = 0;
    if (c.menuKey) {
      test::input::menuKey(list());
    } else {
      test::input::key(list(), Qt::Key_F10, Qt::ShiftModifier);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownAt, list()->viewport()->mapToGlobal(rowPoint(c.at)) - QPoint(0, 10));
    EXPECT_EQ(QApplication::clipboard()->text(), c.copied);
    EXPECT_TRUE(list()->isRowSelected(c.at)) << "the row acted on is shown selected";
  }
  // An empty list has no row to open a menu at: no menu, as a right-click beside the rows.
  view("Bookmarks");
  main().CategoryList->setListIndex(0);
  ASSERT_EQ(list()->rowCount(), 0);
  test::input::click(list()->viewport(), QPoint(40, 40));
  ASSERT_TRUE(list()->hasFocus());
  shown = 0;
  test::input::menuKey(list());
  test::input::key(list(), Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(shown, 0);
  // The category list's menu, at its selected category, acts on it.
  view("Bookmarks");
  ListBox* categories = main().CategoryList;
  struct CategoryCase {
    bool menuKey;  // else Shift+F10
    int row;       // clicked
    bool unselected;
  } categoryCases[] = {{true, 2, false}, {false, 1, true}, {false, 0, false}};
  int left = categories->rowCount();
  for (const CategoryCase& c : categoryCases) {
    SCOPED_TRACE(testing::Message() << (c.menuKey ? "Menu" : "Shift+F10") << " at category " << c.row
                                    << (c.unselected ? ", not selected" : ""));
    const QString name = categories->cell(c.row, 1);
    test::input::click(categories->viewport(), categories->rowRect(c.row).center());
    ASSERT_TRUE(categories->hasFocus());
    // No input takes this list's selection away; a category that could not be made leaves none
    // selected and the row current: not input.
    if (c.unselected) categories->clearSelection();
    const QPoint place = categories->viewport()->mapToGlobal(categories->rowRect(c.row).center()) - QPoint(0, 5);
    choose = "Delete";
    shown = 0;
    if (c.menuKey) {
      test::input::menuKey(categories);
    } else {
      test::input::key(categories, Qt::Key_F10, Qt::ShiftModifier);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownAt, place);
    QStringList names;
    for (int r = 0; r < categories->rowCount(); ++r) names << categories->cell(r, 1);
    EXPECT_FALSE(names.contains(name)) << name.toStdString();
    EXPECT_EQ(names.size(), --left);
  }
  EXPECT_EQ(answers.count(), 0);
}

// A hand that presses the info icon moves a pixel or two before it lets go: those moves must not
// drag a selection from the row clicked before, which the erase key would then delete.
TEST_F(MainList, AnInfoIconPressThatMovesSelectsOnlyTheRowUnderTheRelease) {
  for (int n = 16; n <= 25; ++n) {
    const QByteArray handle = QByteArray::number(n);
    insert(table, {handle.constData(), "Page", "http://more.example.com/"});
  }
  test::resizeContent(700, 600);
  main().DebriefList();
  ASSERT_EQ(list()->rowCount(), 15);
  ASSERT_TRUE(list()->viewport()->rect().contains(rowPoint(14)));
  QWidget* viewport = list()->viewport();
  test::input::click(viewport, rowPoint(11));
  ASSERT_EQ(selectedRows(), QList<int>{11});
  const QPoint icon = infoPoint(2);
  test::input::press(viewport, icon);
  test::input::moveTo(viewport, icon + QPoint(1, 1));
  test::input::moveTo(viewport, icon + QPoint(2, 1));
  test::input::moveTo(viewport, icon + QPoint(3, 2));
  EXPECT_EQ(selectedRows(), QList<int>{11}) << "the moves of the press reach no row";
  test::input::release(viewport, icon + QPoint(3, 2));
  EXPECT_EQ(selectedRows(), QList<int>{2});
  ASSERT_EQ(shownHandle(), "13");
  test::input::click(Details::get().PushButton2);
  ASSERT_TRUE(test::spinUntil([] { return !Details::get().isVisible(); }));
  test::input::key(list(), Qt::Key_Backspace);
  EXPECT_EQ(list()->rowCount(), 14);
  EXPECT_EQ(handles(table).size(), 14);
  EXPECT_FALSE(handles(table).contains("13"));
  // The first click after the icon's press selects its row as any click does.
  test::input::click(viewport, rowPoint(6));
  EXPECT_EQ(selectedRows(), QList<int>{6});
  // A release that never reached the list (the window system lost it) costs no click either.
  test::input::press(viewport, infoPoint(1));
  test::input::moveTo(viewport, rowPoint(8));
  test::input::click(viewport, rowPoint(3));
  EXPECT_EQ(selectedRows(), QList<int>{3});
  // A drag that starts on a row still selects a range.
  test::input::drag(viewport, {rowPoint(4), rowPoint(5), rowPoint(7)});
  EXPECT_EQ(selectedRows(), (QList<int>{4, 5, 6, 7}));
}

TEST_F(MainList, PasteFromTheMenuAddsTheClipboardsAddresses) {
  main().Dryswitch->setValue(false);  // stored at once, no page is fetched
  QApplication::clipboard()->setText("http://new.example.com/x\nhttp://newer.example.com/y");
  contextualClick(0, "Paste");
  ASSERT_TRUE(test::spinUntil([&] { return handles(table).size() == 7; }));
  ASSERT_TRUE(test::spinUntil([&] { return list()->rowCount() == 7; }));
  // Items without an action, chosen all the same, do nothing.
  for (const char* item : {"Launch In", "Duplicate", "Make Favorite", "Refresh"}) contextualClick(0, item);
  EXPECT_EQ(list()->rowCount(), 7);
  EXPECT_TRUE(handed.isEmpty());
}


// A refill that lets other work run between its slices keeps the place the user scrolled to:
// the list laid out with only its first rows must not pull the position back.
TEST_F(MainList, ALongRefillThatYieldsKeepsTheScrollPositionAndTheRow) {
  main().show();
  ASSERT_TRUE(Dataflow::MaxDB()->begin());
  for (int i = 0; i < 9000; ++i) insert(table, {"", "Long row", "http://long.example.com/"});
  ASSERT_TRUE(Dataflow::MaxDB()->commit());
  main().DebriefList();
  ASSERT_TRUE(test::spinUntil([&] { return list()->rowCount() == 9005; }));
  list()->verticalScrollBar()->setValue(8000);
  list()->setListIndex(8005);
  const int scrolled = list()->verticalScrollBar()->value();
  ASSERT_GT(scrolled, 4096);
  // The refill lists its first slice at once and the rest between the window's turns.
  main().DebriefList();
  EXPECT_LT(list()->rowCount(), 9005);
  ASSERT_TRUE(test::spinUntil([&] { return list()->rowCount() == 9005 && list()->listIndex() == 8005; }));
  EXPECT_EQ(list()->verticalScrollBar()->value(), scrolled);
}

// The details window's save refills the list: the list stays where the user scrolled it, away
// from the row he opened, and that row stays selected.
TEST_F(MainList, SavingARowScrolledOutOfSightLeavesTheListWhereTheUserScrolledIt) {
  for (int n = 100; n < 160; ++n) {
    const QByteArray handle = QByteArray::number(n);
    insert(table, {handle.constData(), "More", "http://more.example.com/"});
  }
  test::resizeContent(600, 400);
  main().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
  main().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
  main().DebriefList();
  ASSERT_EQ(list()->rowCount(), 65);
  test::input::click(list()->viewport(), rowPoint(1));
  ASSERT_EQ(selectedRows(), QList<int>{1});
  // Paged down by clicks below the scroll bar's handle, until the row is out of sight.
  QScrollBar* bar = list()->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  for (int i = 0; i < 3; ++i) test::input::click(bar, QPoint(bar->width() / 2, bar->height() - 20));
  const int scrolled = bar->value();
  ASSERT_TRUE(rowPoint(1).y() < 0) << "the selected row is scrolled out of sight";

  test::input::key(list(), Qt::Key_I, Qt::ControlModifier);
  ASSERT_EQ(shownHandle(), "12");
  Details& w = Details::get();
  test::input::click(w.BMTitle);
  test::input::key(w.BMTitle, Qt::Key_End);
  QTest::keyClick(test::input::windowOf(w.BMTitle), '!');
  test::input::click(w.PushButton1);
  ASSERT_FALSE(w.isVisible());
  EXPECT_EQ(list()->cell(1, 0), "Page 12!");
  EXPECT_EQ(bar->value(), scrolled);
  EXPECT_EQ(selectedRows(), QList<int>{1});
}
