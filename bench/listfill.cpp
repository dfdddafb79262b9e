// Filling the main list from a category of N records that all have favicons of their own: the
// window's refill against SQLite reading the same rows through a forward-only query of its own
// in the same run, once the columns the list shows and once every column. Then the built
// program on an Xvfb of the bench's own, in the home those records were stored in: its start
// with that category selected, and a switch to it from a small category by a key, each until
// the program's main thread has gone quiet, its rows all listed. The bench is the X server's
// window manager and sends the program's window a _NET_WM_PING every 20 ms: the longest time
// from a ping to its answer is the longest wait of the window, as the window system sees it.
// Beside it the time the window showed, when its rows were listed (the main thread's last busy
// moment), the main thread's processor time, and the program's peak memory, also per row. Last,
// with the category of N shown again and automatic retrieval off, a later start of the same
// program hands the running copy a list of 1000 addresses, as a file opened from elsewhere: the
// longest wait of the window and the main thread's processor time from that start until the
// main thread has gone quiet, the 1000 records stored.
// With --against, another build of the program (its zol-tarnquill, with its Resources beside
// it) does the same in turn, in the same home.
//
//   bench_listfill [--busy T] [-r R] [--against PROGRAM] [N records]
//
// N defaults to 10000 (1000000 for the goal of a million), R (runs of each program) to 1. With
// --busy T all of it runs beside T threads that keep cores busy. Without Xvfb the program's own
// runs are skipped, said so.
#include "app/Dataflow.h"
#include "app/PictureBytes.h"
#include "bench/BusyThreads.h"
#include "bench/ProgramHome.h"
#include "bench/Start.h"
#include "bench/XWindowManager.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

using namespace zol;
using namespace zol::bench;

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
  if (!Dataflow::MaxDB()->commit()) return false;
  // The index by handle that intake makes with a category's first batch.
  return Dataflow::Handles(table).size() == n;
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

