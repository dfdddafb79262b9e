// The details window's edits against a retrieval that runs meanwhile: each side keeps what it
// wrote, and a save that fails says so and keeps the window.
#include "app/Dataflow.h"
#include "app/Items.h"
#include "app/Prompts.h"
#include "platform/NetworkStatus.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/retrieval/IcoWriter.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/ReadOnlyPlace.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Switchex.h"
#include "ui/chrome/TabPanel.h"
#include "ui/details/Details.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace zol;
using test::spinUntil;
namespace input = test::input;

namespace {

QByteArray page(const QByteArray& name) {
  return "<html><head><title>Page " + name + "</title><meta name=\"description\" content=\"About " + name +
         "\"><meta name=\"keywords\" content=\"k" + name + "\"></head><body>x</body></html>";
}

class DetailsEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program.start());
    Tabs::Swap("Bookmarks");
    platform::setNetworkAvailableForTesting(true);
    ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
    Main::get().Dryswitch->setValue(true);
    table = Main::get().selectedTable();
    // Every page stalls until the test lets them through.
    server.setHandler([this](const test::HttpRequest& r) {
      if (r.target == "/favicon.ico") return test::HttpReply::Text(404, "none");
      test::HttpReply reply = test::HttpReply::Text(200, page(r.target.mid(1)));
      reply.stall = stalling;
      return reply;
    });
  }

  // The stalled pages are answered: their fetch is tried again and this time gets the page.
  void letThrough() {
    stalling = false;
    server.closeAll();
  }
  bool processed(const QString& handle) { return stored(handle, "fProcessed").toInt() == 1; }
  QVariant stored(const QString& handle, const QString& column) {
    auto rs = Dataflow::MaxDB()->select("SELECT " + column + " FROM " + table + " WHERE fHandle = ?", {handle});
    return rs && !rs->eof() ? rs->idxField(0) : QVariant();
  }
  // Opens row r of the main list in the details window, as the list's loader does.
  Details& open(int r) {
    ListBox* list = Main::get().BookmarkList;
    list->clearSelection();
    list->setListIndex(r);
    EXPECT_TRUE(Details::LoadMark(table, handle(r)));
    return Details::get();
  }
  static QString handle(int r) { return Main::get().BookmarkList->cellTag(r, 0).toString(); }
  // Replaces the title as a user does: a click into it, all selected, the new text typed.
  static void typeTitle(Details& w, const QString& text) {
    input::click(w.BMTitle);
    input::key(w.BMTitle, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) QTest::keyClick(input::windowOf(w.BMTitle), c.toLatin1());
  }

  test::ModalAnswerer answers;
  test::Program program;
  test::HttpServer server;
  QString table;
  bool stalling = true;
};

}  // namespace

