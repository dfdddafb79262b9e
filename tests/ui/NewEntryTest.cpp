// The new-entry sheet as a user meets it: opened with Ctrl+N, laid out for the view and the
// "Auto retrieval" switch, refusing an empty address, and handing the entry to the intake,
// which retrieves a bookmark (one a line of what is pasted) or downloads a file from a local
// server.
#include "app/Dataflow.h"
#include "app/Items.h"
#include "platform/Browser.h"
#include "platform/NetworkStatus.h"
#include "platform/WindowSystem.h"
#include "prefs/Cache.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/Spoken.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/MainFixture.h"
#include "tests/ui/PrefsInFront.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/OneLine.h"
#include "ui/chrome/PrefsLink.h"
#include "ui/chrome/Pressable.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/Switchex.h"
#include "ui/details/Details.h"
#include "ui/dialogs/Bookmark.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace zol;
using test::selectedRecords;
using test::spinUntil;

namespace {

class NewEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    platform::setNetworkAvailableForTesting(true);
    Main& main = Main::get();
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  }

  static Bookmark* pressCtrlN() { return test::openNewEntrySheet(); }

  // Types into the focused field of the sheet, key by key, as the window system sends them.
  static void type(Bookmark* sheet, const QString& text) {
    ASSERT_NE(sheet->focusWidget(), nullptr);
    // The window manager gives the keyboard back to the sheet once a message on it has gone.
    if (QGuiApplication::focusWindow() != sheet->windowHandle()) test::input::activateAsWindowManager(sheet);
    ASSERT_EQ(QGuiApplication::focusWindow(), sheet->windowHandle());
    test::input::typeText(text);
  }

  static bool closed(const QPointer<Bookmark>& sheet) { return sheet.isNull() || !sheet->isVisible(); }

  // How a text comes into the focused field at its caret: Ctrl+V, Paste in the field's own menu,
  // or dropped at its start from another program.
  enum class In { CtrlV, Menu, Drop };
  static void pasteThere(QLineEdit* field, const QString& text, In in) {
    QGuiApplication::clipboard()->setText(text);
    if (in == In::CtrlV) {
      test::input::keyToFocus(Qt::Key_V, Qt::ControlModifier);
    } else if (in == In::Menu) {
      ASSERT_TRUE(test::input::chooseFieldMenuItem(field, "&Paste"));
    } else {
      QMimeData data;
      data.setText(text);
      test::input::drop(field, QPoint(1, field->height() / 2), data);
    }
  }

  test::ModalAnswerer answers;
  test::Program program;
};

}  // namespace

