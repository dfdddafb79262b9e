#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace zol::bench {

// A home of the bench's own for the built program: its preferences file holds the given
// key-value pairs (the defaults for the rest), and the environment points the program there.
// False when the file could not be written.
inline bool writePreferences(const QString& home, const QByteArray& pairs) {
  const QString config = home + "/.config";
  QFile preferences(config + "/com.zolvane.tarnquill04.plist");
  if (!QDir().mkpath(config) || !preferences.open(QIODevice::WriteOnly)) return false;
  preferences.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + pairs +
                    "</dict>\n</plist>\n");
  return preferences.flush();
}

// One preference as the file keeps it.
inline QByteArray preference(const QByteArray& key, const QByteArray& value) {
  return "<key>" + key + "</key><string>" + value + "</string>\n";
}

inline QProcessEnvironment homeEnvironment(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.insert("XDG_DATA_HOME", home + "/.local/share");
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  return env;
}

// The program's bookmarks database in that home.
inline QString bookmarksFile(const QString& home) { return home + "/.local/share/Zol Tarnquill/data/bookmarks.data"; }

// The number a query gives in the program's bookmarks database, read by a connection of the
// bench's own that only reads, while the program writes; -1 while the file or its table is not
// there yet.
inline int readNumber(const QString& data, const QString& query) {
  int number = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-count");
    db.setDatabaseName(data);
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    if (QFile::exists(data) && db.open()) {
      QSqlQuery q(db);
      if (q.exec(query) && q.next()) number = q.value(0).toInt();
    }
  }
  QSqlDatabase::removeDatabase("bench-count");
  return number;
}

// A figure of a process from /proc, in megabytes: "VmRSS" now, "VmHWM" its peak; -1 once the
// process has gone.
inline double memoryMB(qint64 pid, const char* name) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(name)) return line.mid(qstrlen(name) + 1).trimmed().split(' ').front().toDouble() / 1024;
  }
  return -1;
}

}  // namespace zol::bench
