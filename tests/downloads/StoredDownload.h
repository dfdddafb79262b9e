#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace zol::test {

// Every download record's end (its host column) and processed flag, in stored order, as the data
// file in the home holds them, read by a connection of the test's own.
inline QList<QPair<QString, QVariant>> storedDownloads(const QString& home) {
  const QString connection = "stored-downloads";
  QList<QPair<QString, QVariant>> out;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
    db.setDatabaseName(home + "/.local/share/Zol Tarnquill/data/bookmarks.data");
    if (db.open()) {
      QSqlQuery tables("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'Table_%'", db);
      if (tables.next()) {
        QSqlQuery q("SELECT fHostname, fProcessed FROM " + tables.value(0).toString() + " ORDER BY rowid", db);
        while (q.next()) out.append({q.value(0).toString(), q.value(1)});
      }
    }
  }
  QSqlDatabase::removeDatabase(connection);
  return out;
}

// The first download record's end and processed flag; empty when there is none.
inline QPair<QString, QVariant> storedDownload(const QString& home) { return storedDownloads(home).value(0); }

}  // namespace zol::test
