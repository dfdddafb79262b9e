/*
 * Drives the program's modal sheets with synthetic mouse and keyboard input and checks where they
 * stand, how they look and what they answer. The base fixture starts a program and shows the main
 * window for each test; the derived one adds the settings window and a plain window named
 * "Details", so that messages have three windows to stand on. Message tests hand over a call that
 * runs as long as the sheet is up and a callback that inspects and answers it meanwhile. The
 * outcome is then read from the call's return value, from variables the callback filled, or from
 * Messenger::Win.
 */
#include "app/Additions.h"
#include "platform/Fonts.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/Spoken.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/WindowFront.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/dialogs/Messages.h"
#include "ui/dialogs/Messenger.h"
#include "ui/dialogs/Permission.h"
#include "ui/dialogs/Processing.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;
using test::spinUntil;
namespace input = test::input;

namespace {

class Sheets : public ::testing::Test {
 protected:
  // A failed ASSERT leaves SetUp, and googletest then skips the test body, so no test runs against
  // a half-started program or a window not yet exposed.
  void SetUp() override {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    Main::get().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main::get()));
  }

  // Where a sheet of the main window belongs: the top centre of its content.
  static QPoint topCentre(const QWidget* sheet) {
    // The horizontal centre comes from the full window width, the top from the central widget,
    // which starts below the toolbar. A main window 900 wide and a sheet 400 wide give x 250. The
    // result is in screen coordinates, as is pos() of a top-level window.
    Main& main = Main::get();
    const int top = main.centralWidget()->mapTo(&main, QPoint()).y();
    return main.mapToGlobal(QPoint((main.width() - sheet->width()) / 2, top));
  }

  // Runs what shows a message and does `answer` to the sheet once it is up.
  template <class Show>
  void whileShown(Show show, const std::function<void(Messages&)>& answer) {
    // A sheet that never appears is a non-fatal failure here, so the caller carries on; callers
    // therefore preset their result variables to values that their own checks can tell from a real
    // answer.
    EXPECT_TRUE(test::whileModal<Messages>(show, answer));
  }

  test::Program program;
};

}  // namespace

TEST_F(Sheets, AMessageIsADarkSheetAtTheTopOfTheMainWindow) {
  QPoint at;
  QPoint expected;
  QImage picture;
  whileShown([] { Messenger::Ask("Overwrite"); },
             [&](Messages& sheet) {
               // Position and picture are copied out before the click, because the click answers
               // the message and ends the sheet's time on screen.
               at = sheet.pos();
               expected = topCentre(&sheet);
               picture = sheet.grab().toImage().convertToFormat(QImage::Format_ARGB32);
               test::input::click(sheet.OKCaption);
             });
  EXPECT_EQ(at, expected);
  // Fatal on purpose: the two pixel reads below are only in range when the picture is 400 by 140.
  // The second reads the bottom left corner, and the ARGB32 conversion above keeps the alpha it
  // needs.
  ASSERT_EQ(picture.size(), QSize(400, 140));
  EXPECT_EQ(QColor(picture.pixel(200, 95)).rgb(), QColor(50, 50, 50).rgb());
  EXPECT_EQ(qAlpha(picture.pixel(0, 139)), 0);
}

TEST_F(Sheets, MessagesAnswerByTheirCaptionsAndEscape) {
  struct Case {
    const char* key;
    std::function<void(Messages&)> answer;
    bool result;
  } cases[] = {
      {"Overwrite", [](Messages& s) { test::input::click(s.OKCaption); }, true},
      {"Overwrite", [](Messages& s) { test::input::click(s.CanCaption); }, false},
      {"Overwrite", [](Messages& s) { test::input::key(&s, Qt::Key_Escape); }, false},
      // Released anywhere, a press on a caption answers.
      {"Overwrite",
       [](Messages& s) {
         test::input::press(s.OKCaption, QPoint(5, 5));
         // The point is relative to the caption, so the release lands 60 pixels to its left and
         // well below it; only the press touched the caption.
         test::input::release(s.OKCaption, QPoint(-60, 90));
       },
       true},
      // No Cancel button, yet Escape answers Cancel: its icon is the stop sign.
      {"No Folder", [](Messages& s) { test::input::key(&s, Qt::Key_Escape); }, false},
      {"No Folder", [](Messages& s) { test::input::click(s.OKCaption); }, true},
  };
  for (const Case& c : cases) {
    // Preset to the opposite of the expected answer, so that a call that never assigns it fails
    // the comparison.
    bool result = !c.result;
    whileShown([&] { result = Messenger::Ask(c.key); }, c.answer);
    EXPECT_EQ(result, c.result) << c.key;
  }
}