// The processor time of a process's main thread so far, in milliseconds; -1 once it has ended.
double mainThreadMs(qint64 pid) {
  QFile stat(QString("/proc/%1/schedstat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  return stat.readAll().split(' ').value(0).toDouble() / 1e6;
}

// Waits until the main thread of the program has been quiet (under a tenth of a core) for half a
// second, once `ready` holds, or the limit passes: when it was last busy, and its processor time
// since `from`; nothing when it ended or never went quiet.
struct Quiet {
  Clock::time_point lastBusy;
  double cpuMs = 0;
};
std::optional<Quiet> waitQuiet(qint64 pid, Clock::time_point from, const std::function<bool()>& ready = {}) {
  constexpr int kPollMs = 20;
  constexpr double kBusyMs = kPollMs / 10.0;
  constexpr double kQuietMs = 500;
  Quiet quiet{from, 0};
  double before = mainThreadMs(pid);
  while (before >= 0 && msSince(from) < 600000) {
    QThread::msleep(kPollMs);
    const double now = mainThreadMs(pid);
    if (now < 0) return std::nullopt;
    if (now - before >= kBusyMs) quiet.lastBusy = Clock::now();
    quiet.cpuMs += now - before;
    before = now;
    if (msSince(quiet.lastBusy) >= kQuietMs && (!ready || ready())) return quiet;
  }
  return std::nullopt;
}

// What one run of a program gave.
struct Run {
  bool ok = false;
  double shownMs = -1;   // from its start until its window asked to be mapped
  double listedMs = -1;  // from its start until its main thread was last busy
  double startCpuMs = 0;
  double startWaitMs = -1;  // the longest wait of a ping from the window's map until then
  double startWaitEndMs = 0;
  int startPings = 0;
  double peakMB = -1;        // the program's peak resident memory once listed
  double leaveWaitMs = -1;   // the switch to the small category
  double switchWaitMs = -1;  // the switch back to the category of N: the longest wait
  double switchWaitEndMs = 0;
  double switchListedMs = -1;  // from the key until the main thread was last busy
  double switchCpuMs = 0;
  int switchPings = 0;
  double handWaitMs = -1;    // a list handed over by a later start: the longest wait
  double handListedMs = -1;  // from the later start until the main thread was last busy
  double handCpuMs = 0;
  int handPings = 0;
  std::vector<std::pair<double, double>> startWaits, switchWaits;
};

constexpr int kHanded = 1000;

// The records an earlier run was handed go again, so that each run meets the category of N.
bool dropHanded(const QString& data, const QString& table, int n) {
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-drop");
    db.setDatabaseName(data);
    if (db.open()) {
      QSqlQuery q(db);
      ok = q.exec(QString("DELETE FROM %1 WHERE rowid > %2").arg(table).arg(n));
    }
  }
  QSqlDatabase::removeDatabase("bench-drop");
  return ok;
}

// The list a later start hands over: kHanded addresses of hosts of their own, named after the
// run, so that each run stores as many new records.
bool writeHandedList(const QString& file, int round) {
  QFile list(file);
  if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  QByteArray text;
  for (int i = 0; i < kHanded; ++i) text += QString("http://r%1-h%2.example.com/page\n").arg(round).arg(i).toUtf8();
  return list.write(text) == text.size() && list.flush();
}

// The program at `path` on the display, in the current home, with its first category of N
// records selected at its start; then Down and Up switch it to the small category and back,
// and a later start hands it the list `handed`, whose records go into `table` of the bookmarks
// file `data`.
Run runProgram(const QString& path, const QString& display, WindowManager& manager, const QString& handed,
               const QString& data, const QString& table) {
  Run run;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  const auto started = Clock::now();
  child.start(path, {});
  if (!child.waitForStarted(30000)) {
    std::fprintf(stderr, "%s did not start\n", qUtf8Printable(path));
    return run;
  }
  const qint64 pid = child.processId();
  manager.pingFirstMapOf(pid);
  xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const auto end = [&] {
    manager.ping(0);
    xcb_disconnect(c);
    child.terminate();
    if (!child.waitForFinished(60000)) child.kill();
    child.waitForFinished(5000);
  };
  // The start: from the window's map until the main thread has gone quiet.
  const std::optional<Quiet> listed =
      waitQuiet(pid, started, [&] { return manager.mappedAt().has_value() && manager.target() != 0; });
  manager.stopMeasuring();
  if (!listed) {
    std::fprintf(stderr, "the program ended or never went quiet after its start\n");
    end();
    return run;
  }
  run.shownMs = msBetween(started, *manager.mappedAt());
  run.listedMs = msBetween(started, listed->lastBusy);
  run.startCpuMs = listed->cpuMs;
  run.startWaitMs = manager.longestMs();
  run.startWaitEndMs = manager.longestEndMs() + run.shownMs;
  run.startPings = manager.measured();
  run.startWaits = manager.longWaits();
  run.peakMB = bench::memoryMB(pid, "VmHWM");
  // The switches, by keys to the category list, which has the keyboard once the window has it.
  const xcb_window_t window = manager.target();
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
  xcb_flush(c);
  manager.roundTrip(10000);
  const auto switchTo = [&](xcb_keysym_t key) -> std::optional<Quiet> {
    const auto pressed = Clock::now();
    manager.measureFrom(pressed);
    if (!pressKey(c, root, window, key)) return std::nullopt;
    const std::optional<Quiet> quiet = waitQuiet(pid, pressed);
    manager.stopMeasuring();
    return quiet;
  };
  constexpr xcb_keysym_t kDown = 0xff54;
  constexpr xcb_keysym_t kUp = 0xff52;
  if (!switchTo(kDown)) {
    std::fprintf(stderr, "the switch to the small category did not end\n");
    end();
    return run;
  }
  run.leaveWaitMs = manager.longestMs();
  const auto pressed = Clock::now();
  const std::optional<Quiet> back = switchTo(kUp);
  if (!back) {
    std::fprintf(stderr, "the switch back did not end\n");
    end();
    return run;
  }
  run.switchWaitMs = manager.longestMs();
  run.switchWaitEndMs = manager.longestEndMs();
  run.switchListedMs = msBetween(pressed, back->lastBusy);
  run.switchCpuMs = back->cpuMs;
  run.switchPings = manager.measured();
  run.switchWaits = manager.longWaits();
  // The list handed over: from the later start until the records are stored and the main
  // thread has gone quiet. The later start's own work is its process's, not counted.
  const auto records = [&] { return bench::readNumber(data, "SELECT count(*) FROM " + table); };
  const int held = records();
  const auto handedAt = Clock::now();
  manager.measureFrom(handedAt);
  QProcess later;
  later.setProcessEnvironment(env);
  later.setProcessChannelMode(QProcess::ForwardedChannels);
  later.start(path, {handed});
  const std::optional<Quiet> stored = waitQuiet(pid, handedAt, [&] {
    return (later.state() == QProcess::NotRunning || later.waitForFinished(0)) && records() >= held + kHanded;
  });
  manager.stopMeasuring();
  later.waitForFinished(30000);
  if (!stored) {
    std::fprintf(stderr, "the handed list was not stored\n");
    end();
    return run;
  }
  run.handWaitMs = manager.longestMs();
  run.handListedMs = msBetween(handedAt, stored->lastBusy);
  run.handCpuMs = stored->cpuMs;
  run.handPings = manager.measured();
  run.ok = true;
  end();
  return run;
}

void print(const char* name, const Run& run, int n) {
  std::printf(
      "%s, start with %d records: window shown at %.0f ms, rows listed at %.0f ms (main thread %.0f ms of processor "
      "time); longest wait of the window's ping %.1f ms, ending at %.0f ms (goal <= 100 ms at idle), %d pings "
      "answered; peak memory %.1f MB, %.0f B a record\n",
      name, n, run.shownMs, run.listedMs, run.startCpuMs, run.startWaitMs, run.startWaitEndMs, run.startPings,
      run.peakMB, run.peakMB * 1024 * 1024 / n);
  std::printf(
      "%s, switch to the category of %d records: rows listed %.0f ms after the key (main thread %.0f ms); longest "
      "wait of the window's ping %.1f ms, ending %.0f ms after the key (goal <= 100 ms at idle), %d pings answered; "
      "the switch away to a small category before it: longest wait %.1f ms\n",
      name, n, run.switchListedMs, run.switchCpuMs, run.switchWaitMs, run.switchWaitEndMs, run.switchPings,
      run.leaveWaitMs);
  std::printf(
      "%s, %d addresses handed over by a later start to the category of %d records shown: stored and listed %.0f ms "
      "after that start (main thread %.0f ms); longest wait of the window's ping %.1f ms (goal <= 100 ms at idle), "
      "%d pings answered\n",
      name, kHanded, n, run.handListedMs, run.handCpuMs, run.handWaitMs, run.handPings);
  if (std::getenv("ZOL_BENCH_WAITS")) {
    for (const auto& [wait, at] : run.startWaits)
      std::printf("  start: wait %.1f ms ending at %.0f ms after the map\n", wait, at);
    for (const auto& [wait, at] : run.switchWaits)
      std::printf("  switch: wait %.1f ms ending %.0f ms after the key\n", wait, at);
  }
  std::fflush(stdout);
}

// The load average of the last minute, as `uptime` gives it.
double loadAverage() {
  QFile file("/proc/loadavg");
  return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : -1;
}

}  // namespace

