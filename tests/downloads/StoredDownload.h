#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace zol::test {

// The one download record's end (its host column) and processed flag, as the data file in
// the home holds them, read by a connection of the test's own.
inline QPair<QString, QVariant> storedDownload(const QString& home) {
  const QString connection = "stored-download";
  QPair<QString, QVariant> out;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
    db.setDatabaseName(home + "/.local/share/Zol Tarnquill/data/bookmarks.data");
    if (db.open()) {
      QSqlQuery tables("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'Table_%'", db);
      if (tables.next()) {
        QSqlQuery q("SELECT fHostname, fProcessed FROM " + tables.value(0).toString(), db);
        if (q.next()) out = {q.value(0).toString(), q.value(1)};
      }
    }
  }
  QSqlDatabase::removeDatabase(connection);
  return out;
}

// Every download record's end and processed flag, in stored order, read the same way.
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

}  // namespace zol::test