// The keyboard starts on OK, which Return and Enter then press as a keyboard user's
// confirmation; on a question whose OK destroys data (a file overwritten) it starts on Cancel.
// Return and Enter press the focused button, as Space does.
TEST_F(Sheets, ReturnPressesTheFocusedButtonWhichIsCancelWhereOKDestroys) {
  // Builds an answer that types the given keys in order. The list is captured by copy because the
  // returned lambda is run long after this call's parameter is gone.
  const auto keys = [](std::vector<Qt::Key> typed) {
    return [typed](Messages& s) {
      for (const Qt::Key key : typed) test::input::key(&s, key);
    };
  };
  struct Case {
    const char* key;
    const char* what;
    std::function<void(Messages&)> answer;
    // Whether the keyboard focus is on Cancel before the first key. It explains the Tab rows: from
    // OK one Tab reaches Cancel and Return gives false, from Cancel one Tab reaches OK and Return
    // gives true.
    bool startsOnCancel;
    bool result;
  };
  const Case cases[] = {
      {"Never asked", "Return", keys({Qt::Key_Return}), false, true},
      {"Never asked", "Enter", keys({Qt::Key_Enter}), false, true},
      {"Never asked", "Tab to Cancel, Return", keys({Qt::Key_Tab, Qt::Key_Return}), false, false},
      {"Overwrite", "Return", keys({Qt::Key_Return}), true, false},
      {"Overwrite", "Enter", keys({Qt::Key_Enter}), true, false},
      {"Overwrite", "Space", keys({Qt::Key_Space}), true, false},
      {"Overwrite", "Tab to Overwrite, Return", keys({Qt::Key_Tab, Qt::Key_Return}), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + ": " + c.what);
    bool result = !c.result;
    QWidget* startedOn = nullptr;
    QWidget* cancel = nullptr;
    whileShown([&] { result = Messenger::Ask(c.key); },
               [&](Messages& s) {
                 // The focus is noted before any key is sent, since a Tab among the keys would
                 // move it.
                 startedOn = s.focusWidget();
                 cancel = s.CanCaption;
                 c.answer(s);
               });
    EXPECT_EQ(startedOn == cancel, c.startsOnCancel);
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(Sheets, TheOKButtonFitsItsCaptionAndTheCancelButtonKeepsItsDistance) {
  // Must be the font and size the caption is drawn with, because the expected button width below
  // is computed from it.
  const QFontMetricsF measure(platform::font("System", 13));
  for (const char* caption : {"OK", "Overwrite", "Damn those betas"}) {
    QRect ok, cancel;
    bool cancelShown = false;
    whileShown([&] { Messenger::ShowMessage(&Main::get(), "File Exists", "", true, caption, 0); },
               [&](Messages& s) {
                 ok = s.OKRound->geometry();
                 cancel = s.CanRound->geometry();
                 cancelShown = s.CanRound->isVisible();
                 EXPECT_EQ(s.OKCaption->geometry(), QRect(0, 1, ok.width(), 20)) << caption;
                 EXPECT_EQ(s.OKCaption->text(), caption);
                 test::input::click(s.OKCaption);
               });
    // The cast drops the fraction. An advance of 61.7 counts as 61, so OK is 91 wide and, with 17
    // pixels kept free at the right of the 400 wide sheet, starts at 292. Cancel then starts at
    // 207 and ends at 284, which leaves a gap of 8.
    const int w = int(measure.horizontalAdvance(caption));
    EXPECT_EQ(ok.width(), w + 30) << caption;
    // QRect::right() is the last column inside the rectangle, one less than the edge, hence the
    // added 1.
    EXPECT_EQ(ok.right() + 1, 400 - 17) << caption;
    EXPECT_EQ(cancel.left(), ok.left() - 85) << caption;
    EXPECT_EQ(cancel.width(), 77);
    EXPECT_TRUE(cancelShown);
  }
  // Without Cancel; an error heading always offers it.
  for (const auto& row : {std::pair{"Oops", false}, {"An Error Occured.", true}}) {
    const char* heading = row.first;  // plain names: a lambda cannot capture a structured binding in clang 14
    const bool shown = row.second;
    bool cancelShown = !shown;
    // Cancel is not asked for in either row; the error heading alone brings the button back.
    whileShown([&] { Messenger::ShowMessage(&Main::get(), heading, "", false, "OK", 9); },
               [&](Messages& s) {
                 cancelShown = s.CanRound->isVisible();
                 // The string follows the button actually shown, not the flag passed in: both rows
                 // pass false, yet the error heading yields "Cancel".
                 EXPECT_EQ(s.Cancel, shown ? "Cancel" : "OK");
                 EXPECT_TRUE(s.Canvas1->Backdrop().isNull()) << "an icon number that names no icon";
                 test::input::click(s.OKCaption);
               });
    EXPECT_EQ(cancelShown, shown) << heading;
  }
}

TEST_F(Sheets, TheProcessingSheetIsADarkSheetThatOnlyCloses) {
  Tabs::Swap("Downloads");
  Processing::showWithin();
  Processing& sheet = Processing::get();
  ASSERT_TRUE(spinUntil([&] { return sheet.isVisible(); }));
  EXPECT_EQ(sheet.pos(), topCentre(&sheet));
  EXPECT_EQ(sheet.size(), QSize(357, 133));
  EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
  EXPECT_TRUE(sheet.URLNow->text().isEmpty());
  sheet.activateWindow();
  // Activation arrives through the event loop, so the name of the front window is waited for
  // instead of read straight away.
  ASSERT_TRUE(spinUntil([] { return Manager::WindowFront == "Processing"; }));
  EXPECT_EQ(sheet.StaticText1->text(), "Processing download(s)");
  sheet.Write("http://example.com/file.zip");
  EXPECT_EQ(sheet.URLNow->text(), "http://example.com/file.zip");
  test::input::key(&sheet, Qt::Key_Return);
  EXPECT_TRUE(sheet.isVisible());
  // A QPointer turns null when its object is destroyed, so the wait below proves that Escape
  // destroys the sheet and does not merely hide it. The reference taken above must not be used
  // after that, which is why the sheet is fetched anew further down.
  QPointer<Processing> gone = &sheet;
  test::input::key(&sheet, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return gone.isNull(); }));
  // A fresh one starts without an address.
  Processing::showWithin();
  EXPECT_TRUE(Processing::get().URLNow->text().isEmpty());
  Processing::closeSheet();
}

