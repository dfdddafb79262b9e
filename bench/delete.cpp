// Deleting a whole category's bookmarks, all selected, by the delete key given to the main
// window, against SQLite deleting the same records in one transaction of its own on a copy of
// the file, in the same run. Also the longest wait of a key press sent to the window while the
// delete runs, until the window takes it, and the longest time the event loop went without a
// turn; and, for the largest number, Command-Q during such a delete: how long the program takes
// to end, and whether every record is deleted or whole.
//
//   bench_delete [--busy T] [--part K] [N records ...]     (default 1000 10000 100000 1000000)
//
// With --busy T all of it runs beside T threads that keep cores busy. With --part K only the
// first K rows of each category are selected and deleted (K = 97719 of 1000000: the rest of the
// list then stays, and lays out only what the delete changed).
#include "app/Dataflow.h"
#include "app/RowStore.h"
#include "bench/BusyThreads.h"
#include "bench/KeyProbe.h"
#include "bench/PerfControl.h"
#include "bench/Start.h"
#include "bench/TurnWatch.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/Spin.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowInput.h"
#include "ui/chrome/ListBox.h"
#include "ui/main/Main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelection>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <vector>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace zol;

namespace {

QString handleOf(int n, int i) { return QString::number(1700000000LL + n * 7LL + i) + "42" + QString::number(i % 10); }

bool fillCategory(const QString& table, int n) {
  Dataflow::MaxDB()->begin();
  for (int i = 0; i < n; ++i) {
    if (!Dataflow::MaxDB()->execute(
            "INSERT INTO " + table +
                " (fTitle, fHostname, fAddress, fHandle, fProcessed, fCustomIcon)"
                " VALUES (?, ?, ?, ?, 1, 0)",
            {QString("Page number %1 of the bench").arg(i), QString("host%1.example.com").arg(i),
             QString("http://host%1.example.com/").arg(i), handleOf(n, i)})) {
      return false;
    }
  }
  if (!Dataflow::MaxDB()->commit()) return false;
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
double sqliteDelete(const QString& file, const QString& table, const QStringList& handles, int kept) {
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
    ok = sqlite3_column_int(count, 0) == kept;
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
  double longestKey = 0;  // the longest wait of a key press sent to the window
  int keys = 0;           // key presses the window took
  int deleted = 0;        // of the n records, the first ones, selected
};

// Deletes the first `part` rows of a category of n, all selected.
bool deleteCategory(int n, int part, Run& run) {
  Main& main = Main::get();
  if (!Dataflow::AddTable("Bench " + QString::number(n), "Bookmarks")) return false;
  const QString table = main.selectedTable();
  if (!fillCategory(table, n)) {
    std::fprintf(stderr, "could not store the records\n");
    return false;
  }
  main.DebriefList();
  if (!test::listFilled(600000)) return false;
  RowStore& rows = *main.MainView::Bookmarks;
  if (rows.rowCount() != n) {
    std::fprintf(stderr, "the list shows %d rows of %d\n", rows.rowCount(), n);
    return false;
  }
  QStringList handles;
  for (int row = 0; row < part; ++row) handles << rows.cellTag(row, 0).toString();
  // Both deletes start from a file that holds everything: the copying of the fill's pages out
  // of the log is no part of either.
  Dataflow::MaxDB()->forEach("PRAGMA wal_checkpoint(TRUNCATE)", {}, [](const StatementRow&) {});
  const QString copy = Dataflow::MaxDB()->file() + ".reference";
  if (!copyFile(Dataflow::MaxDB()->file(), copy)) {
    std::fprintf(stderr, "could not copy the file\n");
    return false;
  }
  rows.selection()->select(QItemSelection(rows.index(0, 0), rows.index(part - 1, 0)),
                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // The delete key goes to the list, which has the keyboard in the active window.
  test::input::activateAsWindowManager(&main);
  main.BookmarkList->setFocus();
  if (QApplication::focusWidget() != main.BookmarkList) {
    std::fprintf(stderr, "the list does not have the keyboard\n");
    return false;
  }

  QElapsedTimer clock;
  bench::TurnWatch turns(clock);
  bench::KeyProbe keys(&main);
  bench::perfControl("enable\n");
  clock.start();
  // The key's handler starts the delete, which goes on in slices; the window takes other input
  // between them.
  test::input::key(main.BookmarkList, Qt::Key_Backspace);
  if (!test::spinUntil([] { return !Dataflow::Deleting(); }, 3600000)) {
    std::fprintf(stderr, "the delete did not end\n");
    return false;
  }
  const qint64 end = clock.nsecsElapsed();
  bench::perfControl("disable\n");
  turns.stopAt(end);
  keys.stop();
  run.longestGap = turns.longestMs();
  run.turns = turns.turns();
  run.longestKey = keys.longestMs();
  run.keys = keys.answered();
  run.program = end / 1e6;
  run.n = n;
  if (rows.rowCount() != n - part || Dataflow::CountRecords(table, false) != n - part) {
    std::fprintf(stderr, "the delete left %d rows and %d records\n", rows.rowCount(),
                 Dataflow::CountRecords(table, false));
    return false;
  }
  run.sqlite = sqliteDelete(copy, table, handles, n - part);
  QFile::remove(copy);
  QFile::remove(copy + "-wal");
  QFile::remove(copy + "-shm");
  if (run.sqlite < 0) {
    std::fprintf(stderr, "SQLite's own delete failed\n");
    return false;
  }
  return true;
}

qint64 monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The program's own start-up, event loop and shut-down in a child process, with a script that
// starts once the event loop runs and the start-up thread has ended; -1 when it did not end by
// itself within a minute.
int runProgram(const std::function<void()>& script) {
  const pid_t child = fork();
  if (child == 0) {
    int argc = 1;
    char name[] = "bench_delete";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    test::runProgramHere(script);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs a statement on the file over a connection of its own, handing each row to `row`, once
// for each list of values; false when it fails.
bool onFile(const QString& file, const QString& sql, const std::vector<QStringList>& values,
            const std::function<void(sqlite3_stmt*)>& row) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  ok = ok && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* statement = nullptr;
  ok = ok && sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK;
  for (std::size_t i = 0; ok && i < std::max<std::size_t>(values.size(), 1); ++i) {
    sqlite3_reset(statement);
    if (!values.empty()) {
      for (int v = 0; v < values[i].size(); ++v) {
        const QByteArray text = values[i][v].toUtf8();
        sqlite3_bind_text(statement, v + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
      }
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
    ok = rc == SQLITE_DONE;
  }
  sqlite3_finalize(statement);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

QString columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? QString::fromUtf8(text) : QString();
}

// Record i of the quit run: its handle, address, title and host.
QStringList quitRecord(int i) {
  return {QString::number(1800000000000LL + i), "http://127.0.0.1/" + QString::number(i), "Page " + QString::number(i),
          "127.0.0.1"};
}

struct Quit {
  double into = 0;     // ms from the delete key to Command-Q
  double ended = 0;    // ms from Command-Q to the program's end
  int code = -1;       // the program's exit code
  int deleted = 0;     // records deleted
  bool whole = false;  // every record left is as stored, and those deleted are the first ones
};

// Command-Q one second into the delete of n records, all selected, or once half of them have
// gone when the delete is faster. Runs the program in child processes, so it comes before this
// process makes an application of its own.
bool quitDuringDelete(int n, Quit& quit) {
  test::TempHome home;
  const QString file = home.supportFolder() + "/data/bookmarks.data";
  if (runProgram([] {
        Dataflow::AddTable("Links", "Bookmarks");
        Main::get().CloseRoutine();
      }) != 0) {
    std::fprintf(stderr, "the first start failed\n");
    return false;
  }
  QString table;
  onFile(file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'Table_%'", {},
         [&](sqlite3_stmt* q) { table = columnText(q, 0); });
  std::vector<QStringList> records;
  for (int i = 0; i < n; ++i) records.push_back(quitRecord(i));
  if (table.isEmpty() ||
      !onFile(file,
              "INSERT INTO " + table + " (fHandle, fAddress, fTitle, fHostname, fProcessed) VALUES (?, ?, ?, ?, 1)",
              records, {}) ||
      !onFile(file, "CREATE INDEX IF NOT EXISTS " + table + "_fHandle ON " + table + " (fHandle)", {}, {})) {
    std::fprintf(stderr, "could not store the records\n");
    return false;
  }
  int told[2];
  if (pipe(told) != 0) return false;
  quit.code = runProgram([n, out = told[1]] {
    auto* ready = new QTimer(qApp);
    QObject::connect(ready, &QTimer::timeout, [ready, n, out] {
      Main& main = Main::get();
      if (main.BookmarkList->rowCount() != n || !main.isVisible()) return;
      // Keys of the window's own shortcuts reach it while it is the active window.
      if (QApplication::activeWindow() != &main) {
        main.activateWindow();
        return;
      }
      ready->stop();
      main.BookmarkList->selectAll();
      main.BookmarkList->setFocus();
      auto* since = new QElapsedTimer;
      auto* poll = new QTimer(qApp);
      QObject::connect(poll, &QTimer::timeout, [poll, since, n, out] {
        const int left = Main::get().BookmarkList->rowCount();
        if (!since->isValid() || (since->elapsed() < 1000 && left > n / 2)) return;
        poll->stop();
        const QByteArray line = QByteArray::number(since->nsecsElapsed()) + ' ' + QByteArray::number(monotonicNs());
        if (write(out, line.constData(), size_t(line.size())) != line.size()) std::_Exit(3);
        test::input::key(&Main::get(), Qt::Key_Q, Qt::ControlModifier);
      });
      poll->start(0);
      since->start();
      test::input::key(main.BookmarkList, Qt::Key_Backspace);
    });
    ready->start(10);
  });
  const qint64 end = monotonicNs();
  close(told[1]);
  char buffer[64] = {};
  const ssize_t got = read(told[0], buffer, sizeof buffer - 1);
  close(told[0]);
  const QList<QByteArray> parts = QByteArray(buffer, got > 0 ? got : 0).split(' ');
  if (parts.size() != 2) {
    std::fprintf(stderr, "Command-Q was not given\n");
    return false;
  }
  quit.into = parts[0].toLongLong() / 1e6;
  quit.ended = (end - parts[1].toLongLong()) / 1e6;
  std::vector<QStringList> left;
  onFile(file, "SELECT fHandle, fAddress, fTitle, fHostname FROM " + table + " ORDER BY rowid", {},
         [&](sqlite3_stmt* q) {
           left.push_back({columnText(q, 0), columnText(q, 1), columnText(q, 2), columnText(q, 3)});
         });
  quit.deleted = n - int(left.size());
  quit.whole = true;
  for (std::size_t i = 0; i < left.size(); ++i) quit.whole = quit.whole && left[i] == quitRecord(quit.deleted + int(i));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bench::spinIfAsked(argc, argv);
  std::vector<char*> args(argv + 1, argv + argc);
  const int busyThreads = bench::takeBusyOption(args);
  std::vector<int> sizes;
  int part = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (std::strcmp(args[i], "--part") == 0 && i + 1 < args.size()) {
      part = std::max(1, std::atoi(args[++i]));
    } else {
      sizes.push_back(std::atoi(args[i]));
    }
  }
  if (sizes.empty()) sizes = {1000, 10000, 100000, 1000000};
  const bench::BusyThreads busy(busyThreads);
  if (busyThreads > 0) std::printf("beside %d busy threads\n", busyThreads);
  Quit quit;
  const int quitSize = *std::max_element(sizes.begin(), sizes.end());
  if (!quitDuringDelete(quitSize, quit)) return 1;
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  test::ModalAnswerer answers;
  test::Program program(test::builtProgram("Resources"));
  if (!bench::startWithBookmarks(program)) return 1;
  Main::get().show();
  std::vector<Run> runs;
  for (const int n : sizes) {
    Run run;
    const int deleted = part > 0 ? std::min(part, n) : n;
    if (!deleteCategory(n, deleted, run)) return 1;
    run.deleted = deleted;
    runs.push_back(run);
    std::printf(
        "delete of the first %d of %d bookmarks, selected: program %.1f ms, SQLite's own %.1f ms, ratio %.2f (goal <= "
        "2); "
        "longest wait of a key press until the window took it %.1f ms (goal <= 100 ms at idle, <= 250 ms "
        "beside twice the cores busy), %d keys taken; longest gap between event-loop turns %.1f ms, %d turns\n",
        run.deleted, n, run.program, run.sqlite, run.program / run.sqlite, run.longestKey, run.keys, run.longestGap,
        run.turns);
    std::fflush(stdout);
  }
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const double records = double(runs[i].n) / runs[i - 1].n;
    std::printf("growth %d -> %d records (x%.0f): program x%.1f, SQLite x%.1f (linear: x%.0f)\n", runs[i - 1].n,
                runs[i].n, records, runs[i].program / runs[i - 1].program, runs[i].sqlite / runs[i - 1].sqlite,
                records);
  }
  std::printf(
      "Command-Q %.0f ms into the delete of %d bookmarks (%d deleted by then): the program ended %.1f ms later "
      "(goal <= 1000 ms) with exit code %d; every record deleted or whole: %s\n",
      quit.into, quitSize, quit.deleted, quit.ended, quit.code, quit.whole ? "yes" : "NO");
  program.stop();
  return quit.code == 0 && quit.whole ? 0 : 1;
}
