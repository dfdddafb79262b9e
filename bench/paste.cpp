// A paste of N addresses into the built program's main window on X, from a clipboard that
// `xclip` owns: the time from Ctrl+V until every address is a record, and the longest wait of the
// window meanwhile, as the window manager feels it: the bench is the X server's window manager and
// pings the window (_NET_WM_PING), the next ping a millisecond after the last answer. Against it, in
// the same run, `xclip -o` reading the same bytes from the same owner, and SQLite inserting the
// same rows in one transaction with the handle index the program makes.
//
//   bench_paste [--busy T] [-r R] [N addresses]     (default 1000000; R runs of each, default 1)
//
// Everything runs on an Xvfb of the bench's own; without Xvfb or xclip the bench says so and
// ends. With --busy T it all runs beside T threads that keep cores busy.
#include "bench/BusyThreads.h"
#include "bench/ProgramHome.h"
#include "bench/SqliteInsert.h"
#include "bench/XWindowManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace zol;
using namespace zol::bench;

namespace {

QStringList addresses(int n) {
  QStringList urls;
  urls.reserve(n);
  for (int i = 0; i < n; ++i) urls << QString("http://host%1.example.com/dir/page%1.html").arg(i);
  return urls;
}

// The records of the program's first category, -1 while its table is not there yet: its last
// row's number, which a batch into an empty table makes the count, read without a pass over the
// table that would slow the program down.
int countRecords(const QString& data) {
  return bench::readNumber(data, "SELECT coalesce(max(rowid), 0) FROM Table_1");
}

int countAll(const QString& data) { return bench::readNumber(data, "SELECT count(*) FROM Table_1"); }

// The processor time of another process, user and system, in milliseconds.
double cpuMsOf(qint64 pid) {
  QFile stat(QString("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13) return -1;
  return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct Paste {
  double ms = -1;         // from Ctrl+V until every address is a record
  double longestMs = -1;  // the longest wait of a ping meanwhile
  int pings = 0;
  double cpuMs = -1;  // the program's processor time meanwhile
  int stored = 0;
  Clock::time_point pastedAt;
  std::vector<std::pair<double, double>> longWaits;
};

// The built program, in a home of its own with automatic retrieval off, takes the clipboard in
// as a paste into its main window.
Paste program(const QString& display, WindowManager& manager, int n) {
  Paste run;
  QTemporaryDir home;
  if (!writePreferences(home.path(), preference("QVManualBookmarkEntry", "True"))) return run;
  QProcess child;
  QProcessEnvironment env = homeEnvironment(home.path());
  env.insert("DISPLAY", display);
  env.insert("QT_QPA_PLATFORM", "xcb");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(QCoreApplication::applicationDirPath() + "/zol-tarnquill", {});
  if (!child.waitForStarted(30000)) return run;
  const qint64 pid = child.processId();
  const QString data = bookmarksFile(home.path());

  xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const auto end = [&] {
    xcb_disconnect(c);
    child.terminate();
    if (!child.waitForFinished(60000)) child.kill();
    child.waitForFinished(5000);
  };
  xcb_window_t window = 0;
  const auto started = Clock::now();
  while (!window && child.state() == QProcess::Running && msSince(started) < 120000) {
    QThread::msleep(50);
    window = windowOf(c, root, pid);
  }
  if (!window) {
    std::fprintf(stderr, "the program showed no window\n");
    end();
    return run;
  }
  manager.ping(window);
  // Settled: the start-up's work is done once the window answers at once many times running.
  const auto settling = Clock::now();
  for (int quick = 0; quick < 20 && msSince(settling) < 60000;) {
    const auto sent = Clock::now();
    quick = manager.roundTrip(10000) && msSince(sent) < 20 ? quick + 1 : 0;
  }
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
  xcb_flush(c);
  // The window has taken the keyboard once it has answered a ping sent after the focus came.
  manager.roundTrip(10000);
  const double cpuBefore = cpuMsOf(pid);
  const auto pasted = Clock::now();
  run.pastedAt = pasted;
  manager.measureFrom(pasted);
  if (!pressKey(c, root, window, 0x76, XCB_MOD_MASK_CONTROL)) {
    std::fprintf(stderr, "no key for V\n");
    end();
    return run;
  }
  while (child.state() == QProcess::Running && msSince(pasted) < 3600000) {
    run.stored = countRecords(data);
    if (run.stored >= n) break;
    QThread::msleep(20);
  }
  run.ms = msSince(pasted);
  run.cpuMs = cpuMsOf(pid) - cpuBefore;
  manager.stopMeasuring();
  manager.ping(0);
  run.longestMs = manager.longestMs();
  run.pings = manager.measured();
  run.longWaits = manager.longWaits();
  // Every record, counted once the batch is over.
  if (run.stored >= n) run.stored = countAll(data);
  end();
  return run;
}

// `xclip -o` reading the same clipboard into a file: its milliseconds, -1 when it read
// something else.
double xclipReads(const QString& display, qint64 bytes) {
  QTemporaryDir dir;
  const QString out = dir.path() + "/out.txt";
  QProcess reader;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  reader.setProcessEnvironment(env);
  reader.setStandardOutputFile(out);
  const auto start = Clock::now();
  reader.start("xclip", {"-o", "-selection", "clipboard"});
  if (!reader.waitForFinished(3600000) || reader.exitCode() != 0) return -1;
  const double ms = msSince(start);
  return QFileInfo(out).size() == bytes ? ms : -1;
}

// The processor time of this thread, in milliseconds.
double threadCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// SQLite inserting the rows the program makes of the addresses: its milliseconds, -1 when it
// did not store them all, and its processor time.
double sqliteInserts(const QStringList& urls, double& cpuMs) {
  QTemporaryDir dir;
  sqlite3* db = bench::openReference(dir.path() + "/reference.data", true);
  if (!db) return -1;
  const auto start = Clock::now();
  const double cpuBefore = threadCpuMs();
  const int stored = bench::insertRows(db, urls);
  cpuMs = threadCpuMs() - cpuBefore;
  const double ms = msSince(start);
  sqlite3_close(db);
  return stored == urls.size() ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  bench::spinIfAsked(argc, argv);
  std::vector<char*> args(argv + 1, argv + argc);
  const int busyThreads = bench::takeBusyOption(args);
  QCoreApplication app(argc, argv);
  int n = 1000000;
  int repeats = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (std::strcmp(args[i], "-r") == 0 && i + 1 < args.size()) {
      repeats = std::max(1, std::atoi(args[++i]));
    } else {
      n = std::max(1, std::atoi(args[i]));
    }
  }
  if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xclip").isEmpty()) {
    std::printf("paste: no Xvfb or no xclip: skipped\n");
    return 0;
  }
  QProcess server;
  const QString display = startXvfb(server);
  if (display.isEmpty()) {
    std::printf("paste: Xvfb did not start\n");
    return 1;
  }
  const QStringList urls = addresses(n);
  QTemporaryDir dir;
  const QString list = dir.path() + "/list.txt";
  QFile file(list);
  const QByteArray text = urls.join('\n').toUtf8() + '\n';
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return 1;
  file.close();
  // The owner serves the clipboard until it is ended.
  QProcess owner;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  owner.setProcessEnvironment(env);
  owner.setStandardOutputFile(QProcess::nullDevice());
  owner.setStandardErrorFile(QProcess::nullDevice());
  owner.start("xclip", {"-quiet", "-selection", "clipboard", "-i", list});
  {
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const xcb_atom_t clipboard = atom(c, "CLIPBOARD");
    const auto start = Clock::now();
    bool owned = false;
    while (!owned && msSince(start) < 30000) {
      xcb_get_selection_owner_reply_t* r =
          xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
      owned = r && r->owner != XCB_NONE;
      std::free(r);
      if (!owned) QThread::msleep(10);
    }
    xcb_disconnect(c);
    if (!owned) {
      std::printf("paste: xclip did not take the clipboard\n");
      return 1;
    }
  }
  WindowManager manager(display);
  if (!manager.managing()) {
    std::printf("paste: the X server has a window manager already\n");
    return 1;
  }
  const bench::BusyThreads busy(busyThreads);
  if (busyThreads > 0) std::printf("beside %d busy threads\n", busyThreads);
  int failures = 0;
  for (int round = 0; round < repeats; ++round) {
    const double xclip = xclipReads(display, text.size());
    double sqliteCpu = 0;
    const double sqlite = sqliteInserts(urls, sqliteCpu);
    const Paste paste = program(display, manager, n);
    if (paste.stored != n || xclip < 0 || sqlite < 0) {
      std::printf("paste of %d addresses: the program stored %d%s%s\n", n, paste.stored,
                  xclip < 0 ? "; xclip -o did not read the text whole" : "",
                  sqlite < 0 ? "; SQLite did not store every row" : "");
      ++failures;
      continue;
    }
    std::printf(
        "paste of %d addresses (%.1f MB) from xclip: every address stored %.0f ms after Ctrl+V (program's processor "
        "time %.0f ms); longest wait of the window's ping %.1f ms (goal <= 100 ms at idle, <= 250 ms beside twice "
        "the cores busy), %d pings answered\n",
        n, text.size() / 1e6, paste.ms, paste.cpuMs, paste.longestMs, paste.pings);
    std::printf(
        "paste of %d addresses: xclip -o read the same bytes in %.0f ms (program / xclip %.2f); SQLite with the "
        "handle index inserted the same rows in %.0f ms (program / SQLite %.2f, goal <= 2), processor time %.0f ms "
        "(program / SQLite %.2f)\n",
        n, xclip, paste.ms / xclip, sqlite, paste.ms / sqlite, sqliteCpu, paste.cpuMs / sqliteCpu);
    if (std::getenv("ZOL_BENCH_WAITS")) {
      // Also on the system's monotonic clock, as `perf record -k CLOCK_MONOTONIC` stamps samples.
      const double pastedAt = std::chrono::duration<double>(paste.pastedAt.time_since_epoch()).count();
      for (const auto& [wait, at] : paste.longWaits) {
        std::printf("wait %.1f ms ending %.0f ms after Ctrl+V, at %.6f s\n", wait, at, pastedAt + at / 1000);
      }
    }
    std::fflush(stdout);
  }
  owner.kill();
  owner.waitForFinished(5000);
  server.terminate();
  server.waitForFinished(5000);
  return failures == 0 ? 0 : 1;
}
