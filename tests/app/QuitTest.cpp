// Quitting as the program does it: each case runs the program's own start-up, event loop and
// shut-down in a child process, so that its exit code, and a crash, are seen.
#include "app/App.h"
#include "app/Dataflow.h"
#include "app/Items.h"
#include "app/PictureBytes.h"
#include "app/Prompts.h"
#include "app/Writeback.h"
#include "platform/Fiber.h"
#include "program/RunProgram.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/ReadOnlyPlace.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowInput.h"
#include "tests/support/XServer.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/Reentry.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/chrome/WindowFront.h"
#include "ui/details/Details.h"
#include "ui/details/Showcase.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/Bookmark.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/dialogs/Collections.h"
#include "ui/dialogs/Columns.h"
#include "ui/dialogs/Legends.h"
#include "ui/dialogs/Messages.h"
#include "ui/dialogs/Messenger.h"
#include "ui/dialogs/Permission.h"
#include "ui/dialogs/PlainAlert.h"
#include "ui/dialogs/Service.h"
#include "ui/main/Main.h"
#include "ui/prefs/Dontrename.h"
#include "ui/prefs/Help.h"
#include "ui/prefs/Settings.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <tuple>

#include <sys/wait.h>
#include <unistd.h>

using namespace zol;

namespace {

const QString kHandle = QStringLiteral("1700000000421");
const QString kWrittenBack = QStringLiteral("written.back.example");

// Polls until `ready` gives a window, then does `act` with it once.
void whenReady(std::function<QWidget*()> ready, std::function<void(QWidget&)> act) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, ready, act] {
    QWidget* w = ready();
    if (!w || !w->isVisible()) return;
    // Keys of the window's own shortcuts reach it while it is the active window.
    if (QApplication::activeWindow() != w->window()) {
      w->window()->activateWindow();
      return;
    }
    poll->stop();
    act(*w);
  });
  poll->start(10);
}

// One category with one bookmark whose fetch is under way; its table's name.
QString addBookmark() {
  Dataflow::AddTable("Links", "Bookmarks");
  const QString table = Main::get().selectedTable();
  Dataflow::InsertMark(table, kHandle, "http://127.0.0.1/");
  return table;
}

// The write-back of a finished fetch, in the transaction that is committed a little later.
void writeBack(const QString& table) {
  Dataflow::Retrieved found;
  found.hostname = kWrittenBack;
  Dataflow::WriteRetrieved(table, kHandle, found);
}

QSqlDatabase openData(const test::TempHome& home, const QString& connection) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
  db.setDatabaseName(home.supportFolder() + "/data/bookmarks.data");
  db.open();
  return db;
}

// Stores plain records into the one category table that a first run left, in one go, as a
// long category the next start has to list.
void fillCategory(const test::TempHome& home, int rows) {
  {
    QSqlDatabase db = openData(home, "quit-fill");
    ASSERT_TRUE(db.isOpen());
    QString table;
    for (const QString& t : db.tables()) {
      if (t.startsWith("Table_")) table = t;
    }
    ASSERT_FALSE(table.isEmpty());
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO " + table + " (fHandle, fAddress, fTitle, fHostname, fProcessed) VALUES (?, ?, ?, ?, 1)");
    for (int i = 0; i < rows; ++i) {
      q.addBindValue(QString::number(1800000000000LL + i));
      q.addBindValue(QString("http://127.0.0.1/%1").arg(i));
      q.addBindValue(QString("Page %1").arg(i));
      q.addBindValue("127.0.0.1");
      ASSERT_TRUE(q.exec());
    }
    ASSERT_TRUE(db.commit());
  }
  QSqlDatabase::removeDatabase("quit-fill");
}

// Record i of fillCategory as storedRecords gives it.
QString deleteRecord(int i) {
  const QString handle = QString::number(1800000000000LL + i);
  return handle + " Page " + QString::number(i) + " 127.0.0.1";
}

// Runs a query on every category table of the file the program left, over a connection of
// its own that is taken down again.
void eachCategoryTable(const test::TempHome& home, const std::function<void(QSqlQuery&, const QString&)>& each) {
  {
    QSqlDatabase db = openData(home, "quit-check");
    for (const QString& table : db.tables()) {
      if (!table.startsWith("Table_")) continue;
      QSqlQuery q(db);
      each(q, table);
    }
  }
  QSqlDatabase::removeDatabase("quit-check");
}

// The host name stored for the bookmark, read from the file after the program ended.
QString storedHostname(const test::TempHome& home) {
  QString found;
  eachCategoryTable(home, [&](QSqlQuery& q, const QString& table) {
    q.prepare("SELECT fHostname FROM " + table + " WHERE fHandle = ?");
    q.addBindValue(kHandle);
    if (q.exec() && q.next()) found = q.value(0).toString();
  });
  return found;
}

// The records of the category tables as the file holds them: handle, title and host.
QStringList storedRecords(const test::TempHome& home) {
  QStringList found;
  eachCategoryTable(home, [&](QSqlQuery& q, const QString& table) {
    q.exec("SELECT fHandle, fTitle, fHostname FROM " + table + " ORDER BY rowid");
    while (q.next()) found << q.value(0).toString() + " " + q.value(1).toString() + " " + q.value(2).toString();
  });
  return found;
}

struct FrontWindow {
  const char* name;
  // Opens the window (it may wait, as a modal message does).
  std::function<void()> open;
  // The window in front once it shows; null until then.
  std::function<QWidget*()> front;
};

