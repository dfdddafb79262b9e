// A new category on a full disk: reported as not added, and it stays so when there is room
// again. The category is added as the user adds it, through the main window and its sheet.
#include "app/Dataflow.h"
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/Spin.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Switchex.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zol;
using test::spinUntil;

namespace {

// Adds a category as the user does: the new-category button, the name typed into the sheet, Add.
void addCategory(const QString& name) {
  EXPECT_TRUE(test::whileModal<Catwindow>([] { test::input::click(Main::get().Canvas22); },
                                          [&](Catwindow& sheet) {
                                            test::input::activateAsWindowManager(&sheet);
                                            test::input::click(sheet.EditField1);
                                            test::input::keyToFocus(Qt::Key_A, Qt::ControlModifier);
                                            test::input::typeText(name);
                                            test::input::click(sheet.PushButton1);
                                            if (sheet.isVisible()) test::input::click(sheet.PushButton2);
                                          }));
}

// The categories of that name in the file's table.
int storedCategories(const QString& name) {
  auto rs = Dataflow::MAXDBTables()->select("SELECT count(*) FROM Categories WHERE Display = ?", {name});
  return rs && !rs->eof() ? rs->idxField(0).toInt() : -1;
}

}  // namespace

// A category that could not be stored is reported and left out: when there is room again the
// writes kept meanwhile reach the file, but not that category, so adding it again makes one.
TEST(FullDisk, ACategoryReportedAsNotAddedStaysOutWhenThereIsRoomAgain) {
  test::ModalAnswerer answers;
  test::Program program;
  const QString data = program.home().supportFolder() + "/data";
  ASSERT_TRUE(QDir().mkpath(data));
  test::SmallDisk disk(data, 2 * 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  ASSERT_TRUE(program.start());
  Tabs::Swap("Bookmarks");
  ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
  Main::get().Dryswitch->setValue(false);  // stored at once, no page is fetched
  const QString links = Main::get().selectedTable();
  Main::get().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main::get()));
  disk.fill();

  // A bookmark entered now is kept for later.
  auto* batch = new Processor(test::pages());
  batch->Nondrop = "http://kept.example.com/";
  batch->Category = links;
  batch->Run();
  ASSERT_TRUE(spinUntil([] { return Main::get().BookmarkList->rowCount() == 1; }, 10000));
  EXPECT_TRUE(Dataflow::MaxDB()->hasUnsaved());
  ASSERT_TRUE(spinUntil([&] { return answers.count() == 1; }, 10000)) << "told once of what is kept";

  const int shown = Main::get().CategoryList->rowCount();
  const int told = answers.count();
  addCategory("Work");
  EXPECT_EQ(Main::get().CategoryList->rowCount(), shown);
  ASSERT_GT(answers.count(), told) << "the user is told";
  EXPECT_TRUE(answers.texts().last().contains("full")) << answers.texts().join(" / ").toStdString();

  disk.makeRoom();
  ASSERT_TRUE(
      spinUntil([] { return !Dataflow::MaxDB()->hasUnsaved() && !Dataflow::MAXDBTables()->hasUnsaved(); }, 30000));
  auto kept =
      Dataflow::MaxDB()->select("SELECT count(*) FROM " + links + " WHERE fAddress = ?", {"http://kept.example.com/"});
  ASSERT_TRUE(kept && !kept->eof());
  EXPECT_EQ(kept->idxField(0).toInt(), 1) << "the kept bookmark is written";
  EXPECT_EQ(storedCategories("Work"), 0);

  addCategory("Work");
  EXPECT_EQ(storedCategories("Work"), 1);
  EXPECT_EQ(Main::get().CategoryList->rowCount(), shown + 1);
  const QString table = "Table_" + QString::number(Main::get().CategoryList->rowCount());
  EXPECT_TRUE(Dataflow::MaxDB()->tables().contains(table)) << table.toStdString();
  program.stop();
}
