// The engines' run: the timers, look-up slots and queues the engines keep belong to the run,
// not to the main window; they go with the run's reset and work with no window at all.
#include "app/ActiveView.h"
#include "app/EngineRun.h"
#include "app/Items.h"
#include "app/Logins.h"
#include "app/MainView.h"
#include "app/MessageTable.h"
#include "app/Objects.h"
#include "app/Progress.h"
#include "app/Records.h"
#include "downloads/DownloadEngine.h"
#include "platform/RunState.h"
#include "platform/WindowSystem.h"
#include "retrieval/DNSLookup.h"
#include "retrieval/PageEngine.h"
#include "tests/support/EngineProgram.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "ui/main/Main.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace zol;

namespace {

TEST(EngineRun, ItsTimersAndLookUpSlotsAreItsOwnAndGoWithTheReset) {
  test::Program program;
  ASSERT_TRUE(program.start());
  EngineRun& run = EngineRun::get();
  std::vector<QObject*> owned = {&run.Pages(), &run.Downloads()};
  std::vector<QPointer<QObject>> kept;
  for (QObject* o : owned) {
    EXPECT_EQ(o->parent(), &run) << o->objectName().toStdString();
    kept.emplace_back(o);
  }
  // The timers and the favicon look-up slots are the page engine's own.
  std::vector<QObject*> pages = {test::engineTimer("Submitter"), test::engineTimer("Resub"),
                                 test::engineTimer("Favsub")};
  for (int slot = 1; slot <= 9; ++slot)
    pages.push_back(run.Pages().findChild<DNSLookup*>(QString("FavLookup%1").arg(slot)));
  for (QObject* o : pages) {
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->parent(), &run.Pages()) << o->objectName().toStdString();
    kept.emplace_back(o);
  }
  EXPECT_TRUE(Main::get().findChildren<QTimer*>("Submitter").isEmpty());
  EXPECT_TRUE(Main::get().findChildren<DNSLookup*>().isEmpty());
  // The download engine's speed timer is its own.
  QPointer<QTimer> speed = run.Downloads().findChild<QTimer*>("Totalspeed");
  ASSERT_TRUE(speed);
  kept.emplace_back(speed.data());

  program.stop();
  EXPECT_FALSE(EngineRun::exists());
  for (const QPointer<QObject>& o : kept) EXPECT_TRUE(o.isNull());
}

TEST(EngineRun, ItsTimersRunTheirPassesWithNoWindow) {
  test::Program program;
  ASSERT_TRUE(program.start());
  // The run's reset takes the window with it; a run made afterwards has none.
  program.stop();
  ASSERT_FALSE(MainView::exists());
  EngineRun& run = EngineRun::get();
  DownloadEngine& downloads = run.Downloads();
  // With nothing queued and no download running, each pass stops its own timer.
  downloads.CountSpeeds();
  QTimer* const resub = test::engineTimer("Resub");
  QTimer* const favsub = test::engineTimer("Favsub");
  for (QTimer* timer : {resub, favsub}) timer->start();
  EXPECT_TRUE(test::spinUntil([&] { return !downloads.Counting() && !resub->isActive() && !favsub->isActive(); }));
  EXPECT_EQ(downloads.GrandTotal(), 0);
  EXPECT_FALSE(MainView::exists());
  EngineRun::Reset();
}