// Each case by its name in the lines of the test run and its failures.
void PrintTo(const FrontWindow& c, std::ostream* out) { *out << c.name; }

template <class W>
QWidget* shown() {
  return W::exists() ? &W::get() : nullptr;
}

QWidget* modalMessage() { return qobject_cast<Messages*>(QApplication::activeModalWidget()); }

void openDetails() {
  Details::LoadMark(Main::get().selectedTable(), kHandle);
  Details::get().show();
}

const FrontWindow kFrontWindows[] = {
    {"MainWindow", [] {}, [] { return static_cast<QWidget*>(&Main::get()); }},
    {"NewEntrySheet", [] { Bookmark::get().ShowWithin(&Main::get()); }, shown<Bookmark>},
    {"LogInSheet", [] { Permission::get(); }, shown<Permission>},
    {"ColumnChooser", [] { Columns::get().ShowWithin(&Main::get()); }, shown<Columns>},
    {"Preferences", [] { Settings::get().show(); }, shown<Settings>},
    {"About", [] { About::get().setVisible(true); }, shown<About>},
    {"ServiceCodes", [] { Service::get().show(); }, shown<Service>},
    {"HelpBalloon", [] { Help::Explain(Help::retrievalTitle(), Help::retrievalBody()); }, shown<Help>},
    {"CollectionPicker",
     [] {
       Settings::get().show();
       Collections::get().ShowWithin(&Settings::get());
     },
     shown<Collections>},
    {"DetailsWindow", openDetails, shown<Details>},
    {"IconChooser",
     [] {
       openDetails();
       Showcase::get().ShowWithin(&Details::get());
     },
     shown<Showcase>},
    {"MessageOnDetails",
     [] {
       openDetails();
       // Shown on the window in front, and waits for its answer.
       Details::get().activateWindow();
       QTimer::singleShot(50, qApp, [] { Messenger::Display("Select Cookie"); });
     },
     modalMessage},
    {"IconLegends", [] { Legends::get().show(); }, shown<Legends>},
};

class QuitFromWindow : public ::testing::TestWithParam<FrontWindow> {};

}  // namespace

// Command-Q in whatever window is in front closes the windows, saves, writes what waits to be
// written, closes the databases and ends the program with 0.
TEST_P(QuitFromWindow, CommandQEndsTheProgramWithZeroAndKeepsTheWaitingWriteBack) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const FrontWindow& c = GetParam();
  test::TempHome home;
  EXPECT_EXIT(test::runProgramHere([&c] {
                const QString table = addBookmark();
                c.open();
                whenReady(c.front, [table](QWidget& front) {
                  writeBack(table);
                  test::input::key(&front, Qt::Key_Q, Qt::ControlModifier);
                });
              }),
              testing::ExitedWithCode(0), "")
      << c.name;
  EXPECT_EQ(storedHostname(home), kWrittenBack) << c.name;
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, QuitFromWindow, testing::ValuesIn(kFrontWindows),
                         [](const testing::TestParamInfo<FrontWindow>& info) { return std::string(info.param.name); });

namespace {

// The message shown and waiting for its answer whose text holds `text`; null until then.
QWidget* messageSaying(const QString& text) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->isModal() && w->accessibleName().contains(text)) return w;
  }
  return nullptr;
}

// A screen reader's press of a control, which runs what its click runs without the pointer, and
// so also on a window that a modal message blocks.
void pressAsScreenReader(QWidget* control) {
  QAccessible::setActive(true);
  QAccessibleInterface* a = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
  QAccessibleActionInterface* actions = a ? a->actionInterface() : nullptr;
  if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) std::_Exit(8);
  actions->doAction(QAccessibleActionInterface::pressAction());
}

// The browser's bookmarks with one collection, for the import's picker.
void putSafariBookmarks(const test::TempHome& home) {
  QDir().mkpath(home.path() + "/Library/Safari");
  QFile f(home.path() + "/Library/Safari/Bookmarks.plist");
  if (!f.open(QIODevice::WriteOnly)) return;
  f.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n"
      "<key>Children</key>\n<array>\n<dict>\n<key>Children</key>\n<array>\n<dict>\n"
      "<key>URLString</key>\n<string>http://127.0.0.1:1/a</string>\n</dict>\n</array>\n"
      "<key>Title</key>\n<string>BookmarksBar</string>\n</dict>\n</array>\n</dict>\n</plist>\n");
}

// Preferences > Initial Setup > Import, then the picker's Import, through the windows.
void importThroughThePicker() {
  Settings::get().show();
  whenReady(shown<Settings>, [](QWidget&) {
    test::showSection("ToolInitial");
    test::showInitialPage(2);
    test::clickOn("BevelButton7");
    // The picker's input waits until the import that lists it has ended.
    const auto listed = [] { return Reentry::running(&Settings::get(), "Import") ? nullptr : shown<Collections>(); };
    whenReady(listed, [](QWidget&) { test::input::click(Collections::get().pImport); });
  });
}

// A handler of a window whose message is up when that window is closed through the
// accessibility interface, as a screen reader presses its Cancel: the handler goes on, once the
// message has gone, in a window that is no more.
struct MessageOverAClosedWindow {
  const char* name;
  bool readOnlyData;  // the bookmark data cannot be written
  void (*open)();     // through the windows, up to the handler's message
  const char* message;
  QWidget* (*waiting)();  // the window whose handler waits for the message
  QWidget* (*cancel)();   // the Cancel that closes it, or the window it belongs to
};

