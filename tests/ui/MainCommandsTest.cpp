// The category commands (new-category button, gear menu) with their effects on both database
// files, the paste and drop entries, "Get Info…" and the toolbar's items.
#include "app/Additions.h"
#include "app/Dataflow.h"
#include "platform/NetworkStatus.h"
#include "retrieval/Processor.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/MainFixture.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/MUBookmark.h"
#include "ui/chrome/MainTB.h"
#include "ui/chrome/MenuHandlers.h"
#include "ui/chrome/NewMenu.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/Switchex.h"
#include "ui/details/Details.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace zol;
using test::spinUntil;

namespace {

// One row of table "Categories" as stored.
struct Stored {
  qint64 connector;
  QString display;
  QString view;
  bool operator==(const Stored&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stored& s) {
  return out << "{" << s.connector << ", " << s.display.toStdString() << ", " << s.view.toStdString() << "}";
}

std::vector<Stored> structure() {
  std::vector<Stored> out;
  auto rs = Dataflow::MAXDBTables()->select("SELECT Connector, Display, Special FROM Categories ORDER BY rowid");
  for (; rs && !rs->eof(); rs->moveNext()) {
    out.push_back({rs->idxField(0).toLongLong(), rs->idxField(1).toString(), rs->idxField(2).toString()});
  }
  return out;
}

// The category tables of the bookmarks file, in name order.
QStringList tables() {
  QStringList out;
  for (const QString& t : Dataflow::MaxDB()->tables()) {
    if (t.startsWith("Table_")) out << t;
  }
  out.sort();
  return out;
}

QStringList shownCategories() {
  QStringList out;
  for (int r = 0; r < Main::get().CategoryList->rowCount(); ++r) out << Main::get().CategoryList->cell(r, 1);
  return out;
}

QStringList columnOf(const QString& table, const char* column) {
  QStringList out;
  auto rs = Dataflow::MaxDB()->select(QString("SELECT %1 FROM %2 ORDER BY rowid").arg(column, table));
  for (; rs && !rs->eof(); rs->moveNext()) out << rs->idxField(0).toString();
  return out;
}

// What the category sheet showed when it came up.
struct SheetSeen {
  bool shown = false;
  QString prompt, caption, table, name, selected;
  QImage icon;
};

// Answers the category sheet once it is up (it waits until it closes): sees what it shows,
// then types the name and presses its default button, or presses Cancel with no name.
class SheetAnswer {
 public:
  explicit SheetAnswer(std::optional<QString> name) : name_(std::move(name)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (seen.shown || !Catwindow::exists() || !Catwindow::get().isVisible()) return;
      Catwindow& sheet = Catwindow::get();
      seen = {true,
              sheet.StaticText1->text(),
              sheet.PushButton1->text(),
              sheet.TableCode,
              sheet.EditField1->text(),
              sheet.EditField1->selectedText(),
              sheet.Canvas1->Backdrop()};
      if (!name_) {
        test::input::click(sheet.PushButton2);
        return;
      }
      test::input::replaceText(sheet.EditField1, *name_);
      test::input::click(sheet.PushButton1);
      // An empty name keeps the sheet open: it is cancelled then.
      if (sheet.isVisible()) test::input::click(sheet.PushButton2);
    });
    poll_.start(5);
  }
  SheetSeen seen;

 private:
  std::optional<QString> name_;
  QTimer poll_;
};

class CategoryCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    Tabs::Swap("Bookmarks");
    Main::get().Dryswitch->setValue(false);
    saved_ = NewMenu::popUp();
    // The pop-up: what it shows is kept, and the item named by `choose` is chosen.
    NewMenu::popUp() = [this](QMenu& menu, const QPoint& at, QAction* first) -> QAction* {
      shownAt = at;
      items.clear();
      QAction* chosen = nullptr;
      for (QAction* a : menu.actions()) {
        items.push_back({a->isSeparator() ? QString("-") : a->text(), a->isEnabled()});
        if (a->text() == choose && a->isEnabled()) chosen = a;
      }
      firstItem = first ? first->text() : QString();
      pressedWhileUp = Main::get().Canvas23->Backdrop() != Pictures::folder_smart();
      if (releaseInMenu) {
        // The menu takes the mouse: the button comes up over it, outside its items.
        menu.popup(at);
        test::spinUntil([&] { return menu.isVisible(); });
        test::input::release(&menu, QPoint(-5, -5));
        menu.hide();
      }
      return chosen;
    };
  }
  void TearDown() override { NewMenu::popUp() = saved_; }

  // The gear button pressed and released with the left button, `item` chosen in its menu.
  void gear(const QString& item) {
    choose = item;
    QWidget* button = Main::get().Canvas23;
    test::input::press(button, test::input::centreOf(button));
    test::input::release(button, test::input::centreOf(button));
  }

  test::ModalAnswerer answers;
  test::Program program;
  NewMenu::PopUp saved_;
  QString choose;
  QPoint shownAt;
  std::vector<std::pair<QString, bool>> items;
  QString firstItem;
  bool pressedWhileUp = false;
  bool releaseInMenu = false;  // the button comes up while the menu is shown
};

}  // namespace

TEST_F(CategoryCommands, TheGearMenuEnablesRenameAndDeleteOnlyWithASelectedCategory) {
  NewMenu* menu = Main::get().Gear;
  EXPECT_EQ(menu->TextSize(), 11);
  const std::vector<std::pair<QString, bool>> none = {
      {"Properties...", false}, {"Delete", false}, {"-", true}, {"Smart Folders...", false}, {"Sort Order...", false}};
  std::vector<std::pair<QString, bool>> some = none;
  some[0].second = some[1].second = true;
  struct Case {
    bool categories;
    std::vector<std::pair<QString, bool>> items;
  } cases[] = {{false, none}, {true, some}, {false, none}};
  for (const Case& c : cases) {
    if (c.categories) {
      ASSERT_TRUE(Dataflow::AddTable("One", "Bookmarks"));
    } else {
      for (const QString& t : tables()) Dataflow::DeleteTable(t);
    }
    gear(QString());  // dismissed
    EXPECT_EQ(items, c.items) << c.categories;
    EXPECT_EQ(firstItem, "Properties...");
    // Its first item at the pointer's left, 10 pixels above it; the button dark while it is up.
    EXPECT_EQ(shownAt, Main::get().Canvas23->mapToGlobal(test::input::centreOf(Main::get().Canvas23)) - QPoint(0, 10));
    EXPECT_TRUE(pressedWhileUp);
    EXPECT_EQ(Main::get().Canvas23->Backdrop(), Pictures::folder_smart());
  }
  // A release made in the menu never comes to the button: with the button up once the menu has
  // gone, it takes its own look again all the same.
  releaseInMenu = true;
  test::input::press(Main::get().Canvas23, test::input::centreOf(Main::get().Canvas23));
  releaseInMenu = false;
  EXPECT_TRUE(pressedWhileUp);
  EXPECT_EQ(Main::get().Canvas23->Backdrop(), Pictures::folder_smart());
  // A contextual click only darkens the button until it is released.
  items.clear();
  test::input::press(Main::get().Canvas23, test::input::centreOf(Main::get().Canvas23), Qt::RightButton);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(Main::get().Canvas23->Backdrop(),
            Additions::Overlay(Pictures::folder_smart(), Additions::Black, 30));
  test::input::release(Main::get().Canvas23, test::input::centreOf(Main::get().Canvas23), Qt::RightButton);
  EXPECT_EQ(Main::get().Canvas23->Backdrop(), Pictures::folder_smart());
}