TEST_F(DetailsEdits, ASaveDuringTheFetchAndOneAfterItKeepWhatEachSideWrote) {
  auto* batch = new Processor(test::pages());
  batch->Nondrop = QString::fromLatin1(server.url("/a") + "\r" + server.url("/b"));
  batch->Category = table;
  batch->Run();
  ASSERT_TRUE(server.waitForRequests(2));
  ASSERT_TRUE(spinUntil([] { return Main::get().BookmarkList->rowCount() == 2; }));
  const QString a = handle(0);
  const QString b = handle(1);

  // A title typed and saved while the page of "a" is still being fetched.
  Details& w = open(0);
  EXPECT_EQ(w.BMTitle->text(), "Data not retrieved...");
  typeTitle(w, "Mine");
  input::click(w.PushButton1);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(stored(a, "fTitle").toString(), "Mine");

  // "b" opened during the fetch and left as it is.
  open(1);
  ASSERT_TRUE(w.isVisible());
  letThrough();
  ASSERT_TRUE(spinUntil([&] { return processed(a) && processed(b); }));
  EXPECT_EQ(stored(a, "fTitle").toString(), "Mine") << "the title saved during the fetch stays";
  EXPECT_EQ(Main::get().BookmarkList->cell(0, 0), "Mine") << "the list shows the title the record keeps";
  EXPECT_EQ(stored(a, "fDescription").toString(), "About a") << "what the user did not touch is retrieved";
  EXPECT_EQ(stored(b, "fTitle").toString(), "Page b");

  // "Previous" saves "b", unedited since it was opened: the retrieved data stays.
  input::click(w.Toolbar(1));
  EXPECT_EQ(w.Taghand->text(), a);
  for (const auto& [column, value] :
       {std::pair{"fTitle", "Page b"}, {"fDescription", "About b"}, {"fKeywords", "kb"}}) {
    EXPECT_EQ(stored(b, column).toString(), QString(value)) << column;
  }
  // Save on "a", opened after the fetch: nothing changed, nothing written.
  EXPECT_EQ(w.BMTitle->text(), "Mine");
  input::click(w.PushButton1);
  EXPECT_EQ(stored(a, "fTitle").toString(), "Mine");
  EXPECT_EQ(stored(a, "fKeywords").toString(), "ka");
  EXPECT_EQ(answers.count(), 0) << answers.texts().join('|').toStdString();

  // The same for "b" through Save: opened during a fetch, saved unedited after it.
  Main::get().Dryswitch->setValue(true);
  stalling = true;
  const int before = static_cast<int>(server.requests().size());
  batch = new Processor(test::pages());
  batch->Nondrop = QString::fromLatin1(server.url("/c"));
  batch->Category = table;
  batch->Run();
  ASSERT_TRUE(server.waitForRequests(before + 1));
  ASSERT_TRUE(spinUntil([] { return Main::get().BookmarkList->rowCount() == 3; }));
  const QString c = handle(2);
  open(2);
  letThrough();
  ASSERT_TRUE(spinUntil([&] { return processed(c); }));
  input::click(w.PushButton1);
  EXPECT_FALSE(w.isVisible());
  for (const auto& [column, value] :
       {std::pair{"fTitle", "Page c"}, {"fDescription", "About c"}, {"fKeywords", "kc"}}) {
    EXPECT_EQ(stored(c, column).toString(), QString(value)) << column;
  }
}

// The page's record is stored while its favicon is still on its way: a title saved then stays,
// in the record and in the list, when the icon comes and is added; the row, listed again by the
// save, gets the icon.
TEST_F(DetailsEdits, ASaveWhileTheFaviconIsOnItsWayKeepsItsTitleAndTheRowGetsTheIcon) {
  server.setHandler([](const test::HttpRequest& r) {
    test::HttpReply reply = test::HttpReply::Text(200, page(r.target.mid(1)));
    reply.stall = r.target == "/favicon.ico";
    return reply;
  });
  auto* batch = new Processor(test::pages());
  batch->Nondrop = QString::fromLatin1(server.url("/a"));
  batch->Category = table;
  batch->Run();
  ASSERT_TRUE(server.waitForRequests(2));
  ASSERT_EQ(server.requests().last().target, "/favicon.ico");
  ASSERT_TRUE(spinUntil([] { return Main::get().BookmarkList->rowCount() == 1; }));
  const QString a = handle(0);
  ASSERT_TRUE(spinUntil([&] { return processed(a); }));

  Details& w = open(0);
  EXPECT_EQ(w.BMTitle->text(), "Page a");
  typeTitle(w, "Mine");
  input::click(w.PushButton1);
  EXPECT_FALSE(w.isVisible());
  ListBox* list = Main::get().BookmarkList;
  ASSERT_EQ(list->cell(0, 0), "Mine");
  // Drawn before the icon comes, the row shows the generic one.
  const QRgb generic = list->rowPicture(0).pixel(8, 8) & 0xFFFFFF;
  ASSERT_NE(generic, 0x3366CCu);

  server.answerStalled(test::HttpReply::Text(200, test::PngBytes(16, 16, 0xFF3366CC), "image/png"));
  ASSERT_TRUE(spinUntil([&] { return stored(a, "fCustomIcon").toInt() == 1; }));
  EXPECT_FALSE(stored(a, "fFavicon").isNull());
  EXPECT_EQ(stored(a, "fTitle").toString(), "Mine");
  EXPECT_EQ(stored(a, "fDescription").toString(), "About a");
  EXPECT_EQ(list->cell(0, 0), "Mine") << "the list shows the title the record keeps";
  EXPECT_EQ(list->rowPicture(0).pixel(8, 8) & 0xFFFFFF, 0x3366CCu);
  EXPECT_EQ(answers.count(), 0) << answers.texts().join('|').toStdString();
}