void PrintTo(const MessageOverAClosedWindow& c, std::ostream* out) { *out << c.name; }

const MessageOverAClosedWindow kMessagesOverClosedWindows[] = {
    {"ImportPicker", true, importThroughThePicker, "The category was not made", shown<Collections>,
     [] { return Settings::get().control("PushButton6"); }},
    {"NewEntrySheet", false,
     [] {
       whenReady([] { return static_cast<QWidget*>(&Main::get()); },
                 [](QWidget& main) {
                   test::input::key(&main, Qt::Key_N, Qt::ControlModifier);
                   whenReady(shown<Bookmark>, [](QWidget& sheet) { test::input::key(&sheet, Qt::Key_Return); });
                 });
     },
     "Address cannot be empty.", shown<Bookmark>, [] { return findControl(&Bookmark::get(), "CanCaption"); }},
    {"CategorySheet", true,
     [] {
       whenReady([] { return static_cast<QWidget*>(&Main::get()); },
                 [](QWidget& main) {
                   whenReady(shown<Catwindow>,
                             [](QWidget& sheet) { test::input::clickControl(&sheet, "PushButton1"); });
                   test::input::clickControl(&main, "Canvas22");
                 });
     },
     "The category was not made", shown<Catwindow>, [] { return findControl(&Catwindow::get(), "PushButton2"); }},
};

// What ends the message: a quit, however asked, or its OK.
struct EndOfMessage {
  const char* name;
  void (*end)(QWidget* message);
  bool quits;
};

void PrintTo(const EndOfMessage& e, std::ostream* out) { *out << e.name; }

const EndOfMessage kEndsOfMessage[] = {
    {"CommandQ", [](QWidget* message) { test::input::key(message, Qt::Key_Q, Qt::ControlModifier); }, true},
    {"SIGTERM", [](QWidget*) { ::kill(::getpid(), SIGTERM); }, true},
    {"OK", [](QWidget* message) { test::input::key(message, Qt::Key_Return); }, false},
};

class QuitOverAMessage : public ::testing::TestWithParam<std::tuple<MessageOverAClosedWindow, EndOfMessage>> {};

// The program's run of a case, in a process of its own: the message up, the window beneath it
// closed, then the message ended.
[[noreturn]] void runOverAMessage(const MessageOverAClosedWindow& c, const EndOfMessage& e) {
  // The start says the data cannot be written: answered as it comes, before the script.
  auto* told = new QTimer(qApp);
  QObject::connect(told, &QTimer::timeout, [told] {
    if (QWidget* alert = messageSaying("can be read but not written")) {
      told->stop();
      test::input::key(alert, Qt::Key_Return);
    }
  });
  told->start(10);
  test::runProgramHere([&c, &e] {
    c.open();
    whenReady([&c] { return messageSaying(QString::fromLatin1(c.message)); },
              [&c, &e](QWidget&) {
                const QPointer<QWidget> waiting = c.waiting();
                if (!waiting) std::_Exit(9);
                pressAsScreenReader(c.cancel());
                // Once that window has gone (a modal one is deleted only when its own wait
                // ends), the message is ended.
                whenReady(
                    [waiting, &c] {
                      return waiting && waiting->isVisible() ? nullptr : messageSaying(QString::fromLatin1(c.message));
                    },
                    [&e](QWidget& message) {
                      e.end(&message);
                      if (e.quits) return;
                      // No window is activated here: the keyboard comes back by itself.
                      auto* back = new QTimer(qApp);
                      QObject::connect(back, &QTimer::timeout, [back] {
                        QWidget* focus = QApplication::focusWidget();
                        if (QApplication::activeWindow() != &Main::get() || !focus || focus->window() != &Main::get())
                          return;
                        back->stop();
                        test::input::key(focus, Qt::Key_Q, Qt::ControlModifier);
                      });
                      back->start(10);
                    });
              });
  });
}

// The home of a case, laid out by a first run: the browser's bookmarks, and its data made
// unwritable (held) where the case asks for it; false, with the reason, where that cannot be made.
bool homeFor(const MessageOverAClosedWindow& c, const test::TempHome& home, std::unique_ptr<test::ReadOnlyPlace>& held,
             QString* why) {
  putSafariBookmarks(home);
  if (!c.readOnlyData) return true;
  held = std::make_unique<test::ReadOnlyPlace>(home.supportFolder() + "/data/bookmarks.data");
  *why = held->why();
  return held->made();
}

}  // namespace

// The window beneath a handler's message closed through the accessibility interface while the
// message waits: a quit asked then, by Command-Q or SIGTERM, ends the program with 0, with nothing
// used after it was freed. Answered instead, the message leaves the keyboard with the main window,
// without a click: Command-Q, given to the window that has the keyboard, ends the program.
TEST_P(QuitOverAMessage, EndsWithZeroAndTheKeyboardComesBackToTheMainWindow) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const MessageOverAClosedWindow& c = std::get<0>(GetParam());
  const EndOfMessage& e = std::get<1>(GetParam());
  test::TempHome home;
  // A first run lays out the data files.
  EXPECT_EXIT(test::runProgramHere([] { Main::get().CloseRoutine(); }), testing::ExitedWithCode(0), "");
  std::unique_ptr<test::ReadOnlyPlace> held;
  QString why;
  if (!homeFor(c, home, held, &why)) GTEST_SKIP() << why.toStdString();
  EXPECT_EXIT(runOverAMessage(c, e), testing::ExitedWithCode(0), "") << c.name << " " << e.name;
}