// Pressed by a key the gear menu opens at the gear button, wherever the pointer rests; a click
// opens it at the pointer, anywhere on the button.
TEST_F(CategoryCommands, TheGearMenuOpensAtTheButtonWhenAKeyPressesIt) {
  ASSERT_TRUE(Dataflow::AddTable("One", "Bookmarks"));
  Main& main = Main::get();
  Canvas* button = main.Canvas23;
  const QPoint middle = button->mapToGlobal(test::input::centreOf(button)) - QPoint(0, 10);
  test::input::activateAsWindowManager(&main);
  for (int step = 0; step < 40 && main.focusWidget() != button; ++step) test::input::key(&main, Qt::Key_Tab);
  ASSERT_EQ(main.focusWidget(), button);
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
    SCOPED_TRACE(QTest::toString(key));
    test::input::hover(main.BookmarkList->viewport(), QPoint(40, 30));  // the pointer away from the button
    items.clear();
    shownAt = {};
    test::input::key(button, key);
    EXPECT_EQ(items.size(), 5u);
    EXPECT_EQ(shownAt, middle);
    EXPECT_EQ(button->Backdrop(), Pictures::folder_smart());
  }
  // Pressed for a screen reader, likewise.
  shownAt = {};
  EXPECT_TRUE(press(button));
  EXPECT_EQ(shownAt, middle);
  // A click near the button's corner opens it there.
  const QPoint corner(3, 4);
  test::input::click(button, corner);
  EXPECT_EQ(shownAt, button->mapToGlobal(corner) - QPoint(0, 10));
  // A key after the click opens it at the button again, not where the click was.
  test::input::key(button, Qt::Key_Space);
  EXPECT_EQ(shownAt, middle);
}

// The platform's own menu, closed as a hand closes it: the button's pressed look goes with the
// menu, whichever way the menu goes.
TEST_F(CategoryCommands, TheGearButtonTakesItsLookBackHoweverItsMenuCloses) {
  NewMenu::popUp() = saved_;
  ASSERT_TRUE(Dataflow::AddTable("One", "Bookmarks"));
  Canvas* button = Main::get().Canvas23;
  const QPoint on = test::input::centreOf(button);
  // The menu opens with its left edge at the pointer and covers the button right of it.
  const QPoint uncovered(2, on.y());
  QWidget* list = Main::get().BookmarkList->viewport();
  struct Case {
    const char* what;
    std::function<void(QMenu&)> close;  // after the press that opened it has come up on the button
    QWidget* lastReleaseOn;             // where the press that closes it comes up, if one does
  };
  const Case cases[] = {
      {"a second click on the button", [&](QMenu&) { test::input::press(button, uncovered); }, button},
      {"a click beside it", [&](QMenu&) { test::input::press(list, QPoint(5, 5)); }, list},
      {"Escape", [](QMenu& menu) { test::input::key(&menu, Qt::Key_Escape); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int menus = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || !menu->isVisible()) return;
      // A menu opened again by the closing click is put away.
      if (++menus > 1) {
        test::input::key(menu, Qt::Key_Escape);
        return;
      }
      test::input::release(button, on);
      ASSERT_TRUE(menu->isVisible()) << "the release of the opening press leaves the menu up";
      EXPECT_NE(button->Backdrop(), Pictures::folder_smart()) << "pressed while the menu is up";
      c.close(*menu);
    });
    poll.start(5);
    test::input::press(button, on);  // the menu is up until it is closed
    if (c.lastReleaseOn) test::input::release(c.lastReleaseOn, c.lastReleaseOn == button ? uncovered : QPoint(5, 5));
    poll.stop();
    EXPECT_TRUE(spinUntil([] { return !QApplication::activePopupWidget(); }));
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(button->Backdrop(), Pictures::folder_smart());
  }
}

