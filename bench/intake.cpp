// Intake of a long pasted list with automatic retrieval off: the program storing N addresses
// as records and rows, against SQLite's C interface inserting the same rows in one transaction. For
// comparison, the same list taken in with automatic retrieval on, while the pages it admits
// never answer (so the figure is the intake's, not the network's).
//
//   bench_intake [-r R] [N addresses ...]     (default 1000 10000 100000 1000000; each figure the median of R
//                                              runs, default 5, the kinds measured in turn)
//
// Each figure comes from a process of its own: the time from the paste to the end of the
// batch, and the resident memory the batch added.
#include "app/Dataflow.h"
#include "app/EngineRun.h"
#include "bench/PerfControl.h"
#include "bench/SqliteInsert.h"
#include "bench/Start.h"
#include "bench/TurnWatch.h"
#include "platform/NetworkStatus.h"
#include "prefs/Cache.h"
#include "retrieval/Processor.h"
#include "tests/support/HttpServer.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "ui/chrome/Switchex.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace zol;

namespace {

// The resident memory of this process, in kB.
qint64 residentKB() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  }
  return 0;
}

// The processor time this process has used, user and system, in milliseconds.
double cpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

QStringList addresses(int n) {
  QStringList urls;
  urls.reserve(n);
  for (int i = 0; i < n; ++i) urls << QString("http://host%1.example.com/dir/page%1.html").arg(i);
  return urls;
}

struct Run {
  double ms = 0;
  qint64 memoryKB = 0;  // resident memory the run added
  qint64 heldKB = 0;    // the process's resident memory once the batch is over
  double cpuMs = 0;     // the processor time of the run, user and system: on a busy machine it
                        // moves less than the elapsed time
  int stored = 0;
  double longestWaitMs = 0;  // the longest time the window went without a turn of its event loop
};

// The paste taken in, until its batch has ended: its milliseconds. A function of its own, so
// that a profiler can count it alone (valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*takeIn*').
[[gnu::noinline]] double takeIn(const QString& text, const QString& table, double& longestWaitMs) {
  bench::perfControl("enable\n");
  QElapsedTimer clock;
  clock.start();
  bench::TurnWatch turns(clock);
  QPointer<Processor> batch = new Processor(RunPages());
  batch->Nondrop = text;
  batch->Category = table;
  batch->Run();
  // One pass at a time: the turn watch always has an event waiting, which would hold a pass
  // with a time limit to its limit after the batch has ended.
  while (batch && clock.elapsed() < 3600000) QApplication::processEvents();
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  turns.stopAt(clock.nsecsElapsed());
  longestWaitMs = turns.longestMs();
  bench::perfControl("disable\n");
  return ms;
}

// The program taking the list in as a paste, until its batch has ended.
Run program(int n, bool retrieval) {
  Run run;
  // Only retrieval can bring up a message; the answerer's polling would count as the intake's time.
  std::optional<test::ModalAnswerer> answers;
  if (retrieval) answers.emplace();
  test::HttpServer server;
  test::HttpReply stall;
  stall.stall = true;
  server.setHandler([&](const test::HttpRequest&) { return stall; });
  test::Program program;
  // The paste comes into a window that is up, as a user's does: the start-up thread has ended.
  if (!bench::startWithBookmarks(program)) return run;
  Dataflow::AddTable("Bench", "Bookmarks");
  platform::setNetworkAvailableForTesting(true);
  Main::get().Dryswitch->setValue(retrieval);
  Cache::Maxbookmarks()->Value = 4;
  const QString table = Main::get().selectedTable();
  QStringList urls = addresses(n);
  if (retrieval) {
    for (int i = 0; i < n; ++i) urls[i] = QString::fromLatin1(server.url("/page" + QByteArray::number(i)));
  }
  const QString text = urls.join('\n');
  QApplication::processEvents();
  const qint64 before = residentKB();
  const double cpuBefore = cpuMs();
  run.ms = takeIn(text, table, run.longestWaitMs);
  run.cpuMs = cpuMs() - cpuBefore;
  run.heldKB = residentKB();
  run.memoryKB = run.heldKB - before;
  run.stored = qMax(0, Dataflow::CountRecords(table));
  if (Main::get().BookmarkList->rowCount() != run.stored) run.stored = -1;
  program.stop();
  return run;
}