// The program's part of the next test, on the X server that test starts.
TEST(KeyboardAfterAMessage, DISABLED_RunsOnTheXServer) {
  const QString name = qEnvironmentVariable("ZOL_TEST_MESSAGE_CASE");
  if (name == QLatin1String("first run")) test::runProgramHere([] { Main::get().CloseRoutine(); });
  for (const MessageOverAClosedWindow& c : kMessagesOverClosedWindows) {
    if (name == QLatin1String(c.name)) runOverAMessage(c, kEndsOfMessage[2]);
  }
  GTEST_SKIP() << "started by KeyboardAfterAMessage.ComesBackToTheMainWindowOnAnXServer";
}

// As the window system gives it: an X server without a window manager gives the keyboard to no
// window of its own accord once the window that had it is gone, so the main window has it only
// where the program hands it over.
TEST(KeyboardAfterAMessage, ComesBackToTheMainWindowOnAnXServer) {
  const test::XServer x;
  if (!x.installed()) GTEST_SKIP() << "no Xvfb";
  ASSERT_FALSE(x.display().isEmpty());
  // Each run is a process of its own, started afresh: none is forked from this one, whose
  // threads (the X server's reader among them) a fork would not take along.
  const auto run = [&x](const QString& what) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x.display());
    env.insert("ZOL_TEST_MESSAGE_CASE", what);
    program.setProcessEnvironment(env);
    test::startDisabledTest(program, "KeyboardAfterAMessage.DISABLED_RunsOnTheXServer");
    if (!program.waitForStarted(test::kHangMs) ||
        !program.waitForFinished(static_cast<int>(test::kRunHangSeconds + 10) * 1000)) {
      return QString("did not end");
    }
    return program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0
               ? QString()
               : QString::number(program.exitCode()) + ": " +
                     QString::fromLocal8Bit(program.readAllStandardError().right(2000));
  };
  for (const MessageOverAClosedWindow& c : kMessagesOverClosedWindows) {
    test::TempHome home;
    ASSERT_EQ(run("first run"), QString()) << c.name;
    std::unique_ptr<test::ReadOnlyPlace> held;
    QString why;
    if (!homeFor(c, home, held, &why)) GTEST_SKIP() << why.toStdString();
    EXPECT_EQ(run(QString::fromLatin1(c.name)), QString()) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Handlers, QuitOverAMessage,
                         testing::Combine(testing::ValuesIn(kMessagesOverClosedWindows),
                                          testing::ValuesIn(kEndsOfMessage)),
                         [](const testing::TestParamInfo<std::tuple<MessageOverAClosedWindow, EndOfMessage>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Command-Q as the window system gives it, to the control that has the keyboard: a pop-up menu
// takes typed letters as a search, and must still let the quit through to its window.
TEST(QuitFromAControl, CommandQOnAFocusedPopUpMenuEndsTheProgramWithZero) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::TempHome home;
  EXPECT_EXIT(test::runProgramHere([] {
                const QString table = addBookmark();
                Settings::get().show();
                whenReady(shown<Settings>, [table](QWidget& front) {
                  Settings& settings = static_cast<Settings&>(front);
                  Dontrename* bar = settings.MyToolbar;
                  for (int i = 0; i < bar->count(); ++i) {
                    if (Dontrename::nameOf(bar->Item(i)) == "ToolSections") {
                      test::input::click(bar->widgetForAction(bar->Item(i)));
                    }
                  }
                  QComboBox* menu = settings.PopupMenu38;
                  if (!menu->isVisible()) std::_Exit(3);
                  menu->setFocus(Qt::OtherFocusReason);
                  if (QApplication::focusWidget() != menu) std::_Exit(4);
                  writeBack(table);
                  test::input::key(&front, Qt::Key_Q, Qt::ControlModifier);
                });
              }),
              testing::ExitedWithCode(0), "");
  EXPECT_EQ(storedHostname(home), kWrittenBack);
}

// A click on the main window while the details window is up, which the window manager answers by
// activating the main window, leaves the keyboard with the details window: Command-Q, sent to the
// window that has the keyboard, ends the program with 0 and keeps the waiting write-back.
TEST(QuitAfterAClick, CommandQAfterAClickOnTheMainWindowUnderTheDetailsWindowEndsTheProgramWithZero) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::TempHome home;
  EXPECT_EXIT(test::runProgramHere([] {
                const QString table = addBookmark();
                openDetails();
                whenReady(shown<Details>, [table](QWidget& details) {
                  Main& main = Main::get();
                  test::input::click(main.BookmarkList->viewport(), QPoint(10, 10));
                  test::input::activateAsWindowManager(&main);
                  // The user's next key comes after the window system has settled.
                  test::spinUntil([&] { return QGuiApplication::focusWindow() == details.windowHandle(); }, 2000);
                  writeBack(table);
                  test::input::keyToFocus(Qt::Key_Q, Qt::ControlModifier);
                });
              }),
              testing::ExitedWithCode(0), "");
  EXPECT_EQ(storedHostname(home), kWrittenBack);
}