TEST_F(Sheets, TheLogInSheetRefusesEmptyFieldsAndCancelsByEscape) {
  // Fetching the sheet is enough to bring it up; no separate call shows it, so the test only waits
  // for it to become visible.
  Permission& sheet = Permission::get();
  ASSERT_TRUE(spinUntil([&] { return sheet.isVisible(); }));
  EXPECT_EQ(sheet.pos(), topCentre(&sheet));
  EXPECT_EQ(sheet.EditField2->echoMode(), QLineEdit::Password);
  EXPECT_EQ(sheet.EditField1->accessibleName(), "Username");
  // The caption is a widget of its own, so its role is checked to make sure that assistive
  // software announces it as a button.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet.OKCaption)->role(), QAccessible::Button);
  input::click(sheet.EditField1);
  input::key(sheet.EditField1, Qt::Key_Return);  // nothing typed: refused, stays
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(sheet.OKRound->FillColor(), QColor(64, 64, 64));
  QPointer<Permission> gone = &sheet;
  test::input::key(&sheet, Qt::Key_Escape);
  ASSERT_TRUE(spinUntil([&] { return gone.isNull(); }));
  // Asked through exists(), because get() is what brought the sheet up in the first place.
  EXPECT_FALSE(Permission::exists());
}

// A click on the main window while the category sheet is up: the window manager activates the
// main window, and the sheet takes the keyboard back at once, so what is typed next reaches it.
TEST_F(Sheets, AClickOnTheMainWindowLeavesTheKeyboardWithTheCategorySheet) {
  // Each row pairs the key that ends the sheet with whether a category is added by it.
  for (const auto& row : {std::pair{Qt::Key_Escape, false}, {Qt::Key_Return, true}}) {
    const Qt::Key key = row.first;
    const bool added = row.second;
    SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Return");
    // The count before the change doubles as the index of the new row, since rows count from 0:
    // with 3 categories, Return makes 4 and "Work" stands in row 3.
    const int before = Main::get().CategoryList->rowCount();
    QString typed;
    bool focused = false;
    const bool seen = test::whileModal<Catwindow>(
        [] { input::click(Main::get().Canvas22); },
        [&](Catwindow& sheet) {
          // The sheet must hold the focus first; otherwise the second wait could be met by its
          // first activation instead of by its taking the focus back.
          spinUntil([&] { return QGuiApplication::focusWindow() == sheet.windowHandle(); }, 2000);
          input::click(Main::get().BookmarkList->viewport(), QPoint(40, 40));
          // Plays the window manager's part, which the synthetic click on the widget does not
          // cover by itself.
          input::activateAsWindowManager(&Main::get());
          focused = spinUntil([&] { return QGuiApplication::focusWindow() == sheet.windowHandle(); }, 2000);
          input::typeText("Work");
          typed = sheet.EditField1->text();
          // Goes to whichever window has the focus, not to the sheet directly, so it only ends the
          // sheet if the focus really came back.
          input::keyToFocus(key);
          if (sheet.isVisible()) input::click(sheet.PushButton2);  // what the keys did not reach
        });
    ASSERT_TRUE(seen);
    EXPECT_TRUE(focused) << "the sheet's window has the keyboard focus again";
    EXPECT_EQ(typed, "Work");
    EXPECT_EQ(Main::get().CategoryList->rowCount(), before + (added ? 1 : 0));
    if (added) {
      EXPECT_EQ(Main::get().CategoryList->cell(before, 1), "Work");
    }
  }
}

