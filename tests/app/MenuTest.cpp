/*
 * Checks the menu bar's items on their own, then sends menu commands to a started program, mostly
 * by name through MenuHandlers::dispatch. Quit, Close and Paste depend on Manager::WindowFront, a
 * shared string that the tests set themselves. A quit has two stages: App reports Quitting as soon
 * as dispatch returns, while the close routine runs later from the event loop and is awaited
 * through Main::QuitDone. The windows opened from the menu are single instances that must end with
 * the run. The last test quits in a child process, because that quit ends the process itself.
 */
#include "app/App.h"
#include "app/Dataflow.h"
#include "platform/Browser.h"
#include "prefs/Cache.h"
#include "program/AppWiring.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/MUBookmark.h"
#include "ui/chrome/MenuHandlers.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/WindowFront.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/Legends.h"
#include "ui/dialogs/Service.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Help.h"
#include "ui/prefs/Settings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

using namespace zol;

TEST(MenuBar, ItemsCarryTheirNamesTextsAndShortcuts) {
  MUBookmark& bar = MUBookmark::get();
  struct Item {
    // The key of the item, the same string that MenuHandlers::dispatch takes.
    const char* name;
    const char* text;
    const char* shortcut;
  } items[] = {
      {"FileAbout", "About Tarnquill", ""},
      {"BookmarksNewCategory", "New Category\u2026", "Ctrl+Shift+N"},
      {"FileNewBookmark", "Add Bookmark", "Ctrl+N"},
      {"ExportBookmarksAsHTML", "As HTML", ""},
      {"FileClose", "Close", "Ctrl+W"},
      {"FileAppkFileQuit", "Quit", "Ctrl+Q"},
      {"EditPaste", "&Paste", "Ctrl+V"},
      {"EditSettings", "Preferences", ""},
      {"ViewOptions", "Show Columns\u2026", "Ctrl+J"},
      {"BookmarksDelete", "Delete", "Ctrl+Backspace"},
      {"WindowMinimizy", "Minimize", "Ctrl+M"},
      {"WindowDownloads", "Downloads", "Ctrl+2"},
      {"HelpZolvaneForums", "Zolvane Forum", ""},
      {"keys", "Icon Legends", ""},
  };
  for (const Item& i : items) {
    QAction* a = bar.item(i.name);
    ASSERT_NE(a, nullptr) << i.name;
    // The ellipsis is held in the narrow literal as UTF-8 bytes, hence fromUtf8.
    EXPECT_EQ(a->text(), QString::fromUtf8(i.text)) << i.name;
    // An empty string gives an empty key sequence, so the items listed with "" are checked to have
    // no shortcut.
    EXPECT_EQ(a->shortcut(), QKeySequence(i.shortcut)) << i.name;
  }
  QStringList menus;
  for (QAction* a : bar.actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Listbox", "Window", "&Help"}));
  // This command has a handler but no item in the bar; it can be reached by name, as the next test
  // does.
  EXPECT_EQ(bar.item("scodes"), nullptr);
  // No program owns the bar in this test, so it is removed here and does not live on into the next
  // one.
  MUBookmark::destroy();
}

namespace {
class AppMenus : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program.start()); }
  // Constructed before the program and destroyed after it, so it covers the shutdown too.
  test::ModalAnswerer answers;
  test::Program program;
};
}  // namespace

TEST_F(AppMenus, EveryApplicationHandlerIsRegisteredEvenWithoutAnItem) {
  for (const char* name : {"EditPaste", "EditSettings", "FileAppkFileQuit", "FileClose", "HelpZolvaneForums",
                           "FileAbout", "scodes", "keys"}) {
    EXPECT_TRUE(MenuHandlers::hasAppHandler(name)) << name;
  }
  EXPECT_TRUE(MenuHandlers::dispatch("scodes"));
  EXPECT_TRUE(MenuHandlers::dispatch("keys"));
  // The result does not tell whether a handler was found: FileAbout is registered and opens its
  // window, yet gives false just as an unhandled name does. That is why registration is checked
  // with hasAppHandler above.
  EXPECT_FALSE(MenuHandlers::dispatch("FileAbout"));
  EXPECT_FALSE(MenuHandlers::dispatch("ExportBookmarksAsHTML"));  // nothing handles it
}

