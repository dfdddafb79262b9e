#pragma once

#include "app/Dataflow.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

namespace zol::bench {

// SQLite's side of an intake: a file with a table of the program's form, its journal set as the
// program sets it, and with the handle index the program makes for a batch when indexed; null
// when it cannot be opened.
inline sqlite3* openReference(const QString& file, bool indexed) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  const auto exec = [db](const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
  };
  exec("PRAGMA journal_mode=WAL");
  exec("PRAGMA synchronous=NORMAL");
  exec(Dataflow::TableStatement("Table_1"));
  if (indexed) exec("CREATE INDEX Table_1_fHandle ON Table_1 (fHandle)");
  return db;
}

// The rows the program makes of the addresses, inserted in one transaction through one prepared
// statement bound again for every row: how many were stored. Apart for the profiler
// (valgrind --tool=callgrind --toggle-collect='*insertRows*').
[[gnu::noinline]] inline int insertRows(sqlite3* db, const QStringList& urls) {
  int stored = 0;
  const auto exec = [db](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
  exec("BEGIN");
  sqlite3_stmt* insert = nullptr;
  const QByteArray sql = Dataflow::ManualStatement("Table_1").toUtf8();
  sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &insert, nullptr);
  const QByteArray stem = QByteArray::number(QDateTime::currentSecsSinceEpoch()) + "42";
  const QByteArray now = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toUtf8();
  for (qsizetype i = 0; i < urls.size() && insert; ++i) {
    const QByteArray base = urls[i].left(urls[i].indexOf('/', 8) + 1).toUtf8();
    const QByteArray handle = stem + QByteArray::number(i);
    sqlite3_bind_text(insert, 1, handle.constData(), int(handle.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, base.constData(), int(base.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, "Untitled", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 4, base.constData(), int(base.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, now.constData(), int(now.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 6, now.constData(), int(now.size()), SQLITE_STATIC);
    if (sqlite3_step(insert) == SQLITE_DONE) ++stored;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  exec("COMMIT");
  return stored;
}

}  // namespace zol::bench