TEST_F(NewEntry, ItsLayoutFollowsTheViewAndTheSwitch) {
  struct Case {
    const char* view;
    bool retrieval;
    int height;
    const char* heading;
    bool title;        // title label and field shown
    int explanation;   // top of the explanation, -1 hidden
    int label;         // top of the address label
    int address;       // top of the address field
    int link;          // top of the link, -1 hidden
  } cases[] = {
      {"Downloads", true, 140, "New Download:", false, -1, 45, 65, -1},
      {"Bookmarks", true, 180, "New Bookmark:", false, 35, 89, 111, 145},
      {"Bookmarks", false, 222, "New Bookmark:", true, 143, 89, 111, 187},
  };
  for (const Case& c : cases) {
    Tabs::Swap(c.view);
    Main::get().Dryswitch->setValue(c.retrieval);
    Bookmark* sheet = pressCtrlN();
    ASSERT_NE(sheet, nullptr) << c.view;
    const std::string name = std::string(c.view) + (c.retrieval ? " on" : " off");
    EXPECT_EQ(sheet->size(), QSize(400, c.height)) << name;
    EXPECT_EQ(sheet->Pict().size(), QSize(400, c.height)) << name << ": its body has its height";
    EXPECT_EQ(sheet->StaticText4->text(), c.heading) << name;
    EXPECT_EQ(test::spokenName(sheet->StaticText4), c.heading) << name << ": read as shown";
    EXPECT_EQ(sheet->EditField2->isVisibleTo(sheet), c.title) << name;
    EXPECT_EQ(sheet->StaticText5->isVisibleTo(sheet), c.title) << name;
    EXPECT_EQ(sheet->StaticText2->isVisibleTo(sheet), c.explanation >= 0) << name;
    if (c.explanation >= 0) {
      EXPECT_EQ(sheet->StaticText2->y(), c.explanation) << name;
    }
    EXPECT_EQ(sheet->EditField1->y(), c.address) << name;
    EXPECT_EQ(sheet->StaticText6->y(), c.label) << name;
    EXPECT_EQ(sheet->StaticText1->isVisibleTo(sheet), c.link >= 0) << name;
    if (c.link >= 0) {
      EXPECT_EQ(sheet->StaticText1->y(), c.link) << name;
    }
    EXPECT_EQ(sheet->OKRound->geometry(), QRect(310, c.height - 35, 77, 22)) << name;
    EXPECT_EQ(sheet->CanRound->geometry(), QRect(226, c.height - 35, 77, 22)) << name;
    EXPECT_EQ(sheet->OKCaption->mapTo(sheet, QPoint()), QPoint(310, c.height - 34)) << name;
    EXPECT_EQ(sheet->focusWidget(), sheet->EditField1) << name;
    EXPECT_EQ(sheet->accessibleName(), QString(c.heading).chopped(1)) << name;
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet->OKCaption)->role(), QAccessible::Button) << name;
    EXPECT_EQ(sheet->EditField1->accessibleName(), "Address");
    EXPECT_EQ(sheet->EditField2->accessibleName(), "Title");
    QPointer<Bookmark> gone = sheet;
    test::input::key(sheet, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return closed(gone); })) << name;
  }
  EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(NewEntry, AnEmptyAddressIsRefusedAndSpacesNeverReachIt) {
  Tabs::Swap("Bookmarks");
  Main::get().Dryswitch->setValue(false);
  ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
  Bookmark* sheet = pressCtrlN();
  ASSERT_NE(sheet, nullptr);
  // Return in the empty address field: refused with the message, and the sheet stays.
  test::input::key(sheet->EditField1, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return answers.count() == 1; }));
  EXPECT_EQ(answers.texts(), QStringList{"Address cannot be empty."});
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->OKRound->FillColor(), QColor(64, 64, 64));
  // Nor is a paste of blank lines an address.
  test::input::activateAsWindowManager(sheet);
  QGuiApplication::clipboard()->setText("\r\n\n");
  test::input::keyToFocus(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(sheet->EditField1->text(), QString(2, kLineMark));
  test::input::key(sheet->EditField1, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return answers.count() == 2; }));
  EXPECT_EQ(answers.texts().value(1), "Address cannot be empty.");
  EXPECT_TRUE(sheet->isVisible());
  test::input::activateAsWindowManager(sheet);
  test::input::keyToFocus(Qt::Key_A, Qt::ControlModifier);
  test::input::keyToFocus(Qt::Key_Delete);
  // A typed space is swallowed, in the address only.
  type(sheet, " http://a b.example/ ");
  EXPECT_EQ(sheet->EditField1->text(), "http://ab.example/");
  test::input::click(sheet->EditField2);
  type(sheet, "My Page");
  EXPECT_EQ(sheet->EditField2->text(), "My Page");
  QPointer<Bookmark> gone = sheet;
  test::input::key(sheet->EditField2, Qt::Key_Enter);
  ASSERT_TRUE(spinUntil([&] { return closed(gone); }));
  ASSERT_TRUE(spinUntil([] { return selectedRecords("fTitle, fAddress").size() == 1; }));
  EXPECT_EQ(selectedRecords("fTitle, fAddress"), QStringList{"My Page|http://ab.example/"});
  EXPECT_EQ(answers.count(), 2);
  // The next opening starts empty.
  sheet = pressCtrlN();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->EditField1->text().isEmpty());
  EXPECT_TRUE(sheet->EditField2->text().isEmpty());
  sheet->close();
}