// What the modules keep for a run ends with it: the next run starts with none of it, and
// nothing of it is left in between for the application's end to meet.
TEST(EngineRun, WhatTheModulesKeptGoesWithTheReset) {
  test::Program program;
  ASSERT_TRUE(program.start());
  ASSERT_FALSE(Objects::Icon4Links().isNull());
  Tabs::SetActive("Downloads");
  ProgressShows::Shown shown;
  shown.Filled = 5;
  EngineRun::get().Shown().ShowBar("1234567890123", shown);
  Messenger::SetFoldername("\"Folder\"");
  test::pages().SetCookiePane([](int) {});
  Downloads::HoldLogin("http://127.0.0.1/file", {"user", "secret"}, 0);
  EngineRun::get().Downloads().FileHosts().first().domain = "127.0.0.1";
  platform::beep();

  program.stop();
  EXPECT_FALSE(platform::RunState::exists());
  EXPECT_FALSE(EngineRun::exists());

  // Read between two runs, what a run keeps is empty, and reading it makes no run.
  const auto nothingKept = [] {
    EXPECT_TRUE(Objects::Icon4Links().isNull());
    EXPECT_TRUE(Objects::Swish().isNull());
    EXPECT_TRUE(Tabs::Active().isEmpty());
    EXPECT_TRUE(Messenger::Foldername().isEmpty());
    EXPECT_FALSE(Downloads::ClaimLogin(1, "http://127.0.0.1/file"));
  };
  nothingKept();
  EXPECT_FALSE(EngineRun::exists());
  EXPECT_TRUE(Progress::Bar().isEmpty());
  EXPECT_FALSE(test::pages().CookiePane());
  EXPECT_EQ(platform::beepCount(), 0);
  // The next run starts with none of it; the download engine's table is its own.
  EngineRun::get();
  nothingKept();
  EXPECT_EQ(EngineRun::get().Downloads().FileHosts().first().domain, "megaupload.com");
  EngineRun::Reset();
}

// The records and the items belong to the run: the records' timers are their own, and what
// either left for a later turn of the event loop goes with the run instead of reaching the next.
TEST(EngineRun, TheRecordsAndWhatTheItemsLeftForLaterGoWithTheReset) {
  test::Program program;
  ASSERT_TRUE(program.start());
  program.stop();
  EngineRun& run = EngineRun::get();
  QPointer<Records> records = &run.Data();
  const QList<QTimer*> timers = records->findChildren<QTimer*>();
  ASSERT_FALSE(timers.isEmpty());
  std::vector<QPointer<QTimer>> kept(timers.begin(), timers.end());
  int admitted = 0;
  run.Items.Engines.admit = [&admitted] { ++admitted; };
  run.Items.AdmitSoon();

  EngineRun::Reset();
  EXPECT_TRUE(records.isNull());
  for (const QPointer<QTimer>& timer : kept) EXPECT_TRUE(timer.isNull());
  // The next run admits when asked, not because the last one had asked.
  EngineRun::get().Items.Engines.admit = [&admitted] { ++admitted; };
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(admitted, 0);
  EngineRun::Reset();
}

// Each engine works on the run's own items and ends before them: what goes with an engine still
// finds the items whole, and what ends an item as it goes (a download cut by the end) finds no
// item and changes no count.
TEST(EngineRun, TheEnginesWorkOnTheRunsItemsAndEndBeforeThem) {
  test::Program program;
  ASSERT_TRUE(program.start());
  program.stop();
  EngineRun& run = EngineRun::get();
  EXPECT_EQ(&run.Pages().Items(), &run.Items);
  EXPECT_EQ(&run.Downloads().Items(), &run.Items);
  run.Items.Enqueue({"http://127.0.0.1/file.bin", "http://127.0.0.1/next.bin"});
  run.Items.Admit(0);
  run.Items.Socketflow(1);
  ASSERT_EQ(run.Items.Sockets(), 1);

  struct Seen {
    bool ran = false;
    bool waiting = false;
    bool found = true;
    int sockets = -1;
    int current = -1;
  } seen;
  DownloadEngine& downloads = run.Downloads();
  auto* process = new QObject(&downloads);
  QObject::connect(process, &QObject::destroyed, [&seen, &downloads] {
    ItemRun& items = downloads.Items();
    const bool waiting = items.Waiting(1);
    items.EndItem(0);
    items.DropItem(0);
    seen = {true, waiting, items.Find(0) != nullptr, items.Sockets(), items.Current()};
  });
  EngineRun::Reset();
  ASSERT_TRUE(seen.ran);
  EXPECT_TRUE(seen.waiting);
  EXPECT_FALSE(seen.found);
  EXPECT_EQ(seen.sockets, 1);
  EXPECT_EQ(seen.current, 0);
}

}  // namespace