namespace {

// Every keyed message as the user sees it, and what each of its answers gives.
struct Keyed {
  // Part of the lookup together with the key: the same key can give a different message through
  // another entry point.
  Messenger::EntryPoint entry;
  const char* key;
  const char* parent;  // objectName of the window it stands on
  const char* heading;
  const char* text;
  // Whether a Cancel button is shown; where it is false, the test leaves out the round that clicks
  // Cancel.
  bool cancel;
  const char* ok;
  const char* icon;  // file of the picture; null for none
  // In the table this is true exactly for the messages with the caution picture and no Cancel
  // button. With a Cancel button or the stop sign, Escape does not confirm.
  bool escape;       // the answer of Escape
};

// Expected for a key its entry point does not know, such as "Overwrite" through Affirm. It is
// compared character for character, so its spelling has to follow the program's.
const char* const kUnknown = "An unknown error occured, check your data and settings.";
using EP = Messenger::EntryPoint;

// "Dropped Nil" appears twice on purpose: Display has a text for it, while Ask falls back to the
// unknown error.
const Keyed kMessages[] = {
    {EP::Ask, "Reset", "Settings", "Are You Sure?",
     "Resseting Zol Tarnquill, will destroy all information entered, and reset all your preferences.", true,
     "I'm Sure", "Caution.png", false},
    {EP::Ask, "Defaults", "Settings", "Are You Sure?", "Do you really want to restore all preferences?", true,
     "I'm Sure", "Caution.png", false},
    {EP::Ask, "Overwrite", "Main", "File Exists",
     "The file you're downloading already exists. Do you want to overwrite or cancel?", true, "Overwrite",
     "Caution.png", false},
    {EP::Ask, "No Folder", "Main", "Oops, There's a Problem.",
     "\"Photos\" is a folder. Dropping folders is not supported in this version. \n\"Photos\" will be skipped.", false,
     "Hmmm...", "Stop.png", false},
    {EP::Ask, "Dropped Nil", "Main", "An Error Occured.", kUnknown, true, "OK", "Caution.png", false},
    {EP::Ask, "", "Main", "An Error Occured.", kUnknown, true, "OK", "Caution.png", false},
    {EP::Display, "Dropped Nil", "Main", "Oops, There's a Problem.", "The data you entered could not be processed.",
     false, "Hmmm...", "Stop.png", false},
    {EP::Display, "No Clipboard", "Main", "Oops, There's a Problem.",
     "The clipboard could not be read: nothing was pasted.", false, "Hmmm...", "Stop.png", false},
    {EP::Display, "Choose City", "Settings", "Please Choose Closest City.",
     "In order to figure out your speed, Tarnquill needs to connect to a server close to your geographical location.",
     false, "Alright", "Caution.png", true},
    {EP::Display, "Choose Speed", "Settings", "Please Choose Nearest Speed.",
     "Tarnquill needs an approximate speed in order to choose the right speed test for you.", false, "Okay",
     "Caution.png", true},
    {EP::Display, "Select Cookie", "Details", "Please Select a Cookie to Copy.", "", false, "No Problem", "Stop.png",
     false},
    {EP::Display, "reset", "Main", "An Error Occured.", kUnknown, true, "OK", "Caution.png", false},
    {EP::Affirm, "Wrong Speed", "Settings", "Speed Could Not Be Determined.",
     "We tried to connect but returned speed was Zero. Check your internet connection or choose another city.", false,
     "Yeah Well", "Caution.png", true},
    {EP::Affirm, "Only Safari", "Settings", "Only Safari is Supported now.",
     "To enter bookmarks from other browsers, you can try to drag the URL's into Zol Tarnquill.", false,
     "Damn those betas", "Stop.png", false},
    {EP::Affirm, "Overwrite", "Main", "An Error Occured.", kUnknown, true, "OK", "Caution.png", false},
};

// Shows a message through its entry point; the entry point's result, true for Display.
bool ask(EP entry, const QString& key) {
  switch (entry) {
    case EP::Ask: return Messenger::Ask(key);
    // Display gives no result of its own, so true stands in for it and the caller can treat the
    // entry points alike.
    case EP::Display: Messenger::Display(key); return true;
    case EP::Affirm: return Messenger::Affirm(key);
  }
  // Reached only by a value outside the three enumerators; the switch has no default.
  return false;
}

// The ways a message is answered in turn; each message is shown afresh for each way that applies
// to it.
enum class Answer { OK, Cancel, Escape };

class KeyedMessages : public Sheets {
 protected:
  void SetUp() override {
    // The program's own pictures, so that each icon is told from the others.
    for (const char* icon : {"Caution.png", "Stop.png", "Note.png"}) {
      // Copied before the base SetUp starts the program, so the pictures are in place by the time
      // it runs.
      QFile::copy(QStringLiteral(ZOL_BIN_DIR) + "/Resources/Images/" + icon,
                  program.resources() + "/Images/" + icon);
    }
    Sheets::SetUp();
    Settings::get().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Settings::get()));
    // Messages find the window they stand on by its object name, so a plain widget with this name
    // takes the place of the details window.
    details.setObjectName("Details");
    details.resize(500, 400);
    details.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&details));
    // The name is inserted as given, quotes included, into both sentences of the "No Folder" text
    // in the table.
    Messenger::SetFoldername("\"Photos\"");
  }
  // As a member of the derived fixture it is destroyed before the program object in the base.
  QWidget details;
};

}  // namespace

