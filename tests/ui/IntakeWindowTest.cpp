// Batches taken in as the main window shows them: the processing sheet of a drop, and the
// window going on while a long paste comes in.
#include "app/Dataflow.h"
#include "program/AppWiring.h"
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

#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace zol;
using test::selectedRecords;

using Intake = test::IntakeIn<test::Program, test::ModalAnswerer>;

namespace {

// What the main list shows: each row's cells and handle, the selection, the current row and the
// place it is scrolled to.
struct Shown {
  QStringList rows;
  std::vector<int> selected;
  int current = -1;
  int scrolled = -1;
  bool operator==(const Shown&) const = default;
};

Shown shown() {
  ListBox* list = Main::get().BookmarkList;
  Shown s;
  for (int r = 0; r < list->rowCount(); ++r) {
    s.rows << list->cell(r, 0) + "|" + list->cell(r, 1) + "|" + list->cellTag(r, 0).toString();
  }
  s.selected = list->store().selectedRows();
  s.current = list->currentIndex().row();
  s.scrolled = list->verticalScrollBar()->value();
  return s;
}

// The pictures of the list's last rows.
std::vector<QImage> lastPictures(int rows) {
  ListBox* list = Main::get().BookmarkList;
  std::vector<QImage> pictures;
  for (int r = std::max(0, list->rowCount() - rows); r < list->rowCount(); ++r) pictures.push_back(list->rowPicture(r));
  return pictures;
}

}  // namespace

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

// A list handed in, as a later start hands its file to the running copy, into a category the
// window lists already costs work that grows with the list, not with the category: its handles
// are looked up, never all read, and its rows join the list without the category being read
// again, the list's rows moved into new room or laid out again. The list then shows what a
// refill shows: rows, order, pictures, selection and place.
TEST_F(Intake, AListHandedInCostsWhatItAddsNotWhatItsCategoryHolds) {
  constexpr int kAdded = 1000;
  struct Case {
    int held;             // records the category holds before the list comes
    quint64 read = 0;     // rows the database read for the list
    quint64 moved = 0;    // rows the list moved into new room for it
    quint64 laidOut = 0;  // rows the list laid out whole for it
  };
  std::vector<Case> cases = {{5000}, {50000}};
  Main& main = Main::get();
  main.Dryswitch->setValue(false);
  // A list handed in goes into the first category.
  main.CategoryList->setListIndex(0);
  const QString table = main.selectedTable();
  int stored = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Case& c = cases[i];
    SCOPED_TRACE(c.held);
    ASSERT_TRUE(Dataflow::MaxDB()->begin());
    for (; stored < c.held; ++stored) {
      ASSERT_TRUE(Dataflow::MaxDB()->execute(
          "INSERT INTO " + table + " (fTitle, fHostname, fHandle, fProcessed) VALUES (?, ?, ?, 1)",
          {QString("Page %1").arg(stored), "held.example", QString("1600000000%1").arg(stored)}));
    }
    ASSERT_TRUE(Dataflow::MaxDB()->commit());
    main.DebriefList();
    ASSERT_TRUE(test::listFilled());
    ASSERT_EQ(main.BookmarkList->rowCount(), stored);
    main.BookmarkList->setListIndex(3);
    QFile list(program.home().path() + QString("/list%1.txt").arg(i));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    for (int a = 0; a < kAdded; ++a) list.write(QString("http://c%1-a%2.example/p\n").arg(i).arg(a).toUtf8());
    list.close();
    const quint64 before = Dataflow::MaxDB()->rowsRead();
    const quint64 movedBefore = main.BookmarkList->store().rowsMoved();
    const quint64 laidOutBefore = main.BookmarkList->rowsLaidOut();
    AppWiring::Event_OpenDocument(list.fileName());
    stored += kAdded;
    ASSERT_TRUE(test::spinUntil([&] { return main.BookmarkList->rowCount() == stored && !main.Refilling(); }));
    c.read = Dataflow::MaxDB()->rowsRead() - before;
    c.moved = main.BookmarkList->store().rowsMoved() - movedBefore;
    c.laidOut = main.BookmarkList->rowsLaidOut() - laidOutBefore;
    const Shown taken = shown();
    const std::vector<QImage> pictures = lastPictures(kAdded + 1);
    main.DebriefList();
    ASSERT_TRUE(test::listFilled());
    EXPECT_TRUE(taken == shown());
    EXPECT_EQ(taken.rows.size(), stored);
    EXPECT_EQ(taken.selected, std::vector<int>{3});
    EXPECT_TRUE(pictures == lastPictures(kAdded + 1));
  }
  // What the database reads is at most the favicons of the rows drawn meanwhile, one a row on
  // screen, however many rows the category holds.
  const ListBox* shownList = main.BookmarkList;
  const auto onScreen = quint64(shownList->viewport()->height() / shownList->rowHeight() + 2);
  for (const Case& c : cases) {
    EXPECT_LE(c.read, onScreen) << c.held;
    EXPECT_EQ(c.moved, 0u) << c.held;
    EXPECT_EQ(c.laidOut, 0u) << c.held;
  }
}
