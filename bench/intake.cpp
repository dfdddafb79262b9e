// Intake of a long pasted list with automatic retrieval off: the program storing N addresses
// as records and rows, against SQLite's C interface inserting the same rows in one transaction. For
// comparison, the same list taken in with automatic retrieval on, while the pages it admits
// never answer (so the figure is the intake's, not the network's).
//
//   bench_intake [N addresses ...]     (default 10000 100000)
//
// Each figure comes from a process of its own: the time from the paste to the end of the
// batch, and the resident memory the batch added.
#include "app/Dataflow.h"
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
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sqlite3.h>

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

QStringList addresses(int n) {
  QStringList urls;
  urls.reserve(n);
  for (int i = 0; i < n; ++i) urls << QString("http://host%1.example.com/dir/page%1.html").arg(i);
  return urls;
}

struct Run {
  double ms = 0;
  qint64 memoryKB = 0;  // resident memory the run added
  int stored = 0;
};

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
  if (!program.start()) return run;
  Tabs::Swap("Bookmarks");
  Dataflow::AddTable("Bench", "Bookmarks");
  platform::setNetworkAvailableForTesting(true);
  Main::get().Dryswitch->setValue(retrieval);
  Cache::Maxbookmarks->Value = 4;
  const QString table = Main::get().selectedTable();
  QStringList urls = addresses(n);
  if (retrieval) {
    for (int i = 0; i < n; ++i) urls[i] = QString::fromLatin1(server.url("/page" + QByteArray::number(i)));
  }
  const QString text = urls.join('\n');
  QApplication::processEvents();
  const qint64 before = residentKB();
  QElapsedTimer clock;
  clock.start();
  QPointer<Processor> batch = new Processor();
  batch->Nondrop = text;
  batch->Category = table;
  batch->Run();
  while (batch && clock.elapsed() < 3600000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  run.ms = double(clock.elapsed());
  run.memoryKB = residentKB() - before;
  run.stored = qMax(0, Dataflow::CountRecords(table));
  if (Main::get().Bookmarks->rowCount() != run.stored) run.stored = -1;
  program.stop();
  return run;
}

// SQLite alone, through its C interface: the same rows into a table of the same form in one
// transaction, with the program's journal settings, one prepared statement bound again for
// every row. Indexed, the table has the handle index that the program makes for a batch.
Run reference(int n, bool indexed) {
  Run run;
  QTemporaryDir dir;
  sqlite3* db = nullptr;
  if (sqlite3_open((dir.path() + "/reference.data").toUtf8().constData(), &db) != SQLITE_OK) return run;
  const auto exec = [db](const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  };
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  exec(Dataflow::TableStatement("Table_1"));
  if (indexed) exec("CREATE INDEX Table_1_fHandle ON Table_1 (fHandle)");
  const QStringList urls = addresses(n);
  const qint64 before = residentKB();
  QElapsedTimer clock;
  clock.start();
  exec("BEGIN");
  sqlite3_stmt* insert = nullptr;
  const QByteArray sql = Dataflow::ManualStatement("Table_1").toUtf8();
  sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &insert, nullptr);
  const QByteArray stem = QByteArray::number(QDateTime::currentSecsSinceEpoch()) + "42";
  const QByteArray now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toUtf8();
  for (int i = 0; i < n && insert; ++i) {
    const QByteArray base = urls[i].left(urls[i].indexOf('/', 8) + 1).toUtf8();
    const QByteArray handle = stem + QByteArray::number(i);
    sqlite3_bind_text(insert, 1, handle.constData(), int(handle.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, base.constData(), int(base.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, "Untitled", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, base.constData(), int(base.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, now.constData(), int(now.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 6, now.constData(), int(now.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) == SQLITE_DONE) ++run.stored;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  exec("COMMIT");
  run.ms = double(clock.nsecsElapsed()) / 1e6;
  run.memoryKB = residentKB() - before;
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
  if (fields.size() != 3) return run;
  run.ms = fields[0].toDouble();
  run.memoryKB = fields[1].toLongLong();
  run.stored = fields[2].toInt();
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
    std::printf("%.1f %lld %d\n", r.ms, r.memoryKB, r.stored);
    return 0;
  }
  QList<int> sizes;
  for (const QString& a : args) sizes << a.toInt();
  if (sizes.isEmpty()) sizes = {1000, 10000, 100000};

  int failures = 0;
  QList<std::pair<int, double>> perAddress;  // the program's microseconds an address, by size
  for (int n : sizes) {
    const Run ref = measureApart("sqlite", n);
    const Run indexed = measureApart("sqlite-indexed", n);
    const Run prog = measureApart("off", n);
    const Run queued = measureApart("on", n);
    if (prog.stored != n || ref.stored != n || queued.stored != n) {
      std::printf("%d addresses: only %d stored by the program (%d with retrieval on), %d by SQLite\n", n,
                  prog.stored, queued.stored, ref.stored);
      ++failures;
      continue;
    }
    std::printf("%d addresses, retrieval off: program %.0f ms (%.0f a second), %.0f kB resident (%.0f bytes an address)\n",
                n, prog.ms, n * 1000.0 / qMax(1.0, prog.ms), double(prog.memoryKB), prog.memoryKB * 1024.0 / n);
    std::printf("%d addresses: SQLite in one transaction %.1f ms (%.1f with the handle index), %.0f kB resident\n", n,
                ref.ms, indexed.ms, double(ref.memoryKB));
    // The program's table has the handle index, which every later change of one record needs:
    // the same rows into a table of the same form is the indexed reference.
    std::printf("%d addresses: program / SQLite with the handle index = %.2f (goal <= 2), without the index = %.2f\n",
                n, prog.ms / qMax(0.1, indexed.ms), prog.ms / qMax(0.1, ref.ms));
    perAddress << std::pair{n, prog.ms * 1000.0 / n};
    std::printf("%d addresses, retrieval on (queued): program %.0f ms (%.0f a second), %.0f kB resident (%.0f bytes an address)\n",
                n, queued.ms, n * 1000.0 / qMax(1.0, queued.ms), double(queued.memoryKB),
                queued.memoryKB * 1024.0 / n);
  }
  if (perAddress.size() > 1) {
    // Linear intake costs the same per address at every size.
    const auto& [small, first] = perAddress.front();
    const auto& [large, last] = perAddress.back();
    std::printf("program per address: %.1f us at %d, %.1f us at %d: %.2f x (goal: about 1, linear)\n", first, small,
                last, large, last / qMax(0.001, first));
  }
  return failures == 0 ? 0 : 1;
}