TEST_F(KeyedMessages, EachMessageShowsItsTextsButtonsAndIconOnItsWindowAndAnswersAsDocumented) {
  for (const Keyed& m : kMessages) {
    // The entry point's number is part of the label because keys such as "Dropped Nil" and
    // "Overwrite" occur under more than one.
    const std::string name = std::string(m.key) + " (" + std::to_string(int(m.entry)) + ")";
    for (Answer answer : {Answer::OK, Answer::Cancel, Answer::Escape}) {
      if (answer == Answer::Cancel && !m.cancel) continue;
      bool result = false;
      bool seen = false;
      whileShown([&] { result = ask(m.entry, m.key); },
                 [&](Messages& s) {
                   seen = true;
                   EXPECT_EQ(s.sheetParent() ? s.sheetParent()->objectName() : QString(), m.parent) << name;
                   // Over its window: at the top centre of the window's content, below its toolbar.
                   const QWidget* parent = s.sheetParent();
                   const QPoint origin = parent->mapToGlobal(QPoint());
                   const auto* settings = qobject_cast<const Settings*>(parent);
                   // The settings window has its content below a toolbar, so the top is taken from
                   // the content widget; the plain details window has none and its own origin
                   // serves. The main window is handled by topCentre below.
                   const int contentTop = settings ? settings->content()->mapToGlobal(QPoint()).y() : origin.y();
                   // 400 is the width of a message sheet. The details window is 500 wide, so its
                   // messages start 50 pixels in from its left edge.
                   EXPECT_EQ(s.x(), origin.x() + (parent->width() - 400) / 2) << name;
                   EXPECT_EQ(s.y(), parent == &Main::get() ? topCentre(&s).y() : contentTop) << name;
                   EXPECT_EQ(s.MainText->text(), m.heading) << name;
                   EXPECT_EQ(s.Explanatory->text(), m.text) << name;
                   EXPECT_EQ(s.CanRound->isVisibleTo(&s), m.cancel) << name;
                   EXPECT_EQ(s.OKCaption->text(), m.ok) << name;
                   EXPECT_EQ(test::spokenName(s.OKCaption), m.ok) << name;
                   EXPECT_EQ(test::spokenName(s.MainText), m.heading) << name;
                   // Compares whole pictures, which only tells the icons apart because SetUp
                   // brought in the program's own ones.
                   EXPECT_EQ(s.Canvas1->Backdrop(), Additions::DrawPNG(m.icon)) << name;
                   EXPECT_EQ(s.accessibleName(), m.heading) << name;
                   switch (answer) {
                     case Answer::OK:
                       test::input::click(s.OKCaption);
                       break;
                     case Answer::Cancel:
                       test::input::click(s.CanCaption);
                       break;
                     case Answer::Escape:
                       test::input::key(&s, Qt::Key_Escape);
                       break;
                   }
                 });
      ASSERT_TRUE(seen) << name;
      // OK confirms and Cancel does not, whatever the message; only Escape depends on the table.
      // "Reset" with Escape gives false, "Choose City" with Escape gives true.
      const bool confirm = answer == Answer::OK || (answer == Answer::Escape && m.escape);
      ASSERT_TRUE(Messenger::Win) << name;
      EXPECT_EQ(Messenger::Win->Confirm, confirm) << name;
      // Only Ask passes the user's choice on. Affirm returns true however it is answered: "Only
      // Safari" ended by Escape leaves Confirm false and still returns true.
      EXPECT_EQ(result, m.entry == EP::Ask ? confirm : true) << name;
    }
  }
}