TEST_F(AppMenus, HelpForumOpensItsAddressThroughTheBrowserSeam) {
  QStringList opened;
  const platform::UrlOpener saved = platform::urlOpener();
  // urlOpener() returns a reference, so assigning to it replaces the opener with one that only
  // notes the address, and no browser starts.
  platform::urlOpener() = [&](const QString& address) {
    opened << address;
    return true;
  };
  // Chosen as a user does: the menu bar's "Help", then the item in the menu that drops down.
  Main& main = Main::get();
  main.show();
  // The clicks below aim at positions taken from the bar's layout, so the window has to be on
  // screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  MUBookmark& bar = MUBookmark::get();
  ASSERT_TRUE(bar.isVisible());
  QMenu* help = bar.menu("HelpMenu");
  ASSERT_NE(help, nullptr);
  // A menu in the bar is represented by its menuAction, whose rectangle is in the bar's own
  // coordinates.
  test::input::click(&bar, bar.actionGeometry(help->menuAction()).center());
  ASSERT_TRUE(test::spinUntil([&] { return help->isVisible(); }));
  test::input::click(help, help->actionGeometry(bar.item("HelpZolvaneForums")).center());
  ASSERT_TRUE(test::spinUntil([&] { return !opened.isEmpty(); }));
  EXPECT_EQ(opened, QStringList{App::forumAddress()});
  platform::urlOpener() = saved;
}

TEST_F(AppMenus, QuitWithTheMainWindowInFrontRunsTheCloseRoutine) {
  // The handlers go by this string, so setting it spares the test from depending on which window
  // the system really activates.
  Manager::WindowFront = "Main";
  // A second window is opened so that its closing shows what the close routine did, beyond the
  // flag that it is done.
  Settings::get().show();
  EXPECT_FALSE(MenuHandlers::dispatch("FileAppkFileQuit"));
  EXPECT_TRUE(App::get().Quitting());
  // The close routine runs from the event loop, once the menu's handler has returned.
  ASSERT_TRUE(test::spinUntil([] { return Main::QuitDone(); }));
  EXPECT_FALSE(Settings::get().isVisible());
}

TEST_F(AppMenus, CloseAndPasteActOnlyWhileTheMainWindowIsInFront) {
  Manager::WindowFront = "Settings";
  // There has to be something to paste: with an empty clipboard, the missing category below would
  // prove nothing.
  QApplication::clipboard()->setText("http://127.0.0.1/");
  EXPECT_FALSE(MenuHandlers::dispatch("EditPaste"));
  EXPECT_EQ(Main::get().CategoryList->rowCount(), 0);  // no "Untitled" made
  EXPECT_FALSE(MenuHandlers::dispatch("FileClose"));
  EXPECT_FALSE(App::get().Quitting());
  Manager::WindowFront = "Main";
  // The clipboard is unchanged and only the front window differs. With no category to take the
  // address, pasting makes "Untitled" first.
  MenuHandlers::dispatch("EditPaste");
  ASSERT_EQ(Main::get().CategoryList->rowCount(), 1);
  EXPECT_EQ(Main::get().CategoryList->cell(0, 1), "Untitled");
  // Close on the main window is a quit of the whole application, not just the hiding of a window.
  MenuHandlers::dispatch("FileClose");
  EXPECT_TRUE(App::get().Quitting());
}

TEST_F(AppMenus, AnOpenedDocumentGoesToTheFirstBookmarkCategory) {
  // This category takes Table_1 and its view is made the active one, which gives the addresses a
  // wrong place to land if the view were not changed.
  ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
  Tabs::Swap("Downloads");
  Main::get().Dryswitch->setValue(false);  // stored at once, without retrieval
  QFile list(program.home().path() + "/list.txt");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("http://one.example.com/a\nhttp://two.example.com/b\n");
  // Closing writes out QFile's buffer, so the whole list is on disk before it is opened by name.
  list.close();
  AppWiring::Event_OpenDocument(list.fileName());
  EXPECT_TRUE(Tabs::isBookmarks(Tabs::Active()));
  ASSERT_EQ(Main::get().CategoryList->rowCount(), 1);
  EXPECT_EQ(Main::get().CategoryList->cell(0, 1), "Untitled");
  EXPECT_EQ(Main::get().CategoryList->listIndex(), 0);
  // The addresses land in that category, not in the view that was active.
  const QString untitled = Main::get().selectedTable();
  const auto addresses = [](const QString& table) {
    QStringList out;
    auto rs = Dataflow::MaxDB()->select("SELECT fAddress FROM " + table);
    for (; rs && !rs->eof(); rs->moveNext()) out << rs->idxField(0).toString();
    return out;
  };
  // The records need not be there when the handler returns, so the test waits for both before
  // comparing them.
  ASSERT_TRUE(test::spinUntil([&] { return addresses(untitled).size() == 2; }));
  EXPECT_EQ(addresses(untitled), (QStringList{"http://one.example.com/", "http://two.example.com/"}));
  EXPECT_TRUE(addresses("Table_1").isEmpty()) << "the Downloads category got nothing";
}

