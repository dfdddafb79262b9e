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
  if (isConnected()) {
    // Whatever is still kept gets a last chance to reach the file.
    if (inTransaction_) commit();
    flushUnsaved();
  }
  prepared_.clear();
  journal_.clear();
  unsaved_.clear();
  broken_ = false;
  deferred_ = false;
  told_ = false;
  inTransaction_ = false;
  if (!QSqlDatabase::contains(name_)) return;
  {
    QSqlDatabase d = db();
    if (d.isOpen()) d.close();
  }
  QSqlDatabase::removeDatabase(name_);
}

namespace {
// SQLite's result codes that tell of the file, not of the statement: busy, locked, out of
// memory, read-only, I/O error, full, cannot open.
bool noRoom(const QSqlError& error) {
  bool ok = false;
  const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
  return ok && (code == 5 || code == 6 || code == 7 || code == 8 || code == 10 || code == 13 || code == 14);
}
}  // namespace

Database::Ran Database::run(const QString& sql, const QVariantList& values) {
  QSqlQuery once(db());
  QSqlQuery* q = &once;
  if (values.isEmpty()) {
    if (!once.prepare(sql)) {
      error_ = once.lastError().databaseText();
      return noRoom(once.lastError()) ? Ran::NoRoom : Ran::Refused;
    }
  } else {
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
      if (prepared_.size() >= 32) prepared_.clear();
      auto fresh = std::make_unique<QSqlQuery>(db());
      if (!fresh->prepare(sql)) {
        error_ = fresh->lastError().databaseText();
        return noRoom(fresh->lastError()) ? Ran::NoRoom : Ran::Refused;
      }
      it = prepared_.emplace(sql, std::move(fresh)).first;
    }
    q = it->second.get();
    for (int i = 0; i < values.size(); ++i) q->bindValue(i, values[i]);
  }
  if (!q->exec()) {
    error_ = q->lastError().databaseText();
    return noRoom(q->lastError()) ? Ran::NoRoom : Ran::Refused;
  }
  error_.clear();
  return Ran::Done;
}

void Database::failedToStore() {
  failed_.start();
  if (told_) return;
  told_ = true;
  if (storeFailed_) storeFailed_();
}

bool Database::execute(const QString& sql, const QVariantList& values) {
  if (!isConnected()) {
    error_ = "database not connected";
    return false;
  }
  if (!inTransaction_ && !unsaved_.empty()) {
    // Kept statements go first, in one transaction with this one. Right after a failure the
    // statement joins them unrun: a long batch must not retry its whole backlog per record.
    if (!retryDue() || !begin()) {
      unsaved_.push_back({sql, values});
      return true;
    }
    const bool taken = execute(sql, values);
    commit();
    return taken;
  }
  if (inTransaction_ && broken_) {
    // The transaction cannot be stored any more: what follows is kept for the next one.
    journal_.push_back({sql, values});
    return true;
  }
  switch (run(sql, values)) {
    case Ran::Refused:
      return false;
    case Ran::Done:
      if (inTransaction_) journal_.push_back({sql, values});
      return true;
    case Ran::NoRoom:
      if (inTransaction_) {
        broken_ = true;
        journal_.push_back({sql, values});
      } else {
        unsaved_.push_back({sql, values});
        failedToStore();
      }
      return true;
  }
  return false;
}

bool Database::executeNow(const QString& sql, const QVariantList& values) {
  noRoom_ = false;
  if (!isConnected()) {
    error_ = "database not connected";
    return false;
  }
  if (inTransaction_) commit();
  // The kept statements go first; while they find no room, this one would not either.
  if (!flushUnsaved()) {
    noRoom_ = true;
    if (error_.isEmpty()) error_ = "database or disk is full";
    return false;
  }
  switch (run(sql, values)) {
    case Ran::Done:
      return true;
    case Ran::NoRoom:
      noRoom_ = true;
      return false;
    case Ran::Refused:
      return false;
  }
  return false;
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

bool Database::forEach(const QString& sql, const QVariantList& values,
                       const std::function<void(const QSqlQuery&)>& row) {
  QSqlQuery q;
  if (!query(q, sql, values)) return false;
  while (q.next()) row(q);
  return true;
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

QStringList Database::columns(const QString& table) {
  QStringList names;
  if (!isConnected()) return names;
  const QSqlRecord record = db().record(table);
  for (int i = 0; i < record.count(); ++i) names.append(record.fieldName(i));
  return names;
}

bool Database::retryDue() const { return !failed_.isValid() || failed_.elapsed() >= kRetryGapMs; }

bool Database::begin() { return openTransaction(false); }

bool Database::openTransaction(bool retryNow) {
  if (!isConnected() || inTransaction_) return false;
  inTransaction_ = db().transaction();
  if (!inTransaction_) return false;
  journal_.clear();
  broken_ = false;
  deferred_ = false;
  std::vector<Statement> kept;
  kept.swap(unsaved_);
  if (!kept.empty() && !retryNow && !retryDue()) {
    // Not tried again yet: what this transaction runs goes after them, unrun as well.
    journal_ = std::move(kept);
    broken_ = true;
    deferred_ = true;
    return true;
  }
  for (Statement& statement : kept) {
    if (!broken_) {
      const Ran ran = run(statement.sql, statement.values);
      // A statement refused now (its table dropped meanwhile) would have been refused then.
      if (ran == Ran::Refused) continue;
      if (ran == Ran::NoRoom) broken_ = true;
    }
    journal_.push_back(std::move(statement));
  }
  return true;
}

bool Database::commit() {
  if (!isConnected()) return false;
  if (!inTransaction_) return true;
  inTransaction_ = false;
  const bool deferred = deferred_;
  deferred_ = false;
  if (broken_ || !db().commit()) {
    if (!broken_) error_ = db().lastError().databaseText();
    // Nothing of it is in the file: all of it is written again with the next write.
    db().rollback();
    unsaved_.swap(journal_);
    journal_.clear();
    broken_ = false;
    if (!deferred) failedToStore();
    return false;
  }
  journal_.clear();
  told_ = false;
  return true;
}

bool Database::flushUnsaved() {
  if (unsaved_.empty()) return true;
  if (inTransaction_ || !openTransaction(true)) return false;
  return commit();
}

bool isCategoryTable(const QString& name) {
  static const QRegularExpression pattern("^Table_[0-9]+$");
  return pattern.match(name).hasMatch();
}

}  // namespace zol