// Whichever window a message stands on, a click on that window leaves the keyboard with the
// message: Escape, sent to the window that has the keyboard, answers it.
TEST_F(KeyedMessages, AClickOnTheWindowUnderAMessageLeavesTheKeyboardWithTheMessage) {
  // One message for each window: main, settings and details. Escape does not confirm any of the
  // three, which the last check of the loop relies on.
  for (const auto& row : {std::pair{EP::Ask, "Overwrite"}, {EP::Ask, "Reset"}, {EP::Display, "Select Cookie"}}) {
    const auto entry = row.first;
    const char* key = row.second;
    SCOPED_TRACE(key);
    bool focused = false;
    bool answeredByEscape = false;
    whileShown([entry, key] { ask(entry, key); },
               [&](Messages& s) {
                 QWidget* window = s.sheetParent();
                 ASSERT_TRUE(window);
                 spinUntil([&] { return QGuiApplication::focusWindow() == s.windowHandle(); }, 2000);
                 // Near the bottom left corner, clear of the sheet at the top centre. In the 400
                 // high details window this is y 390, while the sheet ends at 140.
                 input::click(window, QPoint(10, window->height() - 10));
                 input::activateAsWindowManager(window);
                 focused = spinUntil([&] { return QGuiApplication::focusWindow() == s.windowHandle(); }, 2000);
                 input::keyToFocus(Qt::Key_Escape);
                 answeredByEscape = !s.isVisible();
                 // If Escape went elsewhere the message is still up and its call has not returned;
                 // answering it here turns that into a failed check instead of a hang.
                 if (s.isVisible()) test::input::click(s.OKCaption);
               });
    EXPECT_TRUE(focused);
    EXPECT_TRUE(answeredByEscape);
    ASSERT_TRUE(Messenger::Win);
    EXPECT_FALSE(Messenger::Win->Confirm);
  }
}

