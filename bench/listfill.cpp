// Filling the main list from a category of N records that all have favicons of their own:
// the window's refill against SQLite reading the same rows through a forward-only query of its
// own in the same run, once the columns the list shows and once every column. Then, in a
// process of its own, the time from start-up to the window shown with that category selected
// and all its rows listed, the longest wait of a key press sent to the shown window until the
// window took it, the longest time the window went without a turn of its event loop meanwhile,
// and that process's peak memory, also per row listed.
//
//   bench_listfill [--busy T] [N records]     (default 10000; 1000000 for the goal of a million)
//
// With --busy T all of it runs beside T threads that keep cores busy.
#include "app/Dataflow.h"
#include "app/PictureBytes.h"
#include "bench/BusyThreads.h"
#include "bench/KeyProbe.h"
#include "bench/Start.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace zol;

namespace {

// A favicon of its own for every record: a 16 by 16 picture with a round mask.
std::pair<QByteArray, QByteArray> favicon(int i) {
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(QColor::fromHsv(i % 360, 200, 100 + i % 150));
  for (int k = 0; k < 16; ++k) picture.setPixel(k, (i + k) % 16, qRgb(255, 255, 255));
  QImage mask(16, 16, QImage::Format_Grayscale8);
  mask.fill(255);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if ((x - 8) * (x - 8) + (y - 8) * (y - 8) < 56) mask.setPixel(x, y, 0);
    }
  }
  return {PictureBytes::ToBytes(picture), PictureBytes::ToBytes(mask)};
}

bool fillCategory(const QString& table, int n) {
  Dataflow::MaxDB()->begin();
  for (int i = 0; i < n; ++i) {
    const auto [icon, mask] = favicon(i);
    const QString handle = QString::number(1700000000 + i) + "42" + "0";
    if (!Dataflow::MaxDB()->execute(
            "INSERT INTO " + table +
                " (fTitle, fHostname, fAddress, fHandle, fCustomIcon, fFavicon, fFavimask)"
                " VALUES (?, ?, ?, ?, 1, ?, ?)",
            {QString("Page number %1 of the bench").arg(i), QString("host%1.example.com").arg(i),
             QString("http://host%1.example.com/").arg(i), handle, icon, mask})) {
      return false;
    }
  }
  return Dataflow::MaxDB()->commit();
}

// SQLite's own read of the same rows, through a connection of its own.
double sqliteRead(const QString& file, const QString& table, const QString& columns, int& rows) {
  double ms = 0;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-reference");
    db.setDatabaseName(file);
    if (!db.open()) return -1;
    QElapsedTimer clock;
    clock.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec("SELECT " + columns + " FROM " + table);
    rows = 0;
    qint64 bytes = 0;
    const int count = q.record().count();
    while (q.next()) {
      for (int c = 0; c < count; ++c) bytes += q.value(c).toByteArray().size();
      ++rows;
    }
    ms = clock.nsecsElapsed() / 1e6;
    if (bytes == 0) rows = -rows;
  }
  QSqlDatabase::removeDatabase("bench-reference");
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A figure of this process from /proc, in megabytes: "VmRSS" now, "VmHWM" its peak.
double memoryMB(const char* name) {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(name)) return line.mid(qstrlen(name) + 1).trimmed().split(' ').front().toDouble() / 1024;
  }
  return -1;
}

// Notes when the main window first shows, and how many rows its list has then.
class ShowSeen : public QObject {
 public:
  explicit ShowSeen(const QElapsedTimer& clock) : clock_(clock) {}
  double shownMs = -1;
  int rowsShown = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (shownMs < 0 && e->type() == QEvent::Show && watched->objectName() == "Main") {
      shownMs = clock_.nsecsElapsed() / 1e6;
      rowsShown = static_cast<Main*>(watched)->BookmarkList->rowCount();
    }
    return false;
  }

 private:
  const QElapsedTimer& clock_;
};

