// What a screen reader is told while a user works with the keyboard: the row it is on in every
// list, the headings of the lists, the choice of each pop-up menu, the speed the speed slider
// stands for, the revert arrows by what they put back, and the windows the keyboard closes.

#include "app/Dataflow.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/Spoken.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowTour.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/MenuHandlers.h"
#include "ui/chrome/Revertlet.h"
#include "ui/details/Details.h"
#include "ui/dialogs/Collections.h"
#include "ui/dialogs/Legends.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Help.h"
#include "ui/prefs/Settings.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

using namespace zol;
using test::spinUntil;

namespace {

// Qt's own reading of a tree view over the list's rows: the numbering by which the view names
// a row's cell in what it tells screen readers, whatever reading the list itself gives.
class QtsOwnReading {
 public:
  explicit QtsOwnReading(ListBox* list) { view_.setModel(list->model()); }
  QAccessibleInterface* child(int n) { return reading()->child(n); }
  int childCount() { return reading()->childCount(); }

 private:
  // The rows laid out as they are now, as a shown view has them.
  QAccessibleInterface* reading() {
    view_.doItemsLayout();
    return QAccessible::queryAccessibleInterface(&view_);
  }

  QTreeView view_;
};

QAccessibleInterface* readerOf(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }

class ScreenReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    ASSERT_TRUE(test::addWindowFixture());
    Tabs::Swap("Bookmarks");
    ASSERT_TRUE(Dataflow::AddTable("Third", "Bookmarks"));
    Main::get().show();
    test::input::activateAsWindowManager(&Main::get());
  }
  void TearDown() override {
    if (Help::exists()) Help::destroy();
    if (Legends::exists()) Legends::destroy();
  }

  // A list shown in front, its window active, with at least three rows.
  struct ListCase {
    const char* what;
    std::function<ListBox*()> show;
  };
  static std::vector<ListCase> lists() {
    const auto inFront = [](ListBox* list) {
      test::input::activateAsWindowManager(list);
      return list;
    };
    return {
        {"category list", [=] { return inFront(Main::get().CategoryList); }},
        {"bookmark list",
         [=] {
           ListBox* categories = Main::get().CategoryList;
           test::input::click(categories->viewport(), categories->rowRect(0).center());
           return inFront(Main::get().BookmarkList);
         }},
        {"Appearance categories",
         [=] {
           test::showSection("ToolInterface");
           return inFront(test::S().ListBox1);
         }},
        {"import picker",
         [=] {
           Collections& picker = Collections::get();
           for (const char* name : {"Favourites", "Menu", "Reading"}) {
             picker.Collist->addRow(QString::fromLatin1(name));
             picker.Collist->setCellCheck(picker.Collist->lastIndex(), 0, true);
           }
           picker.show();
           return inFront(picker.Collist);
         }},
        {"cookie list",
         [=] {
           EXPECT_TRUE(Details::LoadMark("Table_1", QString::number(qHash(QStringLiteral("http://example.com/")))));
           Details& details = Details::get();
           EXPECT_TRUE(spinUntil([&] { return details.isVisible(); }));
           ListBox* cookies = details.ListBox1;
           cookies->deleteAllRows();
           std::vector<ListRow> rows;
           for (const char* name : {"session", "theme", "visits"}) {
             rows.push_back(cookies->makeRow(QImage(), {QString::fromLatin1(name), "1"}, {}));
           }
           cookies->appendRows(std::move(rows));
           test::input::showTabsOf(cookies);
           return inFront(cookies);
         }},
    };
  }

  test::ModalAnswerer answers_;
  test::Program program_;
};

}  // namespace

