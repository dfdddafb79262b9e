// Deleting a whole category's bookmarks, all selected, through the program's delete with the
// main window shown, against SQLite deleting the same records in one transaction of its own on
// a copy of the file, in the same run. Also the longest time the program's delete kept the
// event loop from a turn.
//
//   bench_delete [N records ...]     (default 1000 10000 100000)
#include "app/Dataflow.h"
#include "app/RowStore.h"
#include "bench/Start.h"
#include "platform/Fiber.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelection>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace zol;

namespace {

QString handleOf(int n, int i) { return QString::number(1700000000LL + n * 7LL + i) + "42" + QString::number(i % 10); }

bool fillCategory(const QString& table, int n) {
  Dataflow::MaxDB->begin();
  for (int i = 0; i < n; ++i) {
    if (!Dataflow::MaxDB->execute("INSERT INTO " + table +
                                      " (fTitle, fHostname, fAddress, fHandle, fProcessed, fCustomIcon)"
                                      " VALUES (?, ?, ?, ?, 1, 0)",
                                  {QString("Page number %1 of the bench").arg(i), QString("host%1.example.com").arg(i),
                                   QString("http://host%1.example.com/").arg(i), handleOf(n, i)})) {
      return false;
    }
  }
  if (!Dataflow::MaxDB->commit()) return false;
  // The index by handle that intake makes with a category's first batch.
  return Dataflow::Handles(table).size() == n;
}

// A copy of the bookmarks file as it stands, for SQLite's own delete.
bool copyFile(const QString& from, const QString& to) {
  QFile::remove(to);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(from.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return false;
  const QByteArray sql = "VACUUM INTO '" + to.toUtf8() + "'";
  const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// SQLite's own delete of the records, one prepared statement in one transaction, on the
// program's settings of the file. -1 when it fails.
double sqliteDelete(const QString& file, const QString& table, const QStringList& handles) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return -1;
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  QElapsedTimer clock;
  clock.start();
  bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* statement = nullptr;
  const QByteArray sql = "DELETE FROM " + table.toUtf8() + " WHERE fHandle = ?";
  ok = ok && sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK;
  for (const QString& handle : handles) {
    if (!ok) break;
    const QByteArray text = handle.toUtf8();
    sqlite3_bind_text(statement, 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  const double ms = clock.nsecsElapsed() / 1e6;
  sqlite3_stmt* count = nullptr;
  const QByteArray left = "SELECT count(*) FROM " + table.toUtf8();
  if (ok && sqlite3_prepare_v2(db, left.constData(), -1, &count, nullptr) == SQLITE_OK &&
      sqlite3_step(count) == SQLITE_ROW) {
    ok = sqlite3_column_int(count, 0) == 0;
  }
  sqlite3_finalize(count);
  sqlite3_close(db);
  return ok ? ms : -1;
}

struct Run {
  int n = 0;
  double program = 0;
  double sqlite = 0;
  double longestGap = 0;
  int turns = 0;
};

bool deleteCategory(int n, Run& run) {
  Main& main = Main::get();
  if (!Dataflow::AddTable("Bench " + QString::number(n), "Bookmarks")) return false;
  const QString table = main.selectedTable();
  if (!fillCategory(table, n)) {
    std::fprintf(stderr, "could not store the records\n");
    return false;
  }
  main.DebriefList();
  RowStore& rows = *main.MainView::Bookmarks;
  if (rows.rowCount() != n) {
    std::fprintf(stderr, "the list shows %d rows of %d\n", rows.rowCount(), n);
    return false;
  }
  QStringList handles;
  for (int row = 0; row < n; ++row) handles << rows.cellTag(row, 0).toString();
  // Both deletes start from a file that holds everything: the copying of the fill's pages out
  // of the log is no part of either.
  Dataflow::MaxDB->forEach("PRAGMA wal_checkpoint(TRUNCATE)", {}, [](const StatementRow&) {});
  const QString copy = Dataflow::MaxDB->file() + ".reference";
  if (!copyFile(Dataflow::MaxDB->file(), copy)) {
    std::fprintf(stderr, "could not copy the file\n");
    return false;
  }
  rows.selection()->select(QItemSelection(rows.index(0, 0), rows.index(n - 1, 0)),
                           QItemSelectionModel::Select | QItemSelectionModel::Rows);

  // A timer of no time ticks at every turn of the event loop.
  QElapsedTimer clock;
  qint64 lastTurn = 0;
  qint64 longest = 0;
  QTimer turns;
  QObject::connect(&turns, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - lastTurn);
    lastTurn = now;
    ++run.turns;
  });
  turns.start(0);
  clock.start();
  Dataflow::DeleteMark(-1);
  const qint64 end = clock.nsecsElapsed();
  turns.stop();
  run.longestGap = std::max(longest, end - lastTurn) / 1e6;
  run.program = end / 1e6;
  run.n = n;
  if (rows.rowCount() != 0 || Dataflow::CountRecords(table, false) != 0) {
    std::fprintf(stderr, "the delete left %d rows and %d records\n", rows.rowCount(),
                 Dataflow::CountRecords(table, false));
    return false;
  }
  run.sqlite = sqliteDelete(copy, table, handles);
  QFile::remove(copy);
  QFile::remove(copy + "-wal");
  QFile::remove(copy + "-shm");
  if (run.sqlite < 0) {
    std::fprintf(stderr, "SQLite's own delete failed\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 10000, 100000};
  test::ModalAnswerer answers;
  test::Program program(test::builtProgram("Resources"));
  if (!bench::startWithBookmarks(program)) return 1;
  Main::get().show();
  std::vector<Run> runs;
  for (const int n : sizes) {
    Run run;
    if (!deleteCategory(n, run)) return 1;
    runs.push_back(run);
    std::printf(
        "delete of %d bookmarks, all selected: program %.1f ms, SQLite's own %.1f ms, ratio %.2f (goal <= 2); "
        "longest gap between event-loop turns %.1f ms (goal <= 100 ms), %d turns\n",
        n, run.program, run.sqlite, run.program / run.sqlite, run.longestGap, run.turns);
    std::fflush(stdout);
  }
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const double records = double(runs[i].n) / runs[i - 1].n;
    std::printf("growth %d -> %d records (x%.0f): program x%.1f, SQLite x%.1f (linear: x%.0f)\n", runs[i - 1].n,
                runs[i].n, records, runs[i].program / runs[i - 1].program, runs[i].sqlite / runs[i - 1].sqlite,
                records);
  }
  program.stop();
  return 0;
}
