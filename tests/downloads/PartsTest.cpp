// The download engine's pieces: the acceleration rule, the progress figures, the clean-up of
// records and the pause list.
#include "app/App.h"
#include "app/EngineRun.h"
#include "app/Progress.h"
#include "app/Records.h"
#include "downloads/DownloadEngine.h"
#include "downloads/Launcher.h"
#include "downloads/Statistics.h"
#include "downloads/Unfinished.h"
#include "tests/downloads/DownloadFixture.h"
#include "tests/support/SmallDisk.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace zol;
using namespace zol::test;

namespace {

// Returns the permission bits without the file type, or -1 if the file cannot be examined, which
// can never equal an expected mode such as 0600.
int mode(const QString& file) {
  struct stat st {};
  return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The acceleration rule: the limit is the maximum speed over the threshold; the eighth slow
// gate run in a row splits when twenty seconds are left; a run at the limit starts the count
// again.
TEST(AccelerationRule, SplitsOnTheEighthSlowRunWithTwentySecondsLeft) {
  // Spaces around the number are accepted, and an empty or unreadable text falls back to 28000,
  // which differs from the 28439 of a plain "28". A huge number is held at the largest qint32
  // instead of overflowing.
  struct Speed {
    const char* preference;
    qint32 maxspeed;
  } speeds[] = {{"28", 28439}, {"100", 48000}, {"1000", 20028000}, {" 50.9 ", 30500}, {"", 28000}, {"fast", 28000},
                {"1e9", 2147483647}};
  for (const Speed& s : speeds) EXPECT_EQ(Downloads::Maxspeed(s.preference), s.maxspeed) << s.preference;

  const auto runs = [](int n, qint32 total) { return std::vector<qint32>(static_cast<std::size_t>(n), total); };
  const auto join = [](std::vector<qint32> a, const std::vector<qint32>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The threshold works as a percentage: 28439 * 100 / 70 is 40627.14, so a total of 40627 is slow
  // and 40628 is not. At threshold 0 even the largest qint32 counts as slow. In the row with a
  // fast run, seven slow runs and one fast one come first, so the eighth slow run in a row is
  // number 16.
  struct Case {
    const char* what;
    const char* preference;
    int threshold;
    qint32 seconds;
    std::vector<qint32> totals;  // the summed speed at each gate run
    int splitAt;                 // the run (from 1) that splits; 0 for none
  } cases[] = {
      {"eight runs under the limit", "28", 100, 20, runs(8, 28438), 8},
      {"at the limit is not slow", "28", 100, 20, runs(12, 28439), 0},
      {"threshold 70 raises the limit", "28", 70, 20, runs(8, 40627), 8},
      {"over the raised limit", "28", 70, 20, runs(12, 40628), 0},
      {"the preference's speed", "100", 100, 20, runs(8, 47999), 8},
      {"a fast run starts the count again", "28", 100, 20, join(join(runs(7, 0), runs(1, 99999)), runs(8, 0)), 16},
      {"nineteen seconds left", "28", 100, 19, runs(16, 0), 0},
      {"threshold 0: every run is slow", "28", 0, 20, runs(8, 2147483647), 8},
  };
  ItemRun items;
  Records records(items);
  ProgressShows shows;
  DownloadEngine engine(items, records, shows, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets its own Curl and Statistics, so that slow runs counted in one row cannot bring
    // on a split in the next.
    Curl curl(engine);
    curl.Stats = std::make_shared<Statistics>();
    curl.Stats->Maxspeed = Downloads::Maxspeed(c.preference);
    curl.Stats->Seconds = c.seconds;
    curl.Treshhold = c.threshold;
    int split = 0;
    for (std::size_t i = 0; i < c.totals.size(); ++i) {
      // Slowrun stands first in the condition so that it sees every total, even after a split;
      // only the first split is noted. Index 7 becomes run 8.
      if (curl.Slowrun(c.totals[i]) && split == 0) split = static_cast<int>(i) + 1;
    }
    EXPECT_EQ(split, c.splitAt);
  }
  // With too few seconds left the eighth run starts nothing, and the next split needs eight
  // more slow runs.
  Curl curl(engine);
  curl.Stats = std::make_shared<Statistics>();
  curl.Stats->Maxspeed = 28439;
  curl.Stats->Seconds = 19;
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(curl.Slowrun(0));
  // The refused eighth run has used up the count. Had it stayed at eight, the first slow run with
  // twenty seconds left would split at once, instead of the eighth.
  EXPECT_EQ(curl.Stats->Duration, 0);
  curl.Stats->Seconds = 20;
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(curl.Slowrun(0));
  EXPECT_TRUE(curl.Slowrun(0));
}

TEST(Statistics, IconFollowsThePercentage) {
  // The rows sit on both sides of the steps, which are not even tens: 10 still shows icon 0 and 11
  // shows 1, but 22 also shows 1 and 23 shows 2. Zero and negative percentages get the icon
  // without a number.
  struct Case {
    int percent;
    const char* icon;
  } cases[] = {{-5, "Download.icns"},  {0, "Download.icns"},    {1, "Download-0.icns"}, {10, "Download-0.icns"},
               {11, "Download-1.icns"}, {22, "Download-1.icns"}, {23, "Download-2.icns"}, {40, "Download-3.icns"},
               {41, "Download-3.icns"}, {92, "Download-8.icns"}, {93, "Download-9.icns"}, {100, "Download-9.icns"}};
  for (const Case& c : cases) EXPECT_EQ(Statistics::IconFor(c.percent), c.icon) << c.percent;
}

TEST(Statistics, TimeLeftEasesRisesInAndTakesDropsAtOnce) {
  Statistics s;
  s.Bytes = 1000;
  s.Totalspeed = 10;
  EXPECT_EQ(s.Timewatch(), "calculating time...");  // nothing received yet
  s.Average = 0;
  s.Totalreceived = 100;
  // 900 bytes left at 10 a second make 90 seconds; a quarter of that is 22.5, cut to 22. The
  // result is kept in Average, where the next call starts.
  EXPECT_EQ(s.Timewatch(), "22 sec(s) remaining");  // a quarter of the plain 90
  // From 22 to 90 the rise is 68, and a quarter of it, 17, is added: 39.
  EXPECT_EQ(s.Timewatch(), "39 sec(s) remaining");  // a quarter of the way on
  // Average is set by hand to act as the previous estimate. With 400 bytes left the plain time is
  // 40, not above half of 100, so it is taken without easing.
  s.Average = 100;
  s.Totalreceived = 600;
  EXPECT_EQ(s.Timewatch(), "40 sec(s) remaining");  // the plain 40 is half or less
  s.Average = 0;
  s.Totalreceived = 0;
  // Once 10 bytes have arrived, 3456000 are left, which at 10 a second is 345600 seconds or
  // exactly four days. Average is set to the same figure below, so easing cannot shift the result.
  s.Bytes = 86400ull * 4 * 10 + 10;
  s.Timewatch();
  s.Totalreceived = 10;
  s.Average = 86400 * 4;
  EXPECT_EQ(s.Timewatch(), "4 day(s) remaining");
  s.Totalspeed = 0;  // no speed: no estimate
  EXPECT_EQ(s.Timewatch(), "calculating time...");
}

TEST(Statistics, LinesWithoutASpeedChangeNothing) {
  Statistics s;
  ProgressShows shows;
  s.Bytes = 5000;
  s.Totalreceived = 1000;
  s.Totalspeed = 300;
  // The first line is complete but reports a current speed of 0, the second breaks off before the
  // speed, and the third is empty. The 2000 received bytes in the first two must not replace the
  // 1000 already known.
  const QStringList lines[] = {
      QStringList{"10", "5000", "10", "2000", "0", "0", "900", "0", "-", "-", "-", "0"},
      QStringList{"10", "5000", "10", "2000"},
      QStringList{},
  };
  for (const QStringList& fields : lines) {
    s.Proliferate(fields, -1, false, nullptr, shows);
    EXPECT_EQ(s.Totalreceived, 1000u);
    EXPECT_EQ(s.Totalspeed, 300);
    EXPECT_TRUE(s.Remaining.isEmpty());
  }
  // A cut download with no segment left: its speed halves, its bytes stay at what finished.
  s.Downloaded = 4000;
  // The halving starts from this value and not from Totalspeed, which is still 300: 400 gives 200.
  // The second call gives 100, so each result becomes the starting point of the next.
  s.Prevtotalspeed = 400;
  s.Proliferate({}, -1, true, nullptr, shows);
  EXPECT_EQ(s.Totalspeed, 200);
  EXPECT_EQ(s.Totalreceived, 4000u);
  s.Proliferate({}, -1, true, nullptr, shows);
  EXPECT_EQ(s.Totalspeed, 100);
}

class Cleanup : public DownloadTest {
 protected:
  // The handle also serves as the title, and a default QVariant stores NULL in fProcessed, which
  // the clean-up must tell apart from 0.
  void insert(const QString& handle, const QVariant& processed) {
    Dataflow::MaxDB()->execute(
        "INSERT INTO " + MainView::get().selectedTable() + " (fHandle, fTitle, fProcessed) VALUES (?, ?, ?)",
        {handle, handle, processed});
  }
  // Ordering by rowid gives the handles in the order of insertion, so the tests can compare whole
  // lists.
  QStringList handlesLeft() {
    QStringList out;
    auto rs = Dataflow::MaxDB()->select("SELECT fHandle FROM " + MainView::get().selectedTable() + " ORDER BY rowid");
    for (; rs && !rs->eof(); rs->moveNext()) out << rs->idxField(0).toString();
    return out;
  }
  // The rows cover fProcessed as 1, NULL and 0. "running" and "earlier" are both NULL and differ
  // only in that a shelf of this run holds the first handle. The Downloads view therefore keeps
  // "running" and drops "earlier", while the Bookmarks view keeps only the rows with 1.
  void fill() {
    // A shelf of this run carries the running download's handle.
    Manager::items().Add(0).Handle = "running";
    insert("done", 1);
    insert("running", QVariant());
    insert("failed", 1);
    insert("earlier", QVariant());
    insert("zero", 0);
    MainView::get().DebriefList();
  }
};

TEST_F(Cleanup, DownloadsViewKeepsWhatRunsAndWhatNeverStarted) {
  fill();
  Launcher::Cleanup(EngineRun::get().Downloads());
  EXPECT_EQ(handlesLeft(), QStringList({"running", "zero"}));
  EXPECT_EQ(MainView::get().Bookmarks->rowCount(), 2);
}

TEST_F(Cleanup, BookmarksViewKeepsOnlyCompletedBookmarks) {
  // The view and its table must be in place before fill(), which inserts into whichever table is
  // selected.
  showView("Bookmarks");
  ASSERT_TRUE(Dataflow::AddTable("Links", "Bookmarks"));
  fill();
  Launcher::Cleanup(EngineRun::get().Downloads());
  EXPECT_EQ(handlesLeft(), QStringList({"done", "failed"}));
  EXPECT_EQ(MainView::get().Bookmarks->rowCount(), 2);
}

TEST_F(Cleanup, EmptyCategoryStaysEmpty) {
  Launcher::Cleanup(EngineRun::get().Downloads());
  EXPECT_EQ(handlesLeft(), QStringList());
  EXPECT_EQ(MainView::get().Bookmarks->rowCount(), 0);
}

// An entry of the pause list is the address, the bytes received so far and the item's handle, each
// ended by a carriage return.
class PauseList : public DownloadTest {
 protected:
  QString file() { return program.home().supportFolder() + "/pause.data"; }
};

TEST_F(PauseList, RefusedWhileAccelerationIsOn) {
  pref("QVDownloadAcceleration", true);
  // The existing content shows that the refusal comes before the list is touched: opening it for
  // writing first would already have emptied it.
  QFile old(file());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("kept");
  old.close();
  Launcher::PauseAll(EngineRun::get().Downloads());
  ASSERT_EQ(answers.count(), 1);
  EXPECT_TRUE(answers.texts()[0].startsWith(
      "Sorry, Resumable Downloads is not compatible with the Download Acceleration feature in this version.\n\n"
      "To use Resumable Downloads, turn Download Acceleration off in Preferences > Network > Acceleration"));
  EXPECT_EQ(readAll(file()), "kept");
}

TEST_F(PauseList, ListsTheRunningDownloadsForTheUserAlone) {
  // This file gets the default permissions. The checks below show that an existing list is
  // rewritten even when nothing runs, and ends up readable by its owner alone.
  QFile old(file());
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old text");
  old.close();
  Launcher::PauseAll(EngineRun::get().Downloads());
  EXPECT_EQ(readAll(file()), "");
  EXPECT_EQ(mode(file()), 0600);

  server.route("/quick.bin", HttpReply::Text(200, "q"));
  server.route("/slow.bin", throttled(randomBytes(300 * 1024, 9), 32 * 1024));
  const QString quick = QString::fromLatin1(server.url("/quick.bin"));
  const QString slow = QString::fromLatin1(server.url("/slow.bin"));
  paste({quick, slow});
  // One download must have ended and the other must have received bytes, so that the list can show
  // that it leaves out the first and gives a figure above zero for the second.
  ASSERT_TRUE(spinUntil([] { return curlOf(0) && curlOf(0)->Performed && curlOf(1) && curlOf(1)->Stats &&
                                    curlOf(1)->Stats->Totalreceived > 0; }, kTransferMs));
  Launcher::PauseAll(EngineRun::get().Downloads());
  const QByteArray text = readAll(file());
  const QList<QByteArray> lines = text.split('\r');
  // Three fields, each ended by a carriage return, split into four pieces, the last one empty. An
  // entry for the finished download would make it seven.
  ASSERT_EQ(lines.size(), 4) << text.toStdString();
  EXPECT_EQ(lines[0], slow.toUtf8());
  EXPECT_GT(lines[1].toULongLong(), 0u);
  EXPECT_EQ(lines[2], Manager::items().Find(1)->Handle.toUtf8());
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(mode(file()), 0600);
  EXPECT_FALSE(curlOf(1)->Performed);  // the list stops nothing
}

// A full disk never empties a list the program rewrites: the one before stays whole, and the
// next write after room is made takes everything in.
TEST_F(PauseList, AFullDiskLeavesEveryRewrittenListWhole) {
  QTemporaryDir place;
  // Declared after the folder it is mounted on, so it is destroyed first, before the folder is
  // removed.
  SmallDisk disk(place.path(), 128 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  const QString support = App::get().MMSupportFolder;
  // Both lists are moved to the small disk: the pause list through the support folder, the list of
  // unfinished files through Recover below. The latter has to happen before the download starts.
  App::get().MMSupportFolder = place.path();
  const QString pause = place.path() + "/pause.data";
  const QString list = place.path() + "/unfinished.data";
  {
    QFile old(pause);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old text");
  }
  Unfinished::List& unfinished = EngineRun::get().Downloads().Unfinished();
  unfinished.Recover(place.path());
  server.route("/slow.bin", throttled(randomBytes(300 * 1024, 9), 32 * 1024));
  paste({QString::fromLatin1(server.url("/slow.bin"))});
  // A running download gives the pause list something to write; an empty list could succeed even
  // without room.
  ASSERT_TRUE(
      spinUntil([] { return curlOf(0) && curlOf(0)->Stats && curlOf(0)->Stats->Totalreceived > 0; }, kTransferMs));
  QTemporaryDir other;
  // The new files belong to a folder off the small disk, so that filling the disk hinders only the
  // writing of the list.
  const QString first = unfinished.NewFile(other.path(), "zoltarnquill-", true);
  ASSERT_FALSE(first.isEmpty());
  const QByteArray listed = readAll(list);
  ASSERT_TRUE(listed.contains("zoltarnquill-"));

  disk.fill();
  Launcher::PauseAll(EngineRun::get().Downloads());
  EXPECT_EQ(readAll(pause), "old text");
  // The name cannot be written to the list now, but it is remembered: removing the first file
  // after room is made rewrites the list, and the second name then appears in it.
  const QString second = unfinished.NewFile(other.path(), "zoltarnquill-", true);
  EXPECT_EQ(readAll(list), listed);
  // Hidden files are counted too, so a half-written copy left beside the lists would raise the
  // number above three.
  EXPECT_EQ(QDir(place.path()).entryList(QDir::Files | QDir::Hidden).size(), 3)
      << QDir(place.path()).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString();

  disk.makeRoom();
  unfinished.Remove(first);
  EXPECT_TRUE(readAll(list).contains(QFile::encodeName(QFileInfo(second).fileName())));
  unfinished.Remove(second);
  // The list and the support folder are turned away from the small disk before it goes, since the
  // App object outlives this test.
  unfinished.Recover(QString());
  App::get().MMSupportFolder = support;
}

}  // namespace