namespace {

// Asks for the quit as a user does: Command-Q through the main window's shortcuts, or its close box.
struct QuitGesture {
  const char* name;
  void (*quit)();
};

void PrintTo(const QuitGesture& g, std::ostream* out) { *out << g.name; }

const QuitGesture kGestures[] = {
    {"CommandQ", [] { test::input::key(&Main::get(), Qt::Key_Q, Qt::ControlModifier); }},
    {"CloseBox", [] { Main::get().windowHandle()->close(); }},
};

class QuitDuringStartUp : public ::testing::TestWithParam<QuitGesture> {};

}  // namespace

// A long category fills the list at start-up, showing the window with its first rows at once
// and reading the rest between the event loop's turns: a quit asked for meanwhile ends the
// program, and the fill stops on it.
TEST_P(QuitDuringStartUp, EndsTheProgramOnceTheLoopRunsAndStopsTheFill) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const QuitGesture& g = GetParam();
  test::TempHome home;
  // A first run lays out the support folder and leaves one category shown.
  EXPECT_EXIT(test::runProgramHere([] {
                addBookmark();
                Main::get().CloseRoutine();
              }),
              testing::ExitedWithCode(0), "");
  // Each turn of the event loop lists at most as many rows again as the list shows, the first
  // 4096: asked for while a quarter is listed, the quit comes with more still to read, however
  // fast the machine.
  constexpr int kRows = 65536;
  fillCategory(home, kRows);
  if (HasFatalFailure()) return;

  EXPECT_EXIT(
      {
        alarm(test::kRunHangSeconds);
        auto* poll = new QTimer(qApp);
        bool asked = false;
        QObject::connect(poll, &QTimer::timeout, [poll, &asked, g] {
          // The window shows its first rows while the rest is read.
          if (!Main::exists() || !Main::get().isVisible() || Main::get().BookmarkList->rowCount() == 0) return;
          poll->stop();
          // The window manager makes the new window the active one at once: waiting for it
          // to come by itself could let a fast machine read the whole category first.
          test::input::activateAsWindowManager(&Main::get());
          asked = Main::get().BookmarkList->rowCount() <= kRows / 4 && Manager::WindowFront == "Main";
          g.quit();
        });
        poll->start(0);
        int code = RunProgram(*static_cast<QApplication*>(QCoreApplication::instance()), {});
        // Asked for while the fill went on, and the fill did not read on to the end.
        if (!asked) code = 5;
        if (!Main::exists() || Main::get().BookmarkList->rowCount() >= kRows) code = 6;
        std::_Exit(code);
      },
      testing::ExitedWithCode(0), "")
      << g.name;
}

INSTANTIATE_TEST_SUITE_P(Gestures, QuitDuringStartUp, testing::ValuesIn(kGestures),
                         [](const testing::TestParamInfo<QuitGesture>& info) { return std::string(info.param.name); });

// A later start of the program while the running copy shows no window brings that window back.
TEST(SecondStart, BringsBackTheHiddenMainWindow) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::TempHome home;
  EXPECT_EXIT(test::runProgramHere([] {
                Main::get().hide();
                // Started as a user starts it; it hands over to this copy and ends.
                const QByteArray path = test::builtProgram("zol-tarnquill").toLocal8Bit();
                const pid_t second = fork();
                if (second == 0) {
                  execl(path.constData(), path.constData(), static_cast<char*>(nullptr));
                  _exit(127);
                }
                whenReady([] { return Main::get().isVisible() ? static_cast<QWidget*>(&Main::get()) : nullptr; },
                          [second](QWidget&) {
                            int status = 0;
                            const bool ended =
                                waitpid(second, &status, 0) == second && WIFEXITED(status) && WEXITSTATUS(status) == 0;
                            if (!ended) std::_Exit(7);
                            Main::get().CloseRoutine();
                          });
              }),
              testing::ExitedWithCode(0), "");
}

// Command-Q during a long delete stops it between two slices: the program ends with 0, every
// record is deleted or intact, and the next start lists those left.
TEST(QuitDuringDelete, EndsTheProgramWithZeroAndLeavesWholeRecords) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::TempHome home;
  EXPECT_EXIT(test::runProgramHere([] {
                Dataflow::AddTable("Links", "Bookmarks");
                Main::get().CloseRoutine();
              }),
              testing::ExitedWithCode(0), "");
  // The deleted rows leave the list once they are an eighth of those it shows, and each slice
  // deletes at most twice as many as the one before: asked for once the first rows have gone,
  // the quit comes with most records still to delete, however fast the machine.
  constexpr int kRows = 20000;
  fillCategory(home, kRows);
  if (HasFatalFailure()) return;

  // Every row selected, Backspace, and Command-Q once the first rows have gone.
  EXPECT_EXIT(test::runProgramHere([] {
                whenReady(
                    [] {
                      Main& main = Main::get();
                      return main.BookmarkList->rowCount() == kRows ? static_cast<QWidget*>(&main) : nullptr;
                    },
                    [](QWidget&) {
                      Main& main = Main::get();
                      main.BookmarkList->selectAll();
                      main.BookmarkList->setFocus();
                      auto* poll = new QTimer(qApp);
                      QObject::connect(poll, &QTimer::timeout, [poll] {
                        if (Main::get().BookmarkList->rowCount() == kRows) return;
                        poll->stop();
                        test::input::key(&Main::get(), Qt::Key_Q, Qt::ControlModifier);
                      });
                      poll->start(0);
                      test::input::key(main.BookmarkList, Qt::Key_Backspace);
                    });
              }),
              testing::ExitedWithCode(0), "");
  const QStringList left = storedRecords(home);
  ASSERT_GT(left.size(), 0);
  ASSERT_LT(left.size(), kRows);
  // The records deleted are the first ones; those left are whole.
  QStringList whole;
  for (int i = kRows - static_cast<int>(left.size()); i < kRows; ++i) whole << deleteRecord(i);
  EXPECT_EQ(left, whole);

  // The next start lists them.
  const int count = static_cast<int>(left.size());
  EXPECT_EXIT(test::runProgramHere([count] {
                whenReady(
                    [count] {
                      return Main::get().BookmarkList->rowCount() == count ? static_cast<QWidget*>(&Main::get())
                                                                           : nullptr;
                    },
                    [](QWidget&) { Main::get().CloseRoutine(); });
              }),
              testing::ExitedWithCode(0), "");
}