// A click or key meant for the sheet never acts on the list beneath it: the second click of a
// double click on Submit or Cancel, which lands where the button was once the first has closed the
// sheet, with the double click the window system makes of it; a second Return pressed right after
// the one that submits; Return held down as it submits, repeating until it is let go. No row opens
// in the browser or in the details window, the selection stays, and the entry is stored once. Once
// let go, Return is the list's own again.
TEST_F(NewEntry, TheRestOfADoubleClickOrASecondReturnStaysOffTheListBeneath) {
  Tabs::Swap("Bookmarks");
  Main::get().Dryswitch->setValue(false);  // an entry is stored at once
  ASSERT_TRUE(Dataflow::AddTable("Beneath", "Bookmarks"));
  const QString table = Main::get().selectedTable();
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(Dataflow::MaxDB()->execute(
        "INSERT INTO " + table + " (fTitle, fHandle, fAddress) VALUES (?, ?, ?)",
        {QString("Page %1").arg(i), QString::number(100 + i), QString("http://p%1.example.com/").arg(i)}));
  }
  Tabs::Swap("Bookmarks");
  Main::get().CategoryList->setListIndex(0);
  ListBox* list = Main::get().BookmarkList;
  QWidget* rows = list->viewport();
  ASSERT_EQ(list->rowCount(), 30);
  QStringList opened;
  const platform::UrlOpener savedOpener = platform::urlOpener();
  platform::urlOpener() = [&](const QString& address) {
    opened << address;
    return true;
  };
  const auto selectedHandles = [list] {
    QStringList handles;
    for (int r = 0; r < list->rowCount(); ++r) {
      if (list->isRowSelected(r)) handles << list->cellTag(r, 0).toString();
    }
    return handles;
  };
  const QString entered = "http://entered.example.com/";
  const auto stored = [&] { return int(selectedRecords("fAddress").count(entered)); };
  // Every opening of the details window, also one that the keys after it close again.
  struct Openings : QObject {
    int count = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && dynamic_cast<Details*>(o)) ++count;
      return false;
    }
  } editors;
  qApp->installEventFilter(&editors);
  const auto editing = [] { return Details::exists() && Details::get().isVisible(); };
  // Where the sheet's buttons lie over the list.
  std::map<QString, QPoint> buttonAt;
  {
    Bookmark* sheet = pressCtrlN();
    ASSERT_NE(sheet, nullptr);
    for (const char* name : {"OKCaption", "CanCaption"}) {
      QWidget* button = findControl(sheet, name);
      ASSERT_NE(button, nullptr);
      buttonAt[name] = button->mapToGlobal(button->rect().center());
    }
    QPointer<Bookmark> gone = sheet;
    sheet->close();  // set up, not input
    ASSERT_TRUE(spinUntil([&] { return closed(gone); }));
  }
  // Return held down as X repeats it: 661 ms after the press, then every 40 ms, until it is let go.
  // Without detectable auto-repeat each repeat is a release and a press, which Qt marks as a
  // repeat only when it finds the press queued behind the release.
  using Repeat = test::input::HeldKey::Repeat;
  enum class Held { No, Pairs, Presses };
  struct Case {
    const char* what;
    const char* button;  // clicked twice, `gapMs` apart; none: Return
    int gapMs;
    Held held;  // No: Return pressed twice in a hurry; else held down, repeating so, until `releaseMs`
    int releaseMs;
    bool again;  // once let go, pressed again past the double-click interval: the list's own, it edits the row
  } cases[] = {
      {"Submit clicked twice, 120 ms apart", "OKCaption", 120, Held::No, 0, false},
      {"Submit clicked twice, 250 ms apart", "OKCaption", 250, Held::No, 0, false},
      {"Cancel clicked twice, 120 ms apart", "CanCaption", 120, Held::No, 0, false},
      {"Cancel clicked twice, 250 ms apart", "CanCaption", 250, Held::No, 0, false},
      {"Return pressed twice in a hurry", nullptr, 0, Held::No, 0, false},
      {"Return let go before it repeats, pressed again", nullptr, 0, Held::Pairs, 100, true},
      {"Return held 1.5 s, repeating as pairs, some unmarked", nullptr, 0, Held::Pairs, 1560, false},
      {"Return held, repeating as marked presses", nullptr, 0, Held::Presses, 720, false},
      {"Return held, let go, pressed again", nullptr, 0, Held::Pairs, 720, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QPoint global = buttonAt[c.button ? c.button : "OKCaption"];
    const int under = list->rowAt(rows->mapFromGlobal(global));
    ASSERT_GE(under, 0);
    test::input::activateAsWindowManager(&Main::get());
    if (c.held == Held::No) {
      // The row under the button clicked, then the one below it selected with the keyboard, which
      // the list has since the click.
      test::input::click(rows, rows->mapFromGlobal(global));
      test::input::keyToFocus(Qt::Key_Down);
      ASSERT_EQ(selectedHandles(), QStringList{list->cellTag(under + 1, 0).toString()});
    } else {
      test::input::click(rows, list->rowRect(0).center());
      ASSERT_EQ(selectedHandles(), QStringList{list->cellTag(0, 0).toString()});
    }
    const QStringList selected = selectedHandles();
    const int storedBefore = stored();
    Bookmark* sheet = pressCtrlN();
    ASSERT_NE(sheet, nullptr);
    type(sheet, entered);
    QPointer<Bookmark> gone = sheet;
    QElapsedTimer sinceClosed;
    if (c.button) {
      test::input::click(findControl(sheet, c.button));
      ASSERT_TRUE(closed(gone));
      QElapsedTimer gap;
      gap.start();
      spinUntil([&] { return gap.elapsed() >= c.gapMs; }, c.gapMs);
      test::input::secondClickAt(QPointer<QWidget>(gone.data()), &Main::get(), global, c.gapMs);
    } else if (c.held == Held::No) {
      test::input::key(sheet, Qt::Key_Return);
      ASSERT_TRUE(closed(gone));
      // The window manager hands the keyboard back to the main window, and the second Return
      // comes there.
      test::input::activateAsWindowManager(&Main::get());
      test::input::keyToFocus(Qt::Key_Return);
    } else {
      test::input::HeldKey key(Qt::Key_Return);
      ASSERT_TRUE(closed(gone));
      sinceClosed.start();
      test::input::activateAsWindowManager(&Main::get());
      for (int at = 661, n = 0; at < c.releaseMs; at += 40, ++n) {
        // Under load some pairs come unmarked, also well past the double-click interval.
        key.repeat(at, c.held == Held::Presses ? Repeat::Press : n % 3 == 1 ? Repeat::UnmarkedPair : Repeat::Pair);
      }
      key.release(c.releaseMs);
    }
    // Nothing more comes of it.
    spinUntil([&] { return !opened.isEmpty() || editors.count > 0; }, 300);
    EXPECT_EQ(opened, QStringList());
    EXPECT_EQ(editors.count, 0);
    EXPECT_EQ(selectedHandles(), selected);
    const int stores = c.button && QString(c.button) == "CanCaption" ? 0 : 1;
    spinUntil([&] { return stored() >= storedBefore + stores; });
    EXPECT_EQ(stored(), storedBefore + stores);
    if (c.again) {
      // Pressed again on purpose, Return edits the selected row.
      const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
      spinUntil([&] { return sinceClosed.elapsed() > interval + 100; }, interval + 200);
      test::input::keyToFocus(Qt::Key_Return);
      EXPECT_TRUE(spinUntil(editing));
      EXPECT_EQ(editors.count, 1);
      EXPECT_EQ(editing() ? Details::get().Taghand->text() : QString(), selected.value(0));
      EXPECT_EQ(opened, QStringList());
      EXPECT_EQ(stored(), storedBefore + stores);
    }
    if (Details::exists()) Details::get().close();
    opened.clear();
    editors.count = 0;
  }
  qApp->removeEventFilter(&editors);
  platform::urlOpener() = savedOpener;
  EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(" | ").toStdString();
}