// The start-up case, in the home folder the parent left: the program starts, and the time runs
// until the window shows with the category selected and all of its rows listed.
int startUp(int n) {
  test::ModalAnswerer answers;
  const double before = memoryMB("VmRSS");
  test::Program program(test::builtProgram("Resources"), test::Program::Home::Current);
  QElapsedTimer clock;
  clock.start();
  // The window may show while start-up is still filling its list.
  ShowSeen seen(clock);
  qApp->installEventFilter(&seen);
  // A timer of no time ticks at every turn of the event loop.
  // The waits that count are the shown window's: from the show, or the turn after it, on.
  qint64 lastTurn = 0;
  qint64 longest = 0;
  qint64 longestShown = 0;
  int rowsAtTurn = 0;
  int longestFrom = 0;  // the rows listed when the longest wait began, and when it ended
  int longestTo = 0;
  double longestEnd = 0;
  int turns = 0;
  // Key presses go to the window from its show on.
  std::unique_ptr<bench::KeyProbe> keys;
  const auto turned = [&] {
    if (!keys && seen.shownMs >= 0 && Main::exists()) keys = std::make_unique<bench::KeyProbe>(&Main::get());
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - lastTurn);
    const int rowsNow = Main::exists() ? Main::get().BookmarkList->rowCount() : 0;
    if (const qint64 wait = now - std::max(lastTurn, static_cast<qint64>(seen.shownMs * 1e6));
        seen.shownMs >= 0 && wait > longestShown) {
      longestShown = wait;
      longestFrom = rowsAtTurn;
      longestTo = rowsNow;
      longestEnd = now / 1e6;
    }
    if (std::getenv("ZOL_BENCH_WAITS") && now - lastTurn > 50000000) {
      // Also on the system's monotonic clock, as `perf record -k CLOCK_MONOTONIC` stamps samples.
      std::printf("wait %.1f ms ending at %.1f ms (%.6f s), rows %d to %d\n", (now - lastTurn) / 1e6, now / 1e6,
                  clock.msecsSinceReference() / 1e3 + now / 1e9, rowsAtTurn, rowsNow);
    }
    rowsAtTurn = rowsNow;
    lastTurn = now;
    ++turns;
  };
  QTimer turn;
  QObject::connect(&turn, &QTimer::timeout, turned);
  turn.start(0);
  if (!program.start()) return 1;
  // Listed once the window has turned twice with every row: the list is laid out and drawn.
  int turnsListed = -1;
  const bool listed = test::spinUntil(
      [&] {
        const bool all = seen.shownMs >= 0 && Main::get().BookmarkList->rowCount() == n &&
                         Main::get().CategoryList->listIndex() == 0;
        if (all && turnsListed < 0) turnsListed = turns;
        return all && turns >= turnsListed + 2;
      },
      600000);
  turn.stop();
  turned();
  if (keys) keys->stop();
  qApp->removeEventFilter(&seen);
  const double shownMs = seen.shownMs;
  const double listedMs = clock.nsecsElapsed() / 1e6;
  if (!listed) {
    std::fprintf(stderr, "the window did not list the category\n");
    return 1;
  }
  std::printf(
      "start-up with %d records: window shown at %.1f ms with %d rows, all rows listed at %.1f ms (%.2f us a row); "
      "longest wait of a key press until the shown window took it %.1f ms (goal <= 100 ms at idle, <= 250 ms beside "
      "twice the cores busy), %d keys taken; longest wait between event-loop turns with the window shown %.1f ms "
      "(ended at %.1f ms, from %d to %d rows listed), from start %.1f ms, %d turns\n",
      n, shownMs, seen.rowsShown, listedMs, listedMs * 1000 / n, keys ? keys->longestMs() : 0.0,
      keys ? keys->answered() : 0, longestShown / 1e6, longestEnd, longestFrom, longestTo, longest / 1e6, turns);
  const double peak = memoryMB("VmHWM");
  std::printf(
      "memory of that process: %.1f MB at its peak (goal at 1,000,000: <= 400 MB), %.1f MB before start-up; "
      "%.0f B a row over that\n",
      peak, before, (peak - before) * 1024 * 1024 / n);
  program.stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bench::spinIfAsked(argc, argv);
  std::vector<char*> args(argv + 1, argv + argc);
  const int busyThreads = bench::takeBusyOption(args);
  const bench::BusyThreads busy(busyThreads);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (args.size() > 1 && qstrcmp(args[0], "--start-up") == 0) return startUp(std::atoi(args[1]));
  const int n = !args.empty() ? std::atoi(args[0]) : 10000;
  if (busyThreads > 0) std::printf("beside %d busy threads\n", busyThreads);
  test::ModalAnswerer answers;
  test::Program program(test::builtProgram("Resources"));
  if (!bench::startWithBookmarks(program)) return 1;
  if (!Dataflow::AddTable("Bench", "Bookmarks")) return 1;
  Main& main = Main::get();
  const QString table = main.selectedTable();
  if (!fillCategory(table, n)) {
    std::fprintf(stderr, "could not store the records\n");
    return 1;
  }
  const QString file = Dataflow::MaxDB()->file();

  std::vector<double> fills;
  std::vector<double> reads;
  std::vector<double> wholeReads;
  int rows = 0;
  for (int round = 0; round < 5; ++round) {
    wholeReads.push_back(sqliteRead(file, table, "*", rows));
    reads.push_back(sqliteRead(file, table, "fTitle, fHostname, fHandle, fCustomIcon, fFavicon, fFavimask", rows));
    QElapsedTimer clock;
    clock.start();
    // The first rows at once, the rest between the window's turns.
    main.DebriefList();
    if (!test::listFilled(600000)) return 1;
    fills.push_back(clock.nsecsElapsed() / 1e6);
    if (main.BookmarkList->rowCount() != n || rows != n) {
      std::fprintf(stderr, "expected %d rows, the list has %d and SQLite read %d\n", n, main.BookmarkList->rowCount(),
                   rows);
      return 1;
    }
  }
  const double fill = median(fills);
  const double read = median(reads);
  const double wholeRead = median(wholeReads);
  std::printf(
      "list fill of %d records with favicons: %.1f ms; SQLite's own read of the columns listed: %.1f ms "
      "(ratio %.2f), of every column: %.1f ms (ratio %.2f); resident now %.1f MB, peak %.1f MB\n",
      n, fill, read, fill / read, wholeRead, fill / wholeRead, memoryMB("VmRSS"), memoryMB("VmHWM"));

  // From start-up to the window shown with the category selected (the last view, its first
  // category: the bench's), in a process of its own so that its memory is the program's alone.
  program.stop();
  std::fflush(stdout);
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--start-up", QString::number(n)});
  if (!child.waitForFinished(1200000) || child.exitStatus() != QProcess::NormalExit) return 1;
  return child.exitCode();
}