// Down from the first row past the last, then Up past the first: after every key the cell a
// screen reader is on is the selected row's, the first and the last row included, and the
// number by which the view tells readers of that cell names that very cell.
TEST_F(ScreenReader, EveryListAnnouncesTheRowItsSelectionIsOn) {
  for (const ListCase& c : lists()) {
    SCOPED_TRACE(c.what);
    ListBox* list = c.show();
    ASSERT_GE(list->rowCount(), 3);
    QtsOwnReading qt(list);
    QAccessibleInterface* table = readerOf(list);
    EXPECT_EQ(table->childCount(), qt.childCount()) << "the view names no child the list lacks";
    test::input::click(list->viewport(), list->rowRect(0).center());
    ASSERT_EQ(list->listIndex(), 0);
    ASSERT_TRUE(list->hasFocus());
    const int rows = list->rowCount();
    std::vector<Qt::Key> keys(rows, Qt::Key_Down);
    keys.insert(keys.end(), rows, Qt::Key_Up);
    for (size_t step = 0; step <= keys.size(); ++step) {
      const int selected = list->listIndex();
      SCOPED_TRACE(testing::Message() << "step " << step << ", row " << selected);
      QAccessibleInterface* focused = table->focusChild();
      ASSERT_NE(focused, nullptr);
      ASSERT_NE(focused->tableCellInterface(), nullptr);
      EXPECT_EQ(focused->tableCellInterface()->rowIndex(), selected);
      const int told = table->indexOfChild(focused);
      EXPECT_EQ(table->child(told), focused);
      QAccessibleInterface* named = qt.child(told);
      ASSERT_NE(named, nullptr);
      ASSERT_NE(named->tableCellInterface(), nullptr);
      EXPECT_EQ(named->tableCellInterface()->rowIndex(), selected);
      EXPECT_EQ(named->tableCellInterface()->columnIndex(), focused->tableCellInterface()->columnIndex());
      if (step < keys.size()) test::input::key(list, keys[step]);
    }
    EXPECT_EQ(list->listIndex(), 0);
  }
}

// The category list is heard by the category's name: the cell the keyboard is on is the one
// that holds the name, never the picture column beside it, however the row was reached, and the
// number by which the view tells readers of it names that cell.
TEST_F(ScreenReader, TheCategoryListIsHeardByTheCategorysName) {
  ListBox* list = Main::get().CategoryList;
  ASSERT_GE(list->rowCount(), 3);
  test::input::activateAsWindowManager(list);
  QAccessibleInterface* table = readerOf(list);
  QtsOwnReading qt(list);
  const auto picturePoint = [list](int row) {
    return QPoint(list->columnViewportPosition(0) + list->columnWidth(0) / 2, list->rowRect(row).center().y());
  };
  struct Step {
    const char* what;
    std::function<void()> input;
    int row;
  };
  const Step steps[] = {
      {"a click on the picture of row 2", [&] { test::input::click(list->viewport(), picturePoint(2)); }, 2},
      {"Up", [&] { test::input::key(list, Qt::Key_Up); }, 1},
      {"a click on the name of row 0", [&] { test::input::click(list->viewport(), list->rowRect(0).center()); }, 0},
      {"Down", [&] { test::input::key(list, Qt::Key_Down); }, 1},
      {"a click on the picture of row 0", [&] { test::input::click(list->viewport(), picturePoint(0)); }, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.input();
    ASSERT_EQ(list->listIndex(), step.row);
    ASSERT_TRUE(list->hasFocus());
    QAccessibleInterface* focused = table->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), list->cell(step.row, 1));
    EXPECT_FALSE(focused->text(QAccessible::Name).isEmpty());
    QAccessibleInterface* told = qt.child(table->indexOfChild(focused));
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->text(QAccessible::Name), list->cell(step.row, 1));
  }
}

// The main list holds the rows of the view shown, and is named for it.
TEST_F(ScreenReader, TheMainListIsNamedForTheViewItShows) {
  ListBox* list = Main::get().BookmarkList;
  EXPECT_EQ(test::spokenName(list), "Bookmarks");
  for (const auto& [key, name] :
       {std::pair{Qt::Key_2, "Downloads"}, {Qt::Key_1, "Bookmarks"}, {Qt::Key_2, "Downloads"}}) {
    test::input::key(&Main::get(), key, Qt::ControlModifier);  // Window > Bookmarks, Window > Downloads
    EXPECT_EQ(test::spokenName(list), name);
  }
}