TEST_F(KeyedMessages, TheTwoMessagesOfTheIntakeTakeTheProcessingSheetsPlace) {
  for (auto [key, hides] : {std::pair{"Overwrite", false}, {"No Folder", true}}) {
    Processing::showWithin();
    ASSERT_TRUE(spinUntil([] { return Processing::get().isVisible(); }));
    bool shownDuringMessage = true;
    // The init-capture makes a plain copy of the structured binding, which could not be captured
    // by its name everywhere.
    whileShown([key = key] { Messenger::Ask(key); },
               [&](Messages& s) {
                 // Has to be read while the message is up: "Overwrite" leaves the processing sheet
                 // visible, "No Folder" hides it for that time.
                 shownDuringMessage = Processing::get().isVisible();
                 test::input::click(s.OKCaption);
               });
    EXPECT_EQ(shownDuringMessage, !hides) << key;
    EXPECT_TRUE(Processing::exists()) << "hidden, not closed";
    // Closed after each round, so that the next one starts with a sheet of its own.
    Processing::closeSheet();
  }
}

TEST_F(KeyedMessages, AWindowClosedUnderItsMessageTakesTheMessageAlong) {
  bool result = true;
  // No button is pressed. Hiding the settings window ends the message, and Ask then returns false,
  // the same as for Cancel; the preset true shows that the value was really written.
  whileShown([&] { result = Messenger::Ask("Reset"); }, [](Messages&) { Settings::get().hide(); });
  EXPECT_FALSE(result);
  // After a mere hide the sheet may still exist, so either a null pointer or an invisible sheet is
  // accepted.
  EXPECT_FALSE(Messenger::Win && Messenger::Win->isVisible());
  // The details window going away altogether: the message goes with it.
  auto* doomed = new QWidget();
  doomed->setObjectName("Details");
  // Renames the fixture's window, so that the new one is the only window called "Details" and the
  // message has to stand on it.
  details.setObjectName("Elsewhere");
  doomed->show();
  whileShown([] { Messenger::Display("Select Cookie"); }, [&](Messages& s) {
    EXPECT_EQ(s.sheetParent(), doomed);
    // Destroys the window while its message is still running. The sheet goes with it, so `s` must
    // not be touched after this line.
    delete doomed;
  });
  // Stricter than after the hide above: the sheet was destroyed with its window, so the pointer
  // itself has to be null.
  EXPECT_TRUE(Messenger::Win.isNull());
}