namespace {

// What keeps a record's save from being written, and the reason its message gives.
struct RefusedSave {
  const char* name;
  // Makes the table or the data refuse the save; what it holds keeps refusing while it lives.
  std::unique_ptr<test::ReadOnlyPlace> (*refuse)(test::Program& program, const QString& table);
  const char* why;
};

void PrintTo(const RefusedSave& r, std::ostream* out) { *out << r.name; }

// The program started again on its data folder made read-only in the given way, as the start
// finds it.
template <test::ReadOnlyPlace::Way way>
std::unique_ptr<test::ReadOnlyPlace> restartedWithReadOnlyData(test::Program& program, const QString&) {
  program.stop();
  auto place = std::make_unique<test::ReadOnlyPlace>(program.home().supportFolder() + "/data", way);
  if (place->made()) {
    EXPECT_TRUE(program.start());
  }
  return place;
}

const RefusedSave kRefusedSaves[] = {
    // A category table that lacks the note column: the record loads, its save cannot be written.
    {"ATableWithoutTheNoteColumn",
     [](test::Program&, const QString& table) {
       EXPECT_TRUE(Dataflow::MaxDB()->execute("ALTER TABLE " + table + " DROP COLUMN fNote"));
       return std::unique_ptr<test::ReadOnlyPlace>();
     },
     "bookmarks.data: no such column: fNote"},
    // Data that can be read and not written, as the start found it.
    {"DataInAReadOnlyFolder", restartedWithReadOnlyData<test::ReadOnlyPlace::Way::Permissions>,
     "bookmarks.data: its folder is read-only"},
    {"DataMountedReadOnly", restartedWithReadOnlyData<test::ReadOnlyPlace::Way::Mount>,
     "bookmarks.data: its folder is read-only"},
};

class RefusedDetailsSave : public DetailsEdits, public ::testing::WithParamInterface<RefusedSave> {};

}  // namespace

// A save that cannot be written keeps the window and the edit, and says why, in the words every
// other refused write gives.
TEST_P(RefusedDetailsSave, KeepsTheWindowAndSaysWhy) {
  const RefusedSave& r = GetParam();
  ASSERT_TRUE(Dataflow::MaxDB()->execute("INSERT INTO " + table +
                                         " (fHandle, fTitle, fAddress, fProcessed)"
                                         " VALUES ('h1', 'One', 'http://127.0.0.1/', 1)"));
  const auto held = r.refuse(program, table);
  if (held && !held->made()) GTEST_SKIP() << held->why().toStdString();
  const int told = answers.count();
  Main::get().DebriefList();
  ASSERT_TRUE(test::listFilled());
  Details& w = open(0);
  ASSERT_TRUE(w.isVisible());
  w.TabPanel1->setValue(6);  // "Notes"
  input::click(w.BMNote, QPoint(20, 10));
  QTest::keyClick(input::windowOf(w.BMNote), 'n');
  input::click(w.PushButton1);
  EXPECT_TRUE(w.isVisible()) << "a failed save keeps the window open";
  ASSERT_EQ(answers.count(), told + 1) << answers.texts().join(" / ").toStdString();
  EXPECT_EQ(answers.texts().last(), Prompts::NotWritableText("The changes were not saved", QString::fromUtf8(r.why)));
  EXPECT_EQ(w.BMNote->toPlainText(), "n") << "the edit is kept";
  EXPECT_EQ(stored("h1", "fTitle").toString(), "One");
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedDetailsSave, testing::ValuesIn(kRefusedSaves),
                         [](const testing::TestParamInfo<RefusedSave>& info) { return std::string(info.param.name); });