TEST_F(NewEntry, AViewWithoutCategoriesGetsUntitledForTheEntry) {
  Tabs::Swap("Bookmarks");
  Main::get().Dryswitch->setValue(false);
  ASSERT_EQ(Main::get().CategoryList->rowCount(), 0);
  Bookmark* sheet = pressCtrlN();
  ASSERT_NE(sheet, nullptr);
  // Pasted, not typed: spaces and a very long address go on unchanged.
  const QString address = "   " + QString("http://long.example/") + QString(5000, 'x');
  sheet->EditField1->setText(address);
  sheet->EditField2->setText(QString(3000, 't'));
  test::input::click(sheet->OKCaption);
  ASSERT_TRUE(spinUntil([] { return selectedRecords("fAddress").size() == 1; }));
  ASSERT_EQ(Main::get().CategoryList->rowCount(), 1);
  EXPECT_EQ(Main::get().CategoryList->cell(0, 1), "Untitled");
  EXPECT_EQ(Main::get().CategoryList->cellTag(0, 0).toString(), "Bookmarks");
  EXPECT_EQ(Main::get().CategoryList->listIndex(), 0);
  // Stored without retrieval, under its base address, with the title as typed.
  EXPECT_EQ(selectedRecords("fTitle"), QStringList{QString(3000, 't')});
  EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(NewEntry, WithRetrievalOnTheAddressBecomesARetrievedBookmark) {
  test::HttpServer server;
  server.setHandler([](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") return test::HttpReply::Text(404, "none");
    return test::HttpReply::Text(200, "<html><head><title>Typed In</title></head><body>x</body></html>");
  });
  Tabs::Swap("Bookmarks");
  Main::get().Dryswitch->setValue(true);
  ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
  Bookmark* sheet = pressCtrlN();
  ASSERT_NE(sheet, nullptr);
  const QString url = QString::fromLatin1(server.url("/page"));
  type(sheet, url);
  QPointer<Bookmark> gone = sheet;
  test::input::key(sheet->EditField1, Qt::Key_Return);
  ASSERT_TRUE(spinUntil([&] { return closed(gone); }));
  ASSERT_TRUE(spinUntil([] { return selectedRecords("fProcessed").value(0) == "1"; }));
  EXPECT_EQ(selectedRecords("fTitle, fAddress, fHostname"), QStringList{"Typed In|" + url + "|127.0.0.1"});
  ASSERT_TRUE(spinUntil([] { return Main::get().BookmarkList->cell(0, 0) == "Typed In"; }));
  EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(NewEntry, InTheDownloadsViewTheFileIsDownloaded) {
  const QString folder = program.home().path() + "/Downloads";
  QDir().mkpath(folder);
  (*Cache::Masterprefs()->Find("QVDownloadShellPath"))->Value = folder;
  (*Cache::Masterprefs()->Find("QVDownloadAcceleration"))->Value = false;
  test::HttpServer server;
  const QByteArray body(64 * 1024, 'z');
  server.route("/files/notes.bin", test::HttpReply::Text(200, body, "application/octet-stream"));
  Tabs::Swap("Downloads");
  ASSERT_TRUE(Dataflow::AddTable("Files", "Downloads"));
  Bookmark* sheet = pressCtrlN();
  ASSERT_NE(sheet, nullptr);
  type(sheet, QString::fromLatin1(server.url("/files/notes.bin")));
  test::input::click(sheet->OKCaption);
  ASSERT_TRUE(spinUntil([&] { return Main::get().BookmarkList->cell(0, 1).startsWith("Download complete"); }));
  QFile file(folder + "/notes.bin");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), body);
  EXPECT_TRUE(answers.texts().isEmpty());
}