int main(int argc, char** argv) {
  bench::spinIfAsked(argc, argv);
  std::vector<char*> args(argv + 1, argv + argc);
  const int busyThreads = bench::takeBusyOption(args);
  const bench::BusyThreads busy(busyThreads);
  // The window's own refill is measured offscreen; the program's runs get an X server of their own.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  int n = 10000;
  int repeats = 1;
  QString against;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (std::strcmp(args[i], "-r") == 0 && i + 1 < args.size()) {
      repeats = std::max(1, std::atoi(args[++i]));
    } else if (std::strcmp(args[i], "--against") == 0 && i + 1 < args.size()) {
      against = QFileInfo(QString::fromLocal8Bit(args[++i])).absoluteFilePath();
    } else {
      n = std::max(1, std::atoi(args[i]));
    }
  }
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
  const qint64 self = QCoreApplication::applicationPid();
  std::printf(
      "list fill of %d records with favicons: %.1f ms; SQLite's own read of the columns listed: %.1f ms "
      "(ratio %.2f), of every column: %.1f ms (ratio %.2f); resident now %.1f MB, peak %.1f MB\n",
      n, fill, read, fill / read, wholeRead, fill / wholeRead, bench::memoryMB(self, "VmRSS"),
      bench::memoryMB(self, "VmHWM"));

  // A small category after it, for the switch; the program starts with the first one selected.
  if (!Dataflow::AddTable("Small", "Bookmarks") || !fillCategory(main.selectedTable(), 10)) {
    std::fprintf(stderr, "could not store the small category\n");
    return 1;
  }
  program.stop();
  std::fflush(stdout);
  // The program's runs store what is handed to them at once, without retrieval.
  {
    QFile preferences(program.home().configFolder() + "/com.zolvane.tarnquill04.plist");
    if (!preferences.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        preferences.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" +
                          bench::preference("QVManualBookmarkEntry", "True") + "</dict>\n</plist>\n") < 0 ||
        !preferences.flush()) {
      std::fprintf(stderr, "could not write the preferences\n");
      return 1;
    }
  }
  const QString handed = program.home().path() + "/handed.txt";
  if (QStandardPaths::findExecutable("Xvfb").isEmpty()) {
    std::printf("the program's start and switch: no Xvfb: skipped\n");
    return 0;
  }
  QProcess server;
  const QString display = startXvfb(server);
  if (display.isEmpty()) {
    std::printf("Xvfb did not start\n");
    return 1;
  }
  int failures = 0;
  {
    WindowManager manager(display, 20);
    if (!manager.managing()) {
      std::printf("the X server has a window manager already\n");
      return 1;
    }
    const QString built = QCoreApplication::applicationDirPath() + "/zol-tarnquill";
    for (int round = 0; round < repeats; ++round) {
      std::printf("load average %.2f\n", loadAverage());
      if (!writeHandedList(handed, 2 * round) || !dropHanded(file, table, n)) return 1;
      const Run run = runProgram(built, display, manager, handed, file, table);
      if (!run.ok) {
        ++failures;
        continue;
      }
      print("this build", run, n);
      if (against.isEmpty()) continue;
      std::printf("load average %.2f\n", loadAverage());
      if (!writeHandedList(handed, 2 * round + 1) || !dropHanded(file, table, n)) return 1;
      const Run other = runProgram(against, display, manager, handed, file, table);
      if (!other.ok) {
        ++failures;
        continue;
      }
      print(qUtf8Printable(against), other, n);
      std::printf(
          "this build against %s: longest wait at the start %.2f x, at the switch %.2f x, at the list handed over "
          "%.2f x; rows listed at the start %.2f x, at the switch %.2f x; main thread at the list handed over %.2f x; "
          "peak memory %.2f x\n",
          qUtf8Printable(against), run.startWaitMs / other.startWaitMs, run.switchWaitMs / other.switchWaitMs,
          run.handWaitMs / other.handWaitMs, run.listedMs / other.listedMs, run.switchListedMs / other.switchListedMs,
          run.handCpuMs / other.handCpuMs, run.peakMB / other.peakMB);
      std::fflush(stdout);
    }
  }
  server.terminate();
  server.waitForFinished(5000);
  return failures == 0 ? 0 : 1;
}