// The headings are the tables' column headers: children of the table, and each cell's header.
// A list that shows no headings has no header for its cells.
TEST_F(ScreenReader, EveryListsHeadingsAreItsColumnHeaders) {
  struct Case {
    const char* what;
    std::function<ListBox*()> show;
    QStringList headings;
  };
  const Case cases[] = {
      {"bookmark list", lists()[1].show, {"Title", "Hostname"}},
      {"category list", lists()[0].show, {}},
      {"special icons",
       [] {
         test::reveal("ListBox2");
         return test::S().ListBox2;
       },
       {"Icon", "Protocol", "Description"}},
      {"cookie list", lists()[4].show, {"Name", "Content"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListBox* list = c.show();
    ASSERT_GE(list->rowCount(), 1);
    QAccessibleInterface* table = readerOf(list);
    ASSERT_NE(table->tableInterface(), nullptr);
    for (int column = 0; column < list->columnCount(); ++column) {
      QAccessibleTableCellInterface* cell = table->tableInterface()->cellAt(0, column)->tableCellInterface();
      const QList<QAccessibleInterface*> headers = cell->columnHeaderCells();
      if (c.headings.isEmpty()) {
        EXPECT_TRUE(headers.isEmpty()) << column;
        continue;
      }
      ASSERT_EQ(headers.size(), 1) << column;
      EXPECT_EQ(headers[0]->role(), QAccessible::ColumnHeader);
      EXPECT_EQ(headers[0]->text(QAccessible::Name), c.headings.value(column));
      EXPECT_EQ(headers[0]->parent(), table);
      EXPECT_EQ(table->indexOfChild(headers[0]), column);
      EXPECT_EQ(table->child(column), headers[0]);
    }
  }
}

// Each pop-up menu reads as what it chooses and its choice, also after a change; open, its items
// are its child, and the item the keyboard moves to is told.
TEST_F(ScreenReader, EveryPopUpReadsItsChoiceAndTellsItsItemsWhileOpen) {
  struct Case {
    const char* menu;
    const char* name;
    int choose;
  };
  const Case cases[] = {{"PopupMenu1", "Browser", -1},
                        {"PopupMenu32", "Speed bracket", 2},
                        {"PopupMenu29", "City", 3},
                        {"PopupMenu38", "Section", 1},
                        {"PopupMenu24", "Theme", -1}};
  test::showInFront();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.menu);
    auto* menu = test::ctrl<QComboBox>(c.menu);
    ASSERT_NE(menu, nullptr);
    test::reveal(menu);
    if (c.choose >= 0) test::chooseItem(menu, c.choose);
    ASSERT_FALSE(menu->currentText().isEmpty());
    QAccessibleInterface* reader = readerOf(menu);
    EXPECT_EQ(reader->role(), QAccessible::ComboBox);
    EXPECT_EQ(reader->text(QAccessible::Value), menu->currentText());
    EXPECT_EQ(reader->text(QAccessible::Name), QString::fromLatin1(c.name) + ": " + menu->currentText());

    test::input::click(menu);
    ASSERT_TRUE(spinUntil([&] { return menu->view()->isVisible(); }));
    ASSERT_EQ(reader->childCount(), 1);
    QAccessibleInterface* items = reader->child(0);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->object(), menu->view());
    EXPECT_EQ(reader->indexOfChild(items), 0);
    EXPECT_EQ(items->parent(), reader);
    if (menu->count() > 1) {
      const int from = menu->view()->currentIndex().row();
      const int to = from + 1 < menu->count() ? from + 1 : from - 1;
      test::input::key(menu->view(), to > from ? Qt::Key_Down : Qt::Key_Up);
      QAccessibleInterface* item = reader->focusChild();
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->text(QAccessible::Name), menu->itemText(to));
    }
    test::input::key(menu->view(), Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !menu->view()->isVisible(); }));
  }
}

// The speed slider reads the speed it stands for, as the label under it shows it, and a screen
// reader sets it by speed.
TEST_F(ScreenReader, TheSpeedSliderReadsTheSpeedItStandsFor) {
  test::showInFront();
  auto* slider = test::ctrl<QSlider>("Slider1");
  auto* shown = test::ctrl<QLabel>("Speed");
  test::reveal(slider);
  test::input::click(slider, slider->rect().center());
  QAccessibleInterface* reader = readerOf(slider);
  QAccessibleValueInterface* value = reader->valueInterface();
  ASSERT_NE(value, nullptr);
  for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home, Qt::Key_PageUp}) {
    test::input::key(slider, key);
    SCOPED_TRACE(slider->value());
    EXPECT_EQ(reader->text(QAccessible::Value), shown->text());
    EXPECT_EQ(value->currentValue().toInt(), test::S().Gauge);
  }
  EXPECT_EQ(value->minimumValue().toInt(), 28);
  test::input::key(slider, Qt::Key_End);
  EXPECT_EQ(value->maximumValue().toInt(), test::S().Gauge);
  EXPECT_GT(value->maximumValue().toInt(), 30000) << "about 32 Mbit/s, not the position 1179";
  value->setCurrentValue(1024);  // a screen reader's setting, not input
  EXPECT_EQ(shown->text(), "1 Mbps");
  EXPECT_GE(test::S().Gauge, 1024);
}