TEST_F(AppMenus, TheAboutCodesAndLegendsWindowsAreOneInstanceEach) {
  struct Case {
    const char* item;
    // Plain function pointers let one loop serve three unrelated classes. The lambdas capture
    // nothing, so they convert to such pointers, and they turn each class's reference into a
    // common QWidget pointer.
    QWidget* (*get)();
    bool (*exists)();
    void (*destroy)();
  };
  const Case cases[] = {
      {"FileAbout", [] { return static_cast<QWidget*>(&About::get()); }, &About::exists, &About::destroy},
      {"scodes", [] { return static_cast<QWidget*>(&Service::get()); }, &Service::exists, &Service::destroy},
      {"keys", [] { return static_cast<QWidget*>(&Legends::get()); }, &Legends::exists, &Legends::destroy},
  };
  for (const Case& c : cases) {
    MenuHandlers::dispatch(c.item);
    // Asked before get(), because a get() that makes a missing window would hide a command that
    // opened nothing.
    ASSERT_TRUE(c.exists()) << c.item;
    QWidget* shown = c.get();
    EXPECT_TRUE(shown->isVisible()) << c.item;
    MenuHandlers::dispatch(c.item);
    EXPECT_EQ(c.get(), shown) << c.item;
    c.destroy();
    EXPECT_FALSE(c.exists()) << c.item;
    MenuHandlers::dispatch(c.item);  // made anew, not the deleted one
    // The new window may be given the freed one's address, so it is checked by being visible and
    // not by comparing pointers.
    EXPECT_TRUE(c.get()->isVisible()) << c.item;
    c.destroy();
  }
}

// The legends window floats: the main window owns it for the window system, which keeps it
// above that window; and Command-Q in it quits as in every other window.
TEST_F(AppMenus, IconLegendsFloatsAboveTheMainWindowAndCommandQQuitsInIt) {
  Main& main = Main::get();
  main.show();
  MenuHandlers::dispatch("keys");
  Legends& legends = Legends::get();
  ASSERT_TRUE(legends.isVisible());
  // A widget has a window handle only once its native window is made, and the owner that the
  // window system knows is set between these handles, not between the widgets.
  ASSERT_NE(legends.windowHandle(), nullptr);
  EXPECT_EQ(legends.windowHandle()->transientParent(), main.windowHandle());
  // Qt::Tool is made of several bits, and testFlag is true only when all of them are set.
  EXPECT_TRUE(legends.windowFlags().testFlag(Qt::Tool));
  // Activation is a request that the window system may grant late or ignore, so it is repeated
  // until the window is active.
  ASSERT_TRUE(test::spinUntil([&] {
    legends.activateWindow();
    return QApplication::activeWindow() == &legends;
  }));
  // Becomes null when the window is deleted. The reference above dangles from then on, so only
  // this pointer may be used after the quit.
  QPointer<Legends> shown = &legends;
  // On macOS, Qt reports the Command key as ControlModifier.
  test::input::key(&legends, Qt::Key_Q, Qt::ControlModifier);
  ASSERT_TRUE(test::spinUntil([] { return Main::QuitDone(); }));
  EXPECT_TRUE(App::get().Quitting());
  // Closed in front of the main window, and deleted.
  EXPECT_TRUE(test::spinUntil([&] { return shown.isNull(); }));
}

// The windows of their own, without an owner, end with the run as the main window does.
TEST_F(AppMenus, WindowsOfTheirOwnEndWithTheRun) {
  MenuHandlers::dispatch("keys");
  MenuHandlers::dispatch("scodes");
  MenuHandlers::dispatch("FileAbout");
  Help::Explain(Help::retrievalTitle(), Help::retrievalBody());
  // Taken before the run stops: asking get() afterwards could make new windows instead of showing
  // what became of these.
  const std::vector<QPointer<QWidget>> windows{&Legends::get(), &Service::get(), &About::get(), &Help::get()};
  program.stop();
  for (const QPointer<QWidget>& w : windows) EXPECT_TRUE(w.isNull());
}

TEST(AppMenusDeathTest, QuitWithNoWindowInFrontEndsTheProcessAtOnce) {
  // In this style the child is forked at the statement and carries on with the program already
  // started, instead of running the test again from its beginning.
  GTEST_FLAG_SET(death_test_style, "fast");
  test::Program program;
  {
    test::ModalAnswerer answers;
    ASSERT_TRUE(program.start());
  }
  // The close routine saves the preferences: a quit that ran it before ending would leave
  // the file behind.
  const QString prefs = Cache::PrefsFile();
  // Starting may have written the file already. With it removed, a file found at the end can only
  // come from the quit.
  QFile::remove(prefs);
  ASSERT_FALSE(QFile::exists(prefs));
  // The quit must end the child with code 0. Should dispatch return instead, _Exit(3) ends it with
  // another code and the test fails.
  EXPECT_EXIT(
      {
        Manager::WindowFront.clear();
        MenuHandlers::dispatch("FileAppkFileQuit");
        std::_Exit(3);
      },
      testing::ExitedWithCode(0), "");
  // Parent and child share the disk, so a file saved by the child would be seen here.
  EXPECT_FALSE(QFile::exists(prefs)) << "the quit saved the preferences before ending";
}