// SQLite alone, through its C interface: the same rows into a table of the same form in one
// transaction, with the program's journal settings, one prepared statement bound again for
// every row. Indexed, the table has the handle index that the program makes for a batch.
Run reference(int n, bool indexed) {
  Run run;
  QTemporaryDir dir;
  sqlite3* db = bench::openReference(dir.path() + "/reference.data", indexed);
  if (!db) return run;
  const QStringList urls = addresses(n);
  const qint64 before = residentKB();
  QElapsedTimer clock;
  clock.start();
  const double cpuBefore = cpuMs();
  run.stored = bench::insertRows(db, urls);
  run.cpuMs = cpuMs() - cpuBefore;
  run.ms = double(clock.nsecsElapsed()) / 1e6;
  run.heldKB = residentKB();
  run.memoryKB = run.heldKB - before;
  sqlite3_close(db);
  return run;
}

// Each measurement runs in a process of its own, so that one leaves no memory to the next.
Run measureApart(const QString& mode, int n) {
  Run run;
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), {"--run", mode, QString::number(n)});
  if (!child.waitForFinished(3600000)) return run;
  const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
  if (fields.size() != 6) return run;
  run.ms = fields[0].toDouble();
  run.memoryKB = fields[1].toLongLong();
  run.stored = fields[2].toInt();
  run.heldKB = fields[3].toLongLong();
  run.cpuMs = fields[4].toDouble();
  run.longestWaitMs = fields[5].toDouble();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments().mid(1);
  if (args.size() == 3 && args[0] == "--run") {
    const int n = args[2].toInt();
    const Run r =
        args[1].startsWith("sqlite") ? reference(n, args[1] == "sqlite-indexed") : program(n, args[1] == "on");
    std::printf("%.1f %lld %d %lld %.1f %.1f\n", r.ms, r.memoryKB, r.stored, r.heldKB, r.cpuMs, r.longestWaitMs);
    return 0;
  }
  // "-r R": each figure is the median of R runs (default 5), each in a process of its own.
  int repeats = 5;
  QList<int> sizes;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == "-r" && i + 1 < args.size()) {
      repeats = qMax(1, args[++i].toInt());
    } else {
      sizes << args[i].toInt();
    }
  }
  if (sizes.isEmpty()) sizes = {1000, 10000, 100000, 1000000};
  std::sort(sizes.begin(), sizes.end());

  // The median of R runs of each kind, the kinds taken in turn in every round, so that a machine
  // that slows down or speeds up meanwhile weighs on all of them alike; nothing for a kind
  // when one of its runs stored the wrong count.
  const auto medians = [repeats](const QStringList& modes, int n) {
    std::vector<std::vector<Run>> runs(std::size_t(modes.size()));
    std::vector<bool> wrong(std::size_t(modes.size()), false);
    for (int i = 0; i < repeats; ++i) {
      for (qsizetype m = 0; m < modes.size(); ++m) {
        const Run r = measureApart(modes[m], n);
        if (r.stored != n) wrong[std::size_t(m)] = true;
        runs[std::size_t(m)].push_back(r);
      }
    }
    std::vector<std::optional<Run>> out;
    for (std::size_t m = 0; m < runs.size(); ++m) {
      if (wrong[m]) {
        out.emplace_back();
        continue;
      }
      std::sort(runs[m].begin(), runs[m].end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
      out.emplace_back(runs[m][runs[m].size() / 2]);
    }
    return out;
  };

  int failures = 0;
  // The fixed part: a batch of one address, from the paste to the batch's end, against SQLite's
  // transaction of one row. Whatever a figure holds beyond it grows with the rows.
  const std::vector<std::optional<Run>> fixed = medians({"off", "sqlite-indexed"}, 1);
  const std::optional<Run>& fixedProgram = fixed[0];
  const std::optional<Run>& fixedSqlite = fixed[1];
  if (!fixedProgram || !fixedSqlite) {
    std::printf("1 address: not stored\n");
    return 1;
  }
  std::printf(
      "fixed part (a batch of 1 address, median of %d): program %.2f ms, SQLite with the handle index %.2f ms\n",
      repeats, fixedProgram->ms, fixedSqlite->ms);
  struct Figure {
    int n;
    double program, sqlite;
  };
  QList<Figure> figures;
  for (int n : sizes) {
    const std::vector<std::optional<Run>> kinds = medians({"sqlite", "sqlite-indexed", "off"}, n);
    const std::optional<Run>& ref = kinds[0];
    const std::optional<Run>& indexed = kinds[1];
    const std::optional<Run>& prog = kinds[2];
    const Run queued = measureApart("on", n);
    if (!prog || !ref || !indexed || queued.stored != n) {
      std::printf("%d addresses: not every address stored by the program or by SQLite\n", n);
      ++failures;
      continue;
    }
    std::printf(
        "%d addresses, retrieval off: program %.1f ms (%.0f a second), %.0f kB resident (%.0f bytes an address); "
        "longest wait of the window %.1f ms (goal <= 100 ms)\n",
        n, prog->ms, n * 1000.0 / qMax(1.0, prog->ms), double(prog->memoryKB), prog->memoryKB * 1024.0 / n,
        prog->longestWaitMs);
    std::printf("%d addresses: SQLite in one transaction %.1f ms (%.1f with the handle index), %.0f kB resident\n", n,
                ref->ms, indexed->ms, double(ref->memoryKB));
    // The program's table has the handle index, which every later change of one record needs:
    // the same rows into a table of the same form is the indexed reference.
    // Beside the ratio, what the program holds once the batch is over: the rows are listed, and
    // what the batch freed is given back.
    std::printf(
        "%d addresses: program / SQLite with the handle index = %.2f (goal <= 2), without the index = %.2f; "
        "resident %.0f bytes a row added, %.1f MB held in all\n",
        n, prog->ms / qMax(0.01, indexed->ms), prog->ms / qMax(0.01, ref->ms), prog->memoryKB * 1024.0 / n,
        prog->heldKB / 1024.0);
    std::printf("%d addresses: processor time, program %.1f ms, SQLite with the handle index %.1f ms: %.2f\n", n,
                prog->cpuMs, indexed->cpuMs, prog->cpuMs / qMax(0.01, indexed->cpuMs));
    // What grows with the rows: the figure less the fixed part, per address.
    std::printf(
        "%d addresses: of the program's %.1f ms, %.2f fixed and %.2f us an address; of SQLite's %.1f ms, %.2f "
        "fixed and %.2f us an address\n",
        n, prog->ms, fixedProgram->ms, (prog->ms - fixedProgram->ms) * 1000.0 / n, indexed->ms, fixedSqlite->ms,
        (indexed->ms - fixedSqlite->ms) * 1000.0 / n);
    std::printf(
        "%d addresses, retrieval on (queued, one run): program %.0f ms (%.0f a second), %.0f kB resident (%.0f "
        "bytes an address)\n",
        n, queued.ms, n * 1000.0 / qMax(1.0, queued.ms), double(queued.memoryKB), queued.memoryKB * 1024.0 / n);
    figures << Figure{n, prog->ms, indexed->ms};
  }
  if (figures.size() > 1) {
    // The slope between the smallest and the largest size: the cost of one more address, free of
    // the fixed part. Linear intake costs the same per address at every size.
    const Figure& small = figures.front();
    const Figure& large = figures.back();
    const double span = large.n - small.n;
    const double programSlope = (large.program - small.program) * 1000.0 / span;
    const double sqliteSlope = (large.sqlite - small.sqlite) * 1000.0 / span;
    std::printf("per address, %d to %d: program %.2f us, SQLite with the handle index %.2f us: %.2f x\n", small.n,
                large.n, programSlope, sqliteSlope, programSlope / qMax(0.001, sqliteSlope));
    std::printf("program per address: %.1f us at %d, %.1f us at %d: %.2f x (goal: about 1, linear)\n",
                small.program * 1000.0 / small.n, small.n, large.program * 1000.0 / large.n, large.n,
                (large.program / large.n) / qMax(1e-9, small.program / small.n));
  }
  return failures == 0 ? 0 : 1;
}