// Every control's name reads as words without runs of blanks between them (the room a caption
// leaves for a field inside it is not read), and each revert arrow names what it puts
// back: no two arrows are called alike.
TEST_F(ScreenReader, NamesReadWithoutRunsOfBlanksAndEachRevertArrowSaysWhatItPutsBack) {
  test::showInFront();
  for (QWidget* w : test::S().findChildren<QWidget*>()) {
    QAccessibleInterface* reader = readerOf(w);
    if (!reader) continue;
    const QString name = reader->text(QAccessible::Name);
    EXPECT_FALSE(name.trimmed().contains("  "))
        << test::controlName(w).toStdString() << ": \"" << name.toStdString() << '"';
  }
  std::set<QString> names;
  const QList<Revertlet*> arrows = test::S().findChildren<Revertlet*>();
  EXPECT_GE(arrows.size(), 14);
  for (Revertlet* arrow : arrows) {
    const QString name = test::spokenName(arrow);
    EXPECT_TRUE(name.startsWith("Revert ") && name.endsWith(" to Default") && name != "Revert to Default")
        << test::controlName(arrow).toStdString() << ": " << name.toStdString();
    EXPECT_TRUE(names.insert(name).second) << name.toStdString();
  }
  EXPECT_EQ(test::spokenName(test::ctrl<QWidget>("RadioButton32")), "Always Use Download Segments");
}

// The help balloon takes the keyboard when it opens: Escape and Ctrl+W hide it, Tab reaches its
// buttons and Space presses them.
TEST_F(ScreenReader, TheHelpBalloonAnswersTheKeyboard) {
  Help::Explain("Heading", "Body");
  Help& balloon = Help::get();
  EXPECT_TRUE(spinUntil([&] { return QGuiApplication::focusWindow() == balloon.windowHandle(); }));
  test::input::key(&balloon, Qt::Key_Escape);
  EXPECT_FALSE(balloon.isVisible());
  Help::Explain("Heading", "Body");
  test::input::key(&balloon, Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(balloon.isVisible());

  Help::Explain("Heading", "Body");
  std::set<QWidget*> reached;
  for (int i = 0; i < 4; ++i) {
    test::input::key(&balloon, Qt::Key_Tab);
    reached.insert(balloon.focusWidget());
  }
  EXPECT_TRUE(reached.count(balloon.BevelButton1) && reached.count(balloon.BevelButton2) &&
              reached.count(balloon.BevelButton3));
  const auto tabTo = [&](QWidget* button) {
    for (int i = 0; i < 4 && balloon.focusWidget() != button; ++i) test::input::key(&balloon, Qt::Key_Tab);
    return balloon.focusWidget() == button;
  };
  ASSERT_TRUE(tabTo(balloon.BevelButton2));
  test::input::key(&balloon, Qt::Key_Space);
  EXPECT_TRUE(balloon.isVisible()) << "\"<\" changes nothing";
  ASSERT_TRUE(tabTo(balloon.BevelButton1));
  test::input::key(&balloon, Qt::Key_Space);
  EXPECT_FALSE(balloon.isVisible());
}

// Icon Legends opens beside the main window, on its right where the screen has room, else on
// its left, its top at the main window's top; it closes with Escape and with Ctrl+W.
TEST_F(ScreenReader, IconLegendsOpensBesideTheMainWindowAndClosesByKeys) {
  Main& main = Main::get();
  const QRect screen = main.screen()->availableGeometry();
  main.resize(main.minimumSizeHint().expandedTo(QSize(300, 200)).boundedTo(QSize(screen.width() / 2, 400)));
  struct Case {
    int left;
    bool onTheRight;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  };
  const Case cases[] = {{screen.left() + 10, true, Qt::Key_Escape, {}},
                        {screen.right() - main.frameGeometry().width() - 10, false, Qt::Key_W, Qt::ControlModifier}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onTheRight);
    main.move(c.left, screen.top() + 40);
    EXPECT_TRUE(MenuHandlers::dispatch("keys"));
    ASSERT_TRUE(Legends::exists());
    Legends& legends = Legends::get();
    ASSERT_TRUE(spinUntil([&] { return QGuiApplication::focusWindow() == legends.windowHandle(); }));
    const QRect owner = main.frameGeometry();
    const QRect placed = legends.frameGeometry();
    if (c.onTheRight) {
      EXPECT_GT(placed.left(), owner.right());
      EXPECT_LT(placed.left(), owner.right() + 30);
    } else {
      EXPECT_LT(placed.right(), owner.left());
      EXPECT_GT(placed.right(), owner.left() - 30);
    }
    EXPECT_EQ(placed.top(), owner.top());
    test::input::key(&legends, c.key, c.mods);
    EXPECT_FALSE(Legends::exists());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