namespace {

constexpr int kKeptRecords = 300;

// How the user answers the message about records not saved.
struct NotSavedAnswer {
  const char* name;
  const char* button;
  bool makeRoom;  // space is freed before the answer
};

const NotSavedAnswer kNotSavedAnswers[] = {
    {"TryAgainAfterFreeingSpace", "Try Again", true},
    {"QuitKnowingly", "Quit", false},
};

// ctest's lines name each case, not its bytes.
void PrintTo(const NotSavedAnswer& a, std::ostream* out) { *out << a.name; }

class QuitWithRecordsKept : public ::testing::TestWithParam<NotSavedAnswer> {};

// The number of records a text of the message names; -1 when it is no such text.
int recordsNamed(const QString& text) {
  bool ok = false;
  const int n = text.section(' ', 0, 0).toInt(&ok);
  return ok && text == Prompts::NotSavedText(n) ? n : -1;
}

}  // namespace

// Records kept for want of room are not dropped at Quit without a word: the user is told how
// many are not saved, and may free space and try again (the next start then has every
// record) or quit knowing.
TEST_P(QuitWithRecordsKept, CommandQTellsHowManyRecordsAreNotSaved) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const NotSavedAnswer& a = GetParam();
  test::TempHome home;
  const QString data = home.supportFolder() + "/data";
  ASSERT_TRUE(QDir().mkpath(data));
  test::SmallDisk disk(data, 2 * 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  EXPECT_EXIT(test::runProgramHere([] {
                Dataflow::AddTable("Links", "Bookmarks");
                Main::get().CloseRoutine();
              }),
              testing::ExitedWithCode(0), "");

  // The disk is full when the addresses come; the user is told once, and the window shows
  // them all.
  const QString told = home.path() + "/told.txt";
  EXPECT_EXIT(test::runProgramHere([&disk, &a, told] {
                Main::get().Dryswitch->setValue(false);  // stored at once, no page is fetched
                disk.fill();
                auto* alerts = new test::ModalAnswerer();
                QStringList urls;
                for (int i = 0; i < kKeptRecords; ++i) urls << QString("http://kept%1.example.com/").arg(i);
                auto* batch = new Processor(test::pages());
                batch->Nondrop = urls.join('\r');
                batch->Category = Main::get().selectedTable();
                batch->Run();
                // The batch's fiber ends once its rows are in; its object goes by a deferred
                // delete, which a wait inside this handler (spinUntil) may not see run.
                whenReady(
                    [alerts]() -> QWidget* {
                      const bool settled = alerts->count() == 1 && !QApplication::activeModalWidget();
                      return settled && Main::get().BookmarkList->rowCount() == kKeptRecords ? &Main::get() : nullptr;
                    },
                    [&disk, &a, told, alerts](QWidget& main) {
                      if (!Dataflow::MaxDB()->hasUnsaved()) std::_Exit(3);
                      delete alerts;
                      // Each message shown is written down, then answered through its window.
                      auto* poll = new QTimer(qApp);
                      auto* answered = new QPointer<QMessageBox>();
                      QObject::connect(poll, &QTimer::timeout, [&disk, &a, told, answered] {
                        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                        if (!box || !box->isVisible() || box->objectName() != "NotSaved" || *answered == box) return;
                        *answered = box;
                        QFile out(told);
                        if (!out.open(QIODevice::Append)) std::_Exit(4);
                        out.write(box->text().toUtf8() + '\x1e');
                        out.close();
                        if (a.makeRoom) disk.makeRoom();
                        for (QAbstractButton* b : box->buttons()) {
                          if (b->text() == a.button) QTimer::singleShot(0, b, [b] { test::input::click(b); });
                        }
                      });
                      poll->start(5);
                      test::input::key(&main, Qt::Key_Q, Qt::ControlModifier);
                    });
              }),
              testing::ExitedWithCode(0), "")
      << a.name;

  QFile in(told);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << a.name;
  const QStringList texts = QString::fromUtf8(in.readAll()).split('\x1e', Qt::SkipEmptyParts);
  ASSERT_EQ(texts.size(), 1) << texts.join(" / ").toStdString();
  const int notSaved = recordsNamed(texts.first());
  ASSERT_GT(notSaved, 0) << texts.first().toStdString();
  const int stored = storedRecords(home).size();
  if (a.makeRoom) {
    EXPECT_EQ(stored, kKeptRecords);
    // The next start lists every record.
    EXPECT_EXIT(test::runProgramHere([] {
                  whenReady(
                      [] {
                        return Main::get().BookmarkList->rowCount() == kKeptRecords
                                   ? static_cast<QWidget*>(&Main::get())
                                   : nullptr;
                      },
                      [](QWidget&) { Main::get().CloseRoutine(); });
                }),
                testing::ExitedWithCode(0), "");
  } else {
    // What the message named is what is missing.
    EXPECT_EQ(stored + notSaved, kKeptRecords);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitWithRecordsKept, testing::ValuesIn(kNotSavedAnswers),
                         [](const testing::TestParamInfo<NotSavedAnswer>& info) {
                           return std::string(info.param.name);
                         });

namespace {

constexpr int kWaitingWriteBacks = 3000;

QString waitingHandle(int i) { return QString::number(1900000000000LL + i); }

// A record for each of `count` fetches, and an item for each as retrieval leaves it, whose
// write-back, with the favicon its page brought, comes in as the end stops the engines: the end
// finds them all waiting, as it does behind a write-back that could not keep up.
void writeBacksAtTheEnd(int count) {
  Dataflow::AddTable("Links", "Bookmarks");
  const QString table = Main::get().selectedTable();
  Dataflow::MaxDB()->begin();
  for (int i = 0; i < count; ++i)
    Dataflow::InsertMark(table, waitingHandle(i), QString("http://page%1.example/").arg(i));
  if (!Dataflow::MaxDB()->commit()) std::_Exit(8);
  ItemRun& items = Manager::items();
  for (int i = 0; i < count; ++i) {
    Item& item = items.Add(i);
    item.Handle = waitingHandle(i);
    item.Category = table;
    item.Title = QString("Page %1").arg(i);
    item.Hostname = QString("page%1.example").arg(i);
  }
  items.Engines.quit = [count, stop = items.Engines.quit] {
    if (stop) stop();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QByteArray favicon = PictureBytes::ToBytes(red);
    for (int i = 0; i < count; ++i) Manager::UpdateEntryWhenIdle(i, favicon);
  };
}

// The records of `count` fetches that the file holds as written back: processed, with the page's
// title and host and a favicon.
int writtenBack(const test::TempHome& home, int count) {
  int found = 0;
  eachCategoryTable(home, [&](QSqlQuery& q, const QString& table) {
    q.exec("SELECT fHandle, fTitle, fHostname, fProcessed, fCustomIcon, length(fFavicon) FROM " + table);
    while (q.next()) {
      const qint64 i = q.value(0).toLongLong() - 1900000000000LL;
      found += i >= 0 && i < count && q.value(1).toString() == QString("Page %1").arg(i) &&
                       q.value(2).toString() == QString("page%1.example").arg(i) && q.value(3).toInt() == 1 &&
                       q.value(4).toInt() == 1 && q.value(5).toInt() > 0
                   ? 1
                   : 0;
    }
  });
  return found;
}

}  // namespace

// SIGTERM with thousands of write-backs waiting: the program ends with 0 and the file holds every
// one of them.
TEST(QuitWithWriteBacksWaiting, SigtermWritesEveryOneIntoTheFile) {
  GTEST_FLAG_SET(death_test_style, "fast");
  test::TempHome home;
  EXPECT_EXIT(test::runProgramHere([] {
                writeBacksAtTheEnd(kWaitingWriteBacks);
                ::kill(::getpid(), SIGTERM);
              }),
              testing::ExitedWithCode(0), "");
  EXPECT_EQ(writtenBack(home, kWaitingWriteBacks), kWaitingWriteBacks);
}

// Write-backs waiting at the end on a full disk: their transaction fails whole and every one of
// them is kept, not lost: the user is told how many records are not saved, and once he has freed
// space and tries again, the file holds them all; quitting knowingly leaves out exactly as many.
TEST_P(QuitWithRecordsKept, WriteBacksWaitingAtTheEndAreKeptWhole) {
  GTEST_FLAG_SET(death_test_style, "fast");
  constexpr int kWaiting = 500;
  const NotSavedAnswer& a = GetParam();
  test::TempHome home;
  const QString data = home.supportFolder() + "/data";
  ASSERT_TRUE(QDir().mkpath(data));
  test::SmallDisk disk(data, 4 * 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  const QString told = home.path() + "/told.txt";
  EXPECT_EXIT(test::runProgramHere([&disk, &a, told] {
                writeBacksAtTheEnd(kWaiting);
                // The checkpoint that the commit of the records may leave for later is done now.
                Dataflow::MaxDB()->forEach("PRAGMA wal_checkpoint(TRUNCATE)", {}, [](const StatementRow&) {});
                disk.fill();
                // The full disk's alert, told once, may come before the question or over it. The
                // question is written down once, then answered through its window, again should
                // the alert have taken the click.
                auto* poll = new QTimer(qApp);
                auto* seen = new QPointer<QMessageBox>();
                auto* clicked = new QElapsedTimer();
                QObject::connect(poll, &QTimer::timeout, [&disk, &a, told, seen, clicked] {
                  QWidget* top = QApplication::activeModalWidget();
                  if (auto* alert = qobject_cast<PlainAlert*>(top)) {
                    if (alert->isVisible() && (!clicked->isValid() || clicked->elapsed() > 200)) {
                      clicked->start();
                      QTimer::singleShot(0, alert, [alert] { test::input::click(alert->PushButton1); });
                    }
                    return;
                  }
                  auto* box = qobject_cast<QMessageBox*>(top);
                  if (!box || !box->isVisible() || box->objectName() != "NotSaved") return;
                  if (*seen != box) {
                    *seen = box;
                    QFile out(told);
                    if (!out.open(QIODevice::Append)) std::_Exit(4);
                    out.write(box->text().toUtf8() + '\x1e');
                    out.close();
                    if (a.makeRoom) disk.makeRoom();
                  } else if (clicked->isValid() && clicked->elapsed() <= 200) {
                    return;
                  }
                  clicked->start();
                  for (QAbstractButton* b : box->buttons()) {
                    if (b->text() == a.button) QTimer::singleShot(0, b, [b] { test::input::click(b); });
                  }
                });
                poll->start(5);
                ::kill(::getpid(), SIGTERM);
              }),
              testing::ExitedWithCode(0), "")
      << a.name;

  QFile in(told);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << a.name;
  const QStringList texts = QString::fromUtf8(in.readAll()).split('\x1e', Qt::SkipEmptyParts);
  ASSERT_EQ(texts.size(), 1) << a.name;
  const int notSaved = recordsNamed(texts.first());
  const int stored = writtenBack(home, kWaiting);
  if (a.makeRoom) {
    EXPECT_EQ(stored, kWaiting);
  } else {
    // The transaction is stored whole or not at all: what the message named is what is missing.
    EXPECT_EQ(notSaved, kWaiting);
    EXPECT_EQ(stored + notSaved, kWaiting);
  }
}

namespace {

constexpr int kListedNotStored = 20000;

// What stops the bookmarks database storing records while a long paste is taken in, and what the
// quit then tells of the records not stored.
struct NotStoredCause {
  const char* name;
  void (*stop)();
  QString (*told)(int records);
};

void PrintTo(const NotStoredCause& c, std::ostream* out) { *out << c.name; }

const NotStoredCause kNotStoredCauses[] = {
    // The database goes: the records the window lists are taken by none.
    {"TheDatabaseCloses", [] { Dataflow::MaxDB()->close(); },
     [](int records) { return Prompts::NotStoredText(records, "bookmarks.data: not open"); }},
    // The file takes no more writes, for a reason other than room: the records are kept, and the
    // question names the reason, not a full disk.
    {"TheFileRefusesWrites",
     [] { Dataflow::MaxDB()->forEach("PRAGMA query_only = 1", {}, [](const StatementRow&) {}); },
     [](int records) {
       return Prompts::NotSavedText(records, "bookmarks.data: attempt to write a readonly database");
     }},
};

class QuitWithRecordsNotStored : public ::testing::TestWithParam<NotStoredCause> {};

}  // namespace

// Records the window lists that are not stored (the bookmarks database went, or its file refused
// writes, while a long paste was taken in) are not dropped at Quit without a word: the close
// routine says how many and why, and the program ends with 0.
TEST_P(QuitWithRecordsNotStored, CommandQSaysHowManyAndWhy) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const NotStoredCause& cause = GetParam();
  test::TempHome home;
  const QString told = home.path() + "/told.txt";
  EXPECT_EXIT(test::runProgramHere(
                  [&cause] {
                    Main::get().Dryswitch->setValue(false);  // stored at once, no page is fetched
                    Dataflow::AddTable("Links", "Bookmarks");
                    const QString table = Main::get().selectedTable();
                    // A question about records kept is answered Quit: trying again would find the
                    // same refusal.
                    qApp->setProperty("answers", QVariant::fromValue<QObject*>(new test::ModalAnswerer("Quit")));
                    QStringList urls;
                    for (int i = 0; i < kListedNotStored; ++i)
                      urls << QString("http://notstored%1.example.com/").arg(i);
                    auto* batch = new Processor(test::pages());
                    batch->Nondrop = urls.join('\r');
                    batch->Category = table;
                    batch->Run();
                    // The database stops storing once the batch has stored its first records.
                    auto* poll = new QTimer(qApp);
                    QObject::connect(poll, &QTimer::timeout, [poll, table, stop = cause.stop] {
                      if (Dataflow::CountRecords(table, false) <= 0) return;
                      poll->stop();
                      stop();
                    });
                    poll->start(0);
                    whenReady(
                        [] {
                          const bool settled = !QApplication::activeModalWidget();
                          return settled && Main::get().BookmarkList->rowCount() == kListedNotStored
                                     ? static_cast<QWidget*>(&Main::get())
                                     : nullptr;
                        },
                        [](QWidget& main) { test::input::key(&main, Qt::Key_Q, Qt::ControlModifier); });
                  },
                  [told](int code) {
                    const auto* answers =
                        qobject_cast<test::ModalAnswerer*>(qApp->property("answers").value<QObject*>());
                    QFile out(told);
                    if (!answers || !out.open(QIODevice::WriteOnly)) return 4;
                    out.write(answers->texts().join('\x1e').toUtf8());
                    return code;
                  }),
              testing::ExitedWithCode(0), "");

  QFile in(told);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QStringList texts = QString::fromUtf8(in.readAll()).split('\x1e', Qt::SkipEmptyParts);
  const int stored = storedRecords(home).size();
  const int notStored = kListedNotStored - stored;
  ASSERT_GT(notStored, 0);
  EXPECT_TRUE(texts.contains(cause.told(notStored))) << stored << " stored; told: " << texts.join(" / ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Causes, QuitWithRecordsNotStored, testing::ValuesIn(kNotStoredCauses),
                         [](const testing::TestParamInfo<NotStoredCause>& info) {
                           return std::string(info.param.name);
                         });