// Add, rename and delete in each view, as a user does them, and what both files hold after.
TEST_F(CategoryCommands, AddRenameAndDeleteChangeBothDatabases) {
  for (const char* view : {"Bookmarks", "Downloads"}) {
    SCOPED_TRACE(view);
    Tabs::Swap(view);
    const qint64 before = structure().empty() ? 0 : structure().back().connector;
    const QString table = "Table_" + QString::number(before + 1);
    {
      // Added by the new-category button: released outside it, the sheet comes all the same.
      SheetAnswer answer(QString("Reading"));
      Canvas* button = Main::get().Canvas22;
      test::input::press(button, test::input::centreOf(button));
      EXPECT_EQ(button->Backdrop(), Additions::Overlay(Pictures::folder_add(), Additions::Black, 30));
      test::input::release(button, QPoint(200, 200));
      ASSERT_TRUE(answer.seen.shown);
      EXPECT_EQ(answer.seen.prompt, "Enter new category name:");
      EXPECT_EQ(answer.seen.caption, "Add");
      EXPECT_EQ(answer.seen.table, "Blank");
      EXPECT_EQ(answer.seen.selected, "Untitled");
      EXPECT_EQ(answer.seen.icon, Additions::DrawPNG("Folder Standard.png"));
      EXPECT_EQ(button->Backdrop(), Pictures::folder_add());
    }
    EXPECT_EQ(structure().back(), (Stored{before + 1, "Reading", view}));
    EXPECT_TRUE(tables().contains(table));
    ASSERT_EQ(shownCategories().last(), "Reading");
    EXPECT_EQ(Main::get().CategoryList->listIndex(), Main::get().CategoryList->lastIndex());
    {
      SheetAnswer answer(QString("Read later"));
      gear("Properties...");
      ASSERT_TRUE(answer.seen.shown);
      EXPECT_EQ(answer.seen.prompt, "Rename category:");
      EXPECT_EQ(answer.seen.caption, "Rename");
      EXPECT_EQ(answer.seen.table, table);
      EXPECT_EQ(answer.seen.selected, "Reading");
      EXPECT_EQ(answer.seen.icon.size(), QSize(16, 16));
      const QImage row = Main::get().CategoryList->rowPicture(Main::get().CategoryList->lastIndex());
      EXPECT_EQ(answer.seen.icon.convertToFormat(QImage::Format_ARGB32),
                row.copy(0, 0, 16, 16).convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_EQ(structure().back(), (Stored{before + 1, "Read later", view}));
    EXPECT_EQ(shownCategories().last(), "Read later");
    EXPECT_TRUE(tables().contains(table)) << "a rename leaves the records where they are";
    gear("Delete");
    EXPECT_FALSE(tables().contains(table));
    for (const Stored& s : structure()) EXPECT_NE(s.connector, before + 1);
    EXPECT_FALSE(shownCategories().contains("Read later"));
    EXPECT_EQ(answers.count(), 0) << "nothing is asked or reported";
  }
}

TEST_F(CategoryCommands, ARenameStoresTheNameAsTyped) {
  ASSERT_TRUE(Dataflow::AddTable("Kept", "Bookmarks"));
  ASSERT_TRUE(Dataflow::AddTable("Renamed", "Bookmarks"));
  ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO Table_2 (fTitle, fHandle) VALUES ('Page', '7')"));
  struct Case {
    const char* what;
    std::optional<QString> typed;
    QString stored;
  } cases[] = {
      {"quotes", QString("Bob's \"best\"'); DROP TABLE Categories; --"),
       QString("Bob's \"best\"'); DROP TABLE Categories; --")},
      {"300 characters", QString(300, QChar('x')), QString(300, QChar('x'))},
      {"not latin", QString::fromUtf8("Закладки ✓"), QString::fromUtf8("Закладки ✓")},
      {"empty: the sheet stays and Cancel stores nothing", QString(), QString::fromUtf8("Закладки ✓")},
      {"cancelled", std::nullopt, QString::fromUtf8("Закладки ✓")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Main::get().CategoryList->setListIndex(1);
    SheetAnswer answer(c.typed);
    gear("Properties...");
    ASSERT_TRUE(answer.seen.shown);
    EXPECT_EQ(structure(), (std::vector<Stored>{{1, "Kept", "Bookmarks"}, {2, c.stored, "Bookmarks"}}));
    EXPECT_EQ(shownCategories(), (QStringList{"Kept", c.stored}));
    EXPECT_EQ(tables(), (QStringList{"Table_1", "Table_2"}));
    EXPECT_EQ(columnOf("Table_2", "fTitle"), QStringList{"Page"});
    EXPECT_EQ(Main::get().CategoryList->listIndex(), 1);
  }
  EXPECT_EQ(answers.count(), 0);
}

TEST_F(CategoryCommands, DeletingKeepsARowSelectedUntilTheLastCategoryGoes) {
  for (const char* name : {"A", "B", "C", "D"}) ASSERT_TRUE(Dataflow::AddTable(name, "Bookmarks"));
  ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
  ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO Table_3 (fTitle, fHandle) VALUES ('In C', '31')"));
  ListBox* list = Main::get().CategoryList;
  struct Case {
    int selected;
    QStringList left;
    int nowSelected;
    QStringList rows;  // the main list after the delete
  } cases[] = {
      {3, {"A", "B", "C"}, 2, {"In C"}},  // the last row: the row above it
      {0, {"B", "C"}, 0, {}},             // another row: the row that takes its place
      {1, {"B"}, 0, {}},
      {0, {}, -1, {}},                    // the only one: nothing left, nothing selected
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    list->setListIndex(c.selected);
    gear("Delete");
    EXPECT_EQ(shownCategories(), c.left);
    EXPECT_EQ(list->listIndex(), c.nowSelected);
    QStringList rows;
    for (int r = 0; r < Main::get().BookmarkList->rowCount(); ++r) rows << Main::get().BookmarkList->cell(r, 0);
    EXPECT_EQ(rows, c.rows);
  }
  // The other view keeps its category and its table.
  EXPECT_EQ(structure(), (std::vector<Stored>{{5, "Files", "Downloads"}}));
  EXPECT_EQ(tables(), QStringList{"Table_5"});
  // A stale menu of a contextual click cannot delete what is not selected.
  Main::get().Gear->setEnabled(2, true);
  choose = "Delete";
  Main::get().Gear->Show(0, 0);
  EXPECT_EQ(tables(), QStringList{"Table_5"});
  EXPECT_EQ(answers.count(), 0);
}

TEST_F(CategoryCommands, TheMenuCommandOpensTheSheetInAddMode) {
  Main& main = Main::get();
  main.activateWindow();
  QApplication::setActiveWindow(&main);
  SheetAnswer answer(QString("By keys"));
  test::input::key(&main, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(answer.seen.shown);
  EXPECT_EQ(answer.seen.prompt, "Enter new category name:");
  EXPECT_EQ(answer.seen.selected, "Untitled");
  EXPECT_EQ(structure(), (std::vector<Stored>{{1, "By keys", "Bookmarks"}}));
  EXPECT_EQ(tables(), QStringList{"Table_1"});
  // Pressed for the screen reader, the gear button pops its menu up too.
  choose.clear();
  items.clear();
  EXPECT_TRUE(press(main.Canvas23));
  EXPECT_EQ(items.size(), 5u);
}

namespace {

// The paste and drop entries, into a view with no category yet.
class Entries : public CategoryCommands {
 protected:
  void SetUp() override {
    CategoryCommands::SetUp();
    QApplication::clipboard()->clear();
  }
  QString write(const QString& name, const QByteArray& data) {
    QFile f(program.home().path() + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return f.fileName();
  }
};

}  // namespace

// A paste whose clipboard gives no text makes nothing and says that the clipboard could not be
// read, once each time.
TEST_F(Entries, APasteWithoutTextChangesNothingAndIsTold) {
  struct Case {
    const char* what;
    std::function<QMimeData*()> data;
  } cases[] = {
      {"empty clipboard", [] { return new QMimeData; }},
      {"empty text", [] {
         auto* d = new QMimeData;
         d->setText(QString());
         return d;
       }},
      {"binary data", [] {
         auto* d = new QMimeData;
         d->setData("application/octet-stream", QByteArray("\x00\x01\xff\xfe http://a.example.com/", 26));
         return d;
       }},
      {"a picture", [] {
         auto* d = new QMimeData;
         QImage picture(4, 4, QImage::Format_ARGB32);
         picture.fill(Qt::red);
         d->setImageData(picture);
         return d;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = answers.count();
    QApplication::clipboard()->setMimeData(c.data());
    test::pasteIntoMain();
    ASSERT_TRUE(spinUntil([&] { return answers.count() == before + 1; }));
    EXPECT_EQ(answers.texts().last(), "Oops, There's a Problem.\nThe clipboard could not be read: nothing was pasted.");
    QTest::qWait(20);
    EXPECT_EQ(answers.count(), before + 1);
    EXPECT_TRUE(structure().empty());
    EXPECT_TRUE(tables().isEmpty());
    EXPECT_EQ(Main::get().CategoryList->rowCount(), 0);
  }
}

TEST_F(Entries, PastedTextGoesIntoANewUntitledCategory) {
  QApplication::clipboard()->setText("http://a.example.com/x\r\nhttp://b.example.com/y\nhttp://c.example.com/z");
  test::pasteIntoMain();
  ASSERT_EQ(shownCategories(), QStringList{"Untitled"});
  EXPECT_EQ(structure(), (std::vector<Stored>{{1, "Untitled", "Bookmarks"}}));
  ASSERT_TRUE(spinUntil([] { return columnOf("Table_1", "fAddress").size() == 3; }));
  EXPECT_EQ(columnOf("Table_1", "fAddress"),
            (QStringList{"http://a.example.com/", "http://b.example.com/", "http://c.example.com/"}));
  // Text with binary bytes in it is taken as lines like any other: the records already there
  // stay, and the window goes on.
  QApplication::clipboard()->setText(QString::fromLatin1("\x01\x02\x7f\xff\r\n\t\x03", 8));
  test::pasteIntoMain();
  QTest::qWait(50);
  EXPECT_EQ(shownCategories(), QStringList{"Untitled"});
  EXPECT_EQ(columnOf("Table_1", "fAddress").mid(0, 3),
            (QStringList{"http://a.example.com/", "http://b.example.com/", "http://c.example.com/"}));
}

namespace {

// Files dropped on the bookmark list from another program, such as a file manager.
void dropFiles(const QStringList& files) {
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  QMimeData data;
  data.setUrls(urls);
  QWidget* list = Main::get().BookmarkList;
  test::input::drop(list, list->rect().center(), data);
}

}  // namespace

TEST_F(Entries, ADropOfFilesThatHoldNoAddressAddsNoRecord) {
  const QString picture = write("picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\0", 12));
  const QString program_ = write("tool.bin", QByteArray(64, '\0'));
  const QString empty = write("empty.url", "");
  const QString plain = write("plain.url", "no shortcut here\r\n");
  const QString site = write("site.url", "[InternetShortcut]\r\nURL=http://d.example.com/page\r\n");
  dropFiles({picture, program_, empty, plain});
  ASSERT_EQ(shownCategories(), QStringList{"Untitled"});
  // The shortcuts without an address say so; the files of other kinds give none silently.
  ASSERT_TRUE(spinUntil([&] { return answers.count() == 2; }));
  EXPECT_EQ(answers.texts(), (QStringList{"\"empty.url\" was not taken: what it holds is no address.",
                                          "\"plain.url\" was not taken: what it holds is no address."}));
  QTest::qWait(50);
  EXPECT_TRUE(columnOf("Table_1", "fAddress").isEmpty());
  EXPECT_EQ(Main::get().BookmarkList->rowCount(), 0);
  // Mixed with a shortcut, only the shortcut's address comes in, into the same category.
  dropFiles({picture, site});
  ASSERT_TRUE(spinUntil([] { return columnOf("Table_1", "fAddress").size() == 1; }));
  EXPECT_EQ(columnOf("Table_1", "fAddress"), QStringList{"http://d.example.com/"});
  EXPECT_EQ(structure().size(), 1u);
  // In the other view its own "Untitled" is made.
  Tabs::Swap("Downloads");
  dropFiles({picture});
  EXPECT_EQ(structure().back(), (Stored{2, "Untitled", "Downloads"}));
  EXPECT_EQ(shownCategories(), QStringList{"Untitled"});
  QTest::qWait(50);
  EXPECT_TRUE(columnOf("Table_2", "fAddress").isEmpty());
  EXPECT_EQ(answers.count(), 2);
}

TEST_F(Entries, ThreePastedAddressesAreRetrievedIntoTheirRows) {
  test::HttpServer server;
  server.setHandler([](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") return test::HttpReply::Text(404, "none");
    return test::HttpReply::Text(200, "<html><head><title>Page " + r.target.mid(1) + "</title></head></html>");
  });
  platform::setNetworkAvailableForTesting(true);
  Main::get().Dryswitch->setValue(true);
  QStringList urls;
  for (const char* path : {"/one", "/two", "/three"}) urls << QString::fromLatin1(server.url(path));
  QApplication::clipboard()->setText(urls.join('\n'));
  test::pasteIntoMain();
  ASSERT_EQ(shownCategories(), QStringList{"Untitled"});
  ListBox* list = Main::get().BookmarkList;
  const auto titles = [list] {
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r) out << list->cell(r, 0);
    return out;
  };
  ASSERT_TRUE(spinUntil([&] { return list->rowCount() == 3; }));
  ASSERT_TRUE(spinUntil([&] {
    return titles() == QStringList({"Page one", "Page two", "Page three"});
  })) << titles().join(", ").toStdString();
  // The record is written back once the favicon's fetch has ended too.
  EXPECT_TRUE(spinUntil([] {
    return columnOf("Table_1", "fTitle") == QStringList({"Page one", "Page two", "Page three"});
  })) << columnOf("Table_1", "fTitle").join(", ").toStdString();
}

namespace {

class WindowCommands : public CategoryCommands {
 protected:
  void SetUp() override {
    CategoryCommands::SetUp();
    Tabs::Swap("Downloads");
    ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
    ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO Table_1 (fTitle, fHandle, fProcessed) VALUES ('f', '31', 1)"));
    Tabs::Swap("Bookmarks");
    ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
    for (const char* handle : {"21", "22", "23"}) {
      ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO Table_2 (fTitle, fHandle, fProcessed) VALUES (?, ?, ?)",
                                             {QString("Page ") + handle, handle, QString(handle) == "22" ? 0 : 1}));
    }
    Main::get().DebriefList();
  }
};

}  // namespace

TEST_F(WindowCommands, GetInfoOpensTheFirstSelectedBookmark) {
  struct Case {
    const char* view;
    std::vector<int> selected;
    const char* shown;  // the handle the details window shows; empty for none
  } cases[] = {
      {"Bookmarks", {}, ""},
      {"Bookmarks", {1}, "22"},
      {"Bookmarks", {1, 2}, "22"},
      {"Downloads", {0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view << " " << c.selected.size());
    Tabs::Swap(c.view);
    if (Details::exists()) Details::get().hide();
    ListBox* list = Main::get().BookmarkList;
    list->clearSelection();
    for (int row : c.selected) list->setRowSelected(row, true);
    test::input::activateAsWindowManager(&Main::get());
    test::input::key(&Main::get(), Qt::Key_I, Qt::ControlModifier);
    if (*c.shown) {
      ASSERT_TRUE(Details::exists());
      EXPECT_TRUE(Details::get().isVisible());
      EXPECT_EQ(Details::get().Taghand->text(), c.shown);
      EXPECT_EQ(Details::get().Tagcat->text(), "Table_2");
    } else {
      EXPECT_TRUE(!Details::exists() || !Details::get().isVisible());
    }
  }
  EXPECT_EQ(answers.count(), 0);
}

TEST_F(WindowCommands, EachToolbarItemDoesWhatItsNameSays) {
  Main& main = Main::get();
  ASSERT_TRUE(test::loaderDone());
  struct Case {
    const char* name;
    bool settings;       // the preferences window comes up
    QStringList handles;  // the records left in the selected bookmark category
  } cases[] = {
      {"TBStatz", false, {"21", "22", "23"}},  {"ToolItem2", false, {"21", "22", "23"}},
      {"TBPause", false, {"21", "22", "23"}},  {"ToolItem1", false, {"21", "22", "23"}},
      {"ToolItem4", false, {"21", "22", "23"}}, {"ToolItem6", false, {"21", "22", "23"}},
      {"ToolItem5", false, {"21", "22", "23"}}, {"TBSidebar", false, {"21", "22", "23"}},
      {"TBSettings", true, {"21", "22", "23"}},
      // In the bookmarks view the clean-up takes the records whose retrieval never ended.
      {"TBCleanup", false, {"21", "23"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings::get().hide();
    test::input::click(main.MainTB1->widgetForAction(main.MainTB1->findChild<QAction*>(c.name)));
    EXPECT_EQ(Settings::get().isVisible(), c.settings);
    EXPECT_EQ(columnOf("Table_2", "fHandle"), c.handles);
    EXPECT_EQ(main.BookmarkList->rowCount(), c.handles.size());
  }
  // The downloads' category is not touched by a clean-up in another view.
  EXPECT_EQ(columnOf("Table_1", "fHandle"), QStringList{"31"});
  EXPECT_EQ(answers.count(), 0);
}
