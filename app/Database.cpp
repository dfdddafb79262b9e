#include "app/Database.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace zol {

QVariant RecordSet::field(const QString& name) const {
  if (eof()) return {};
  return rows_.at(pos_).value(name);
}

QVariant RecordSet::idxField(int index) const {
  if (eof() || index < 0 || index >= rows_.at(pos_).count()) return {};
  return rows_.at(pos_).value(index);
}

Database::Database(QString connectionName) : name_(std::move(connectionName)) {}

Database::~Database() { close(); }

QSqlDatabase Database::db() const { return QSqlDatabase::database(name_, false); }

void Database::setFile(const QString& path) {
  if (path == path_) return;
  close();
  path_ = path;
}

bool Database::open(bool mustExist) {
  close();
  if (path_.isEmpty()) {
    error_ = "no database file";
    return false;
  }
  if (mustExist && !QFileInfo(path_).isFile()) {
    error_ = "unable to open database file";
    return false;
  }
  QSqlDatabase d = QSqlDatabase::contains(name_) ? QSqlDatabase::database(name_, false)
                                                 : QSqlDatabase::addDatabase("QSQLITE", name_);
  d.setDatabaseName(path_);
  if (!d.open()) {
    error_ = d.lastError().databaseText();
    return false;
  }
  // SQLite opens any file lazily; reading its schema tells whether it is a database at all.
  QSqlQuery probe(d);
  if (!probe.exec("SELECT count(*) FROM sqlite_master")) {
    error_ = probe.lastError().databaseText();
    probe.finish();
    d.close();
    return false;
  }
  probe.finish();
  // Commits survive the program ending at any moment; a commit waits for the disk only at
  // checkpoints, so a batch of thousands of records is stored in moments.
  QSqlQuery tune(d);
  tune.exec("PRAGMA journal_mode=WAL");
  tune.exec("PRAGMA synchronous=NORMAL");
  tune.finish();
  error_.clear();
  return true;
}

bool Database::createFile() {
  if (!open(false)) return false;
  // Writing the schema version makes an empty file a real database file on disk.
  QSqlQuery q(db());
  if (!q.exec("PRAGMA user_version") || !QFileInfo(path_).isFile()) {
    error_ = q.lastError().databaseText();
    close();
    return false;
  }
  return true;
}

bool Database::connect() { return open(true); }

bool Database::isConnected() const { return QSqlDatabase::contains(name_) && db().isOpen(); }

void Database::close() {
  prepared_.clear();
  if (!QSqlDatabase::contains(name_)) return;
  {
    QSqlDatabase d = db();
    if (d.isOpen()) {
      if (inTransaction_) d.commit();
      d.close();
    }
  }
  inTransaction_ = false;
  QSqlDatabase::removeDatabase(name_);
}

bool Database::execute(const QString& sql, const QVariantList& values) {
  if (!isConnected()) {
    error_ = "database not connected";
    return false;
  }
  QSqlQuery once(db());
  QSqlQuery* q = &once;
  if (values.isEmpty()) {
    if (!once.prepare(sql)) {
      error_ = once.lastError().databaseText();
      return false;
    }
  } else {
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
      if (prepared_.size() >= 32) prepared_.clear();
      auto fresh = std::make_unique<QSqlQuery>(db());
      if (!fresh->prepare(sql)) {
        error_ = fresh->lastError().databaseText();
        return false;
      }
      it = prepared_.emplace(sql, std::move(fresh)).first;
    }
    q = it->second.get();
    for (int i = 0; i < values.size(); ++i) q->bindValue(i, values[i]);
  }
  if (!q->exec()) {
    error_ = q->lastError().databaseText();
    return false;
  }
  error_.clear();
  return true;
}

bool Database::query(QSqlQuery& q, const QString& sql, const QVariantList& values) {
  if (!isConnected()) {
    error_ = "database not connected";
    return false;
  }
  q = QSqlQuery(db());
  q.setForwardOnly(true);
  if (!q.prepare(sql)) {
    error_ = q.lastError().databaseText();
    return false;
  }
  for (const QVariant& v : values) q.addBindValue(v);
  if (!q.exec()) {
    error_ = q.lastError().databaseText();
    return false;
  }
  error_.clear();
  return true;
}

std::optional<RecordSet> Database::select(const QString& sql, const QVariantList& values) {
  QSqlQuery q;
  if (!query(q, sql, values)) return std::nullopt;
  QList<QSqlRecord> rows;
  while (q.next()) rows.append(q.record());
  return RecordSet(std::move(rows));
}

std::optional<QVariantList> Database::selectColumn(const QString& sql, const QVariantList& values) {
  QSqlQuery q;
  if (!query(q, sql, values)) return std::nullopt;
  QVariantList column;
  while (q.next()) column.append(q.value(0));
  return column;
}

QStringList Database::tables() {
  if (!isConnected()) return {};
  return db().tables(QSql::Tables);
}

bool Database::begin() {
  if (!isConnected() || inTransaction_) return false;
  inTransaction_ = db().transaction();
  return inTransaction_;
}

bool Database::commit() {
  if (!isConnected()) return false;
  if (!inTransaction_) return true;
  inTransaction_ = false;
  if (!db().commit()) {
    error_ = db().lastError().databaseText();
    return false;
  }
  return true;
}

bool isCategoryTable(const QString& name) {
  static const QRegularExpression pattern("^Table_[0-9]+$");
  return pattern.match(name).hasMatch();
}

}  // namespace zol