TEST_F(NewEntry, TheTitleLinkShowsTheTitleSettingsAndLeavesTheSheetOpen) {
  Tabs::Swap("Bookmarks");
  Main::get().Dryswitch->setValue(false);
  Bookmark* sheet = pressCtrlN();
  ASSERT_NE(sheet, nullptr);
  test::input::click(sheet->StaticText1, QPoint(5, 5));
  ASSERT_TRUE(spinUntil([] { return Settings::get().isVisible(); }));
  EXPECT_EQ(Settings::get().windowTitle(), "Appearance Preferences");
  EXPECT_EQ(Settings::get().TBItem, "ToolInterface");
  EXPECT_EQ(Settings::get().AppearanceRow, "Titles");
  EXPECT_TRUE(Bookmark::exists() && sheet->isVisible());
  // Asked for again while it is open: the same sheet, as it is.
  sheet->EditField1->setText("kept");
  EXPECT_EQ(&Bookmark::get(), sheet);
  EXPECT_EQ(sheet->EditField1->text(), "kept");
  QPointer<Bookmark> gone = sheet;
  test::input::click(sheet->CanCaption);
  ASSERT_TRUE(spinUntil([&] { return closed(gone); }));
  EXPECT_TRUE(selectedRecords("fAddress").isEmpty());
}

