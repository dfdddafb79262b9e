// Batches taken in as the main window shows them: the processing sheet of a drop, and the
// window going on while a long paste comes in.
#include "retrieval/PageEngine.h"
#include "retrieval/Processor.h"
#include "tests/retrieval/IntakeFixture.h"
#include "tests/retrieval/TickWatch.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Switchex.h"
#include "ui/dialogs/Processing.h"
#include "ui/main/Main.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;
using test::selectedRecords;

using Intake = test::IntakeIn<test::Program, test::ModalAnswerer>;

TEST_F(Intake, SeveralDroppedItemsShowTheProcessingSheet) {
  Main::get().Dryswitch->setValue(false);
  bool shown = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout,
                   [&] { shown = shown || (Processing::exists() && Processing::get().isVisible()); });
  watch.start(0);
  auto* p = new Processor(test::pages());
  p->Dropped = {{"http://one.com/", QString()}, {"http://two.com/", QString()}, {"http://three.com/", QString()}};
  p->Category = Main::get().selectedTable();
  run(p);
  EXPECT_TRUE(shown);
  EXPECT_EQ(selectedRecords("fAddress").size(), 3);
  // A batch stored without retrieval closes the sheet at its end.
  EXPECT_FALSE(Processing::exists() && Processing::get().isVisible());
}

TEST_F(Intake, ALongPasteKeepsTheWindowResponsive) {
  Main::get().Dryswitch->setValue(false);
  QStringList lines;
  for (int i = 0; i < 30000; ++i) lines << QString("http://host%1.example.com/page").arg(i);
  test::TickWatch watch([] { return qint64(Main::get().BookmarkList->rowCount()); },
                        [] { return Main::get().BookmarkList->rowCount() < 30000; });
  run(paste(lines.join('\r')));
  watch.stop();
  EXPECT_EQ(selectedRecords("fTitle").size(), 30000);
  EXPECT_EQ(Main::get().BookmarkList->rowCount(), 30000);
  // The event loop turned while the rows came in. How many rows a turn brings depends on the
  // machine's speed, so only the turns are counted.
  EXPECT_GE(watch.busyTurns, 3) << watch.slices << " slices, the largest " << watch.largestSlice;
}
