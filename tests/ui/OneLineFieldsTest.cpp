// The one-line fields of every window take no line break, however a text comes into them: what
// is pasted or dropped with LF, CR LF or CR is stored without them (and not split into several
// entries, nor carried into a header the program writes). The new-entry sheet's address field
// holds the intake's list: its lines stay lines, one entry each.
#include "app/Dataflow.h"
#include "platform/NetworkStatus.h"
#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/WindowBuilder.h"
#include "ui/chrome/WindowFront.h"
#include "ui/dialogs/Bookmark.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"
#include "ui/prefs/Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace zol;
using test::spinUntil;
namespace input = test::input;

namespace {

class OneLineFields : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    ASSERT_TRUE(test::loaderDone());
    platform::setNetworkAvailableForTesting(true);
    Tabs::Swap("Bookmarks");
    // The new-entry sheet's entry is stored at once, with the title typed in it.
    Main::get().Dryswitch->setValue(false);
    Main::get().show();
    input::activateAsWindowManager(&Main::get());
  }
  void TearDown() override { EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(" | ").toStdString(); }

  test::ModalAnswerer answers;
  test::Program program;
};

// How a text comes into a field.
using Entry = std::function<void(QWidget* field)>;

// Pasted over the field's text: a click into it, Ctrl+A, Ctrl+V.
Entry pasted(const QString& text) {
  return [text](QWidget* field) {
    QGuiApplication::clipboard()->setText(text);
    input::click(field);
    input::keyToFocus(Qt::Key_A, Qt::ControlModifier);
    input::keyToFocus(Qt::Key_V, Qt::ControlModifier);
  };
}

// Dropped from another program at the end of the field's text.
Entry dropped(const QString& text) {
  return [text](QWidget* field) {
    QMimeData data;
    data.setText(text);
    input::drop(field, QPoint(field->width() - 4, field->height() / 2), data);
  };
}

// A window opened, the text entered into its field, the window's work done through it; what was
// stored of the field.
using Window = std::function<QString(const char* field, const Entry& enter)>;

// The preferences window, saved: the key's value in the preferences file.
Window preferences(const char* key) {
  return [key](const char* field, const Entry& enter) {
    test::showInFront();
    if (!spinUntil([] { return Manager::WindowFront == "Settings"; }, 1000)) test::bringToFront();
    test::reveal(field);
    enter(test::ctrl(field));
    test::reveal("PushButton1");
    test::clickOn("PushButton1");
    EXPECT_TRUE(spinUntil([] { return !test::S().isVisible(); }));
    return test::valueIn(test::readPairs(test::prefsPath()), QString::fromLatin1(key));
  };
}

// The category name sheet of the new-category button, confirmed with Return: the name of the
// category it added.
QString categorySheet(const char* field, const Entry& enter) {
  ListBox* list = Main::get().CategoryList;
  const int before = list->rowCount();
  const bool seen =
      test::whileModal<Catwindow>([] { input::click(Main::get().Canvas22); },
                                  [&](Catwindow& sheet) {
                                    spinUntil([&] { return QGuiApplication::focusWindow() == sheet.windowHandle(); });
                                    enter(findControl(&sheet, field));
                                    input::key(&sheet, Qt::Key_Return);
                                    if (sheet.isVisible()) input::click(sheet.PushButton2);
                                  });
  EXPECT_TRUE(seen);
  return list->rowCount() == before + 1 ? list->cell(before, 1)
                                        : QString("(%1 categories added)").arg(list->rowCount() - before);
}

// The new-entry sheet of Ctrl+N, submitted with Return into a category of its own: the column of
// the records it stored.
Window newEntry(const char* column) {
  return [column](const char* field, const Entry& enter) {
    EXPECT_TRUE(Dataflow::AddTable(QString::fromLatin1(field), "Bookmarks"));
    input::activateAsWindowManager(&Main::get());
    QWidget* focus = QApplication::focusWidget();
    input::key(focus ? focus : &Main::get(), Qt::Key_N, Qt::ControlModifier);
    if (!spinUntil([] { return Bookmark::exists() && Bookmark::get().isVisible(); })) return QString("(no sheet)");
    QPointer<Bookmark> sheet = &Bookmark::get();
    enter(findControl(sheet, field));
    if (sheet->EditField1->text().isEmpty()) {
      input::click(sheet->EditField1);
      input::typeText("http://typed.example.org/");
    }
    input::key(sheet, Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return sheet.isNull() || !sheet->isVisible(); }));
    // A batch's records go on show together, once stored.
    spinUntil([] {
      const qsizetype stored = test::selectedRecords("fHandle").size();
      return stored > 0 && stored == Main::get().BookmarkList->rowCount();
    });
    return test::selectedRecords(column).join(" | ");
  };
}

}  // namespace

TEST_F(OneLineFields, NoLineBreakIsStoredFromAPasteOrADrop) {
  struct Case {
    const char* field;
    Window window;
    Entry enter;
    QString stored;
  };
  const QString folder = program.home().path() + "/Downloads";
  const Case cases[] = {
      // The preferences: the text fields and the number fields, those with a length limit too.
      {"EditField17", preferences("QVUserAgentString"), pasted("Agent/1\nX-Injected: yes\r\nX-More: 1\rEnd"),
       "Agent/1X-Injected: yesX-More: 1End"},
      {"EditField16", preferences("QVMainWindowTitle"), pasted("My\r\nOwn\nWindow\rTitle"), "MyOwnWindowTitle"},
      {"EditField23", preferences("QVDownloadShellPath"), pasted(folder + "/Fi\nles\r\n/Here\r"),
       folder + "/Files/Here"},
      {"EditField20", preferences("QVMaximumRedirects"), pasted("1\r\n2"), "12"},
      {"Percentage", preferences("QVAccelerationTreshold%"), pasted("8\n0"), "80"},
      {"textfield", preferences("QVBoosterSegments"), pasted("1\r3"), "13"},
      {"BConnections", preferences("QVMaxBookmarkConnections"), pasted("\r\n42\n"), "42"},
      {"EditField2", preferences("QVAutoretDataCutoffValue"), pasted("2\r5\n6\r\n"), "256"},
      {"editfield99", preferences("QVMainListDefaultRowHeight"), pasted("2\n4"), "24"},
      {"BookmarkSize", preferences("QVMainListTextSize"), pasted("1\r\n3"), "13"},
      // The category name sheet.
      {"EditField1", categorySheet, pasted("Work\nand\r\nPlay\r"), "WorkandPlay"},
      {"EditField1", categorySheet, dropped("Dropped\r\nName\n"), "UntitledDroppedName"},
      // The new-entry sheet: one title; the address field is the intake's list, one entry a line.
      {"EditField2", newEntry("fTitle"), pasted("A\ntitle\r\nof\rmine"), "Atitleofmine"},
      {"EditField1", newEntry("fAddress"), pasted("http://one.example.org/\nhttp://two.example.org/"),
       "http://one.example.org/ | http://two.example.org/"},
      {"EditField1", newEntry("fAddress"),
       dropped("http://a.example.org/\r\n\r\nhttp://b.example.org/\rhttp://c.example.org/\n"),
       "http://a.example.org/ | http://b.example.org/ | http://c.example.org/"},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("row %1, %2").arg(++row).arg(c.field).toStdString());
    EXPECT_EQ(c.window(c.field, c.enter), c.stored);
  }
}