TEST_F(NewEntry, TheTitleLinkBringsAnOpenPreferencesWindowForward) {
  Tabs::Swap("Bookmarks");
  Main::get().Dryswitch->setValue(false);
  // The preferences window is open already, behind the main window.
  Settings& settings = Settings::get();
  settings.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
  Bookmark* sheet = pressCtrlN();
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(QApplication::activeWindow(), &settings);
  test::input::click(sheet->StaticText1, QPoint(5, 5));
  EXPECT_EQ(settings.AppearanceRow, "Titles");
  // The window the link opens comes to the front and takes input.
  EXPECT_TRUE(test::prefsInFrontAndUsable());
}

TEST_F(NewEntry, LinesPastedIntoTheAddressBecomeOneEntryALine) {
  test::HttpServer server;
  server.setHandler([](const test::HttpRequest& r) {
    if (r.target == "/favicon.ico") return test::HttpReply::Text(404, "none");
    return test::HttpReply::Text(200, "<html><head><title>Page " + r.target.mid(1) + "</title></head></html>");
  });
  const QString a = QString::fromLatin1(server.url("/a"));
  const QString b = QString::fromLatin1(server.url("/b"));
  const QString c = QString::fromLatin1(server.url("/c"));
  const QString mark(kLineMark);
  // Longer than one address may be, so many lines that they pass what the field holds: those
  // that fit whole stay.
  QStringList many;
  QStringList manyStored;
  for (int i = 0; i < 5; ++i) {
    const QString host = QString("http://h%1.example.org/").arg(i, 2, 10, QChar('0'));
    many << host + QString(60000 - host.size(), 'x');
    manyStored << "Long|" + host;
  }
  constexpr int kFit = 2;  // whole lines of 60,001 characters in 131,072
  // 1,618 lines of 80 characters and a line end between each two: 131,057 characters, and with
  // the last line 15 longer the 131,072 the field holds. Without a path, each is stored whole.
  QStringList full;
  QStringList almost;
  for (int i = 0; i < 1618; ++i) {
    const QString line = QString("http://f%1.example.org?").arg(i, 6, 10, QChar('0'));
    full << line.leftJustified(i == 1617 ? 95 : 80, 'x');
    almost << line.leftJustified(80, 'x');
  }
  const auto storedAs = [](QString title, QStringList lines) {
    for (QString& line : lines) line.prepend(title + "|");
    lines.sort();
    return lines;
  };
  const QString typed = "http://typed.example.org/";
  const QString nearlyFull = almost.join(mark);
  const QStringList pastedAtStart = storedAs("Full", almost + QStringList{"http://g.a.org"});
  const QString shownAtStart = "http://g.a.org" + mark + nearlyFull;
  struct Case {
    bool retrieval;
    QString pasted;
    QString title;       // typed, with retrieval off
    QString shown;       // the address field after the paste
    QStringList stored;  // title and address of each entry
    // Then the caret moved with this key, and these keys typed or this text pasted there.
    Qt::Key caret = Qt::Key_unknown;
    QString keys{};
    QString pastedThere{};
    In in = In::CtrlV;
    QString shownThen{};  // the address field after that
    int beeps = 0;      // each refusal of the field beeps
  } cases[] = {
      {true, a + "\n" + b, {}, a + mark + b, {"Page a|" + a, "Page b|" + b}},
      // CR LF, CR and LF end lines alike; blank lines are skipped.
      {true,
       a + "\r\n\r\n" + b + "\r" + c + "\n",
       {},
       a + mark + mark + b + mark + c + mark,
       {"Page a|" + a, "Page b|" + b, "Page c|" + c}},
      {true, c, {}, c, {"Page c|" + c}},
      // Stored at once, under their base addresses: each address with the title typed.
      {false,
       "http://two.example.org/x\nhttp://one.example.org/y",
       "Mine",
       "http://two.example.org/x" + mark + "http://one.example.org/y",
       {"Mine|http://one.example.org/", "Mine|http://two.example.org/"}},
      // A paste longer than the field holds keeps the whole lines that fit; a mark counts as one
      // character.
      {false, many.join("\r\n"), "Long", many.mid(0, kFit).join(mark), manyStored.mid(0, kFit),
       Qt::Key_unknown, {}, {}, In::CtrlV, {}, 1},
      // A full field refuses each key typed into it, wherever its caret is: the lines in it stay
      // as they were pasted.
      {false,
       full.join("\n"),
       "Full",
       full.join(mark),
       storedAs("Full", full),
       Qt::Key_End,
       mark + typed,
       {},
       In::CtrlV,
       full.join(mark),
       static_cast<int>(typed.size()) + 1},
      {false,
       full.join("\n"),
       "Full",
       full.join(mark),
       storedAs("Full", full),
       Qt::Key_Home,
       typed + mark,
       {},
       In::CtrlV,
       full.join(mark),
       static_cast<int>(typed.size()) + 1},
      // A paste or a drop into a field nearly full keeps its whole lines that fit, with the line
      // end that keeps them off the lines there; those stay as they were.
      {false, almost.join("\n"), "Full", nearlyFull, pastedAtStart, Qt::Key_Home, {}, "http://g.a.org\nhttp://g.b.org\n",
       In::CtrlV, shownAtStart, 1},
      {false, almost.join("\n"), "Full", nearlyFull, pastedAtStart, Qt::Key_Home, {}, "http://g.a.org\nhttp://g.b.org\n",
       In::Menu, shownAtStart, 1},
      {false, almost.join("\n"), "Full", nearlyFull, pastedAtStart, Qt::Key_Home, {}, "http://g.a.org\nhttp://g.b.org\n",
       In::Drop, shownAtStart, 1},
  };
  Tabs::Swap("Bookmarks");
  int row = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE("row " + std::to_string(++row));
    Main::get().Dryswitch->setValue(k.retrieval);
    ASSERT_TRUE(Dataflow::AddTable(QString("Pasted %1").arg(row), "Bookmarks"));
    Bookmark* sheet = pressCtrlN();
    ASSERT_NE(sheet, nullptr);
    const int beeps = platform::beepCount();
    QGuiApplication::clipboard()->setText(k.pasted);
    test::input::click(sheet->EditField1);
    test::input::keyToFocus(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(sheet->EditField1->text(), k.shown);
    if (k.caret != Qt::Key_unknown) {
      test::input::keyToFocus(k.caret);
      if (!k.keys.isEmpty()) type(sheet, k.keys);
      if (!k.pastedThere.isEmpty()) pasteThere(sheet->EditField1, k.pastedThere, k.in);
      EXPECT_EQ(sheet->EditField1->text(), k.shownThen);
    }
    EXPECT_EQ(platform::beepCount() - beeps, k.beeps);
    if (!k.title.isEmpty()) {
      test::input::click(sheet->EditField2);
      type(sheet, k.title);
    }
    QPointer<Bookmark> gone = sheet;
    test::input::key(sheet, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return closed(gone); }));
    ASSERT_TRUE(spinUntil([&] {
      const QStringList done = selectedRecords("fProcessed");
      // A long list is stored in runs.
      return done.size() >= k.stored.size() && (!k.retrieval || done.count("1") == done.size());
    }));
    QStringList stored = selectedRecords("fTitle, fAddress");
    stored.sort();
    EXPECT_EQ(stored, k.stored);
  }
  EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(" | ").toStdString();
}
