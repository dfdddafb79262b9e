#include "app/Database.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QStringDecoder>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace zol {

namespace {

// Binds a text as SQLite keeps it: UTF-8. Bound as UTF-16, SQLite would take a leading U+FEFF
// or U+FFFE for a byte-order mark and drop it or swap every byte after it. The bytes are written
// once, into memory the statement then owns: a long batch binds thousands of texts.
// With `kept`, the bytes are written into that buffer, which the caller keeps unchanged until the
// statement is bound again or finalized: SQLite then reads them where they are, with no block of
// its own to take and give back for every bind.
int bindText(sqlite3_stmt* statement, int at, QStringView text, std::string* kept = nullptr) {
  const qsizetype n = text.size();
  if (n == 0) return sqlite3_bind_text64(statement, at, "", 0, SQLITE_STATIC, SQLITE_UTF8);
  // A long text (a note, a description) is not kept: its buffer would stay as long.
  if (n > 16 * 1024) kept = nullptr;
  // Three bytes at most for each UTF-16 unit: a pair of them makes four.
  unsigned char* bytes = nullptr;
  if (kept) {
    if (kept->size() < std::size_t(n) * 3) kept->resize(std::size_t(n) * 3);
    bytes = reinterpret_cast<unsigned char*>(kept->data());
  } else {
    bytes = static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(n) * 3));
  }
  if (!bytes) return SQLITE_NOMEM;
  const char16_t* units = text.utf16();
  unsigned char* out = bytes;
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = units[i];
    if (c < 0x80) {
      *out++ = static_cast<unsigned char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      // A pair makes one character; a lone surrogate has no UTF-8 form: the replacement
      // character, as a page reader gives.
      if (c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
      } else {
        c = 0xFFFD;
      }
    }
    if (c < 0x800) {
      *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
      *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      *out++ = static_cast<unsigned char>(0xF0 | (c >> 18));
      *out++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    }
    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  return sqlite3_bind_text64(statement, at, reinterpret_cast<const char*>(bytes), sqlite3_uint64(out - bytes),
                             kept ? SQLITE_STATIC : sqlite3_free, SQLITE_UTF8);
}

// The text of UTF-8 bytes, every character kept: a leading U+FEFF too, and noncharacters.
QString readText(const char* bytes, int size) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return utf8.decode(QByteArrayView(bytes, size));
}

// The values the Qt driver binds as NULL.
bool isNullValue(const QVariant& value) {
  if (value.isNull()) return true;
  switch (value.typeId()) {
    case QMetaType::QString:
      return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
      return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDateTime:
      return value.toDateTime().isNull();
    case QMetaType::QDate:
      return value.toDate().isNull();
    case QMetaType::QTime:
      return value.toTime().isNull();
    default:
      return false;
  }
}

int bindValue(sqlite3_stmt* statement, int at, const QVariant& value, std::string* kept) {
  if (isNullValue(value)) return sqlite3_bind_null(statement, at);
  switch (value.typeId()) {
    case QMetaType::QString:
      return bindText(statement, at, *static_cast<const QString*>(value.constData()), kept);
    case QMetaType::QByteArray: {
      const QByteArray& bytes = *static_cast<const QByteArray*>(value.constData());
      return sqlite3_bind_blob64(statement, at, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
      return sqlite3_bind_int64(statement, at, value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
      const qulonglong n = value.toULongLong();
      if (n <= qulonglong(std::numeric_limits<qint64>::max())) return sqlite3_bind_int64(statement, at, qint64(n));
      break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
      return sqlite3_bind_double(statement, at, value.toDouble());
    case QMetaType::QDateTime: {
      const QByteArray text = value.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
      return sqlite3_bind_text64(statement, at, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
    default:
      break;
  }
  return bindText(statement, at, value.toString());
}

// SQLite's result codes that tell of the file, not of the statement: busy, locked, out of
// memory, read-only, I/O error, full, cannot open.
bool noRoom(int result) {
  const int code = result & 0xff;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_NOMEM || code == SQLITE_READONLY ||
         code == SQLITE_IOERR || code == SQLITE_FULL || code == SQLITE_CANTOPEN;
}

// Why the file cannot be written, in the words a user knows, when the system refuses it: the
// file, a file SQLite keeps beside it, or its folder; empty when the system writes them all.
QString readOnlyReason(const QString& path) {
  // A file gone since it was seen refuses nothing: another connection's close takes the files
  // beside the database away, and SQLite makes them again. Asked as SQLite will write: with the
  // program's effective ids and rights, not the ones it was started with.
  const auto refusal = [](const QString& name) {
    if (::faccessat(AT_FDCWD, QFile::encodeName(name).constData(), W_OK, AT_EACCESS) == 0) return 0;
    return errno == ENOENT ? 0 : errno;
  };
  const auto words = [](int error, const QString& what) {
    if (error == EACCES || error == EPERM || error == EROFS) return what + QStringLiteral(" is read-only");
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
  };
  // The folder first: a read-only file system holds the file too, and SQLite writes beside it.
  const QFileInfo file(path);
  if (const int error = refusal(file.absolutePath())) return words(error, QStringLiteral("its folder"));
  if (file.exists()) {
    if (const int error = refusal(path)) return words(error, QStringLiteral("the file"));
  }
  for (const char* side : {"-wal", "-shm", "-journal"}) {
    const QString name = path + QLatin1String(side);
    if (!QFileInfo::exists(name)) continue;
    if (const int error = refusal(name)) return words(error, file.fileName() + QLatin1String(side));
  }
  return {};
}

// Result codes of a file SQLite may read but not write, or not open.
bool refusesWriting(int result) {
  const int code = result & 0xff;
  return code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM;
}

}  // namespace

QVariant StatementRow::value(int column) const {
  if (!statement_ || column < 0 || column >= sqlite3_column_count(statement_)) return {};
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
      return QVariant(qlonglong(sqlite3_column_int64(statement_, column)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(statement_, column));
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement_, column)),
                                 sqlite3_column_bytes(statement_, column)));
    case SQLITE_NULL:
      return QVariant(QMetaType::fromType<QString>());
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
      return readText(text, sqlite3_column_bytes(statement_, column));
    }
  }
}

void Database::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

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

namespace {

// Past its first few pages SQLite takes each page of a connection's cache from malloc by itself;
// in the program's heap, full of the windows' small blocks, those calls were about a quarter of
// an insert's time. One block for each connection's cache instead (2 MiB, the default cache
// size). It takes effect only before SQLite's first use in the process; later it is refused,
// harmlessly.
void configureLibrary() {
  static const int result = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, -2048);
  (void)result;
}

}  // namespace

bool Database::open(bool mustExist) {
  configureLibrary();
  close();
  const bool opened = openFile(mustExist);
  openError_ = opened ? QString() : error_;
  return opened;
}

namespace {

// The system's words for a disk, or the user's share of it, that is full.
bool outOfRoom(int error) { return error == ENOSPC || error == EDQUOT; }

// The file as SQLite reads a name given as a URI: every byte but the unreserved ones and "/"
// escaped, so that a "?", "#" or "%" in a folder's name stays part of it.
QString uriOf(const QString& path) {
  return QStringLiteral("file:") + QString::fromLatin1(QFile::encodeName(path).toPercentEncoding("/"));
}

QSqlDatabase driverConnection(const QString& name) {
  return QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                      : QSqlDatabase::addDatabase("QSQLITE", name);
}

}  // namespace

sqlite3* Database::probed(QSqlDatabase& d, int* result, int* systemError) {
  *result = SQLITE_OK;
  *systemError = 0;
  sqlite3* h = nullptr;
  const QVariant driverHandle = d.driver()->handle();
  if (driverHandle.isValid() && qstrcmp(driverHandle.typeName(), "sqlite3*") == 0)
    h = *static_cast<sqlite3* const*>(driverHandle.constData());
  if (!h) {
    *result = SQLITE_MISUSE;
    error_ = QStringLiteral("database not connected");
    d.close();
    return nullptr;
  }
  // SQLite opens any file lazily; reading its schema tells whether it is a database at all.
  *result = sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (*result == SQLITE_OK) return h;
  *systemError = sqlite3_system_errno(h);
  error_ = QString::fromUtf8(sqlite3_errmsg(h));
  d.close();
  return nullptr;
}

bool Database::openFile(bool mustExist) {
  if (path_.isEmpty()) {
    error_ = "no database file";
    return false;
  }
  const bool exists = QFileInfo(path_).isFile();
  if (mustExist && !exists) {
    error_ = "unable to open database file";
    return false;
  }
  // SQLite would open such a file to be read without a word, or not at all where it cannot make
  // the files it reads it through: it is opened to be read, and says why it takes no write.
  if (exists) {
    if (const QString why = readOnlyReason(path_); !why.isEmpty()) return openToRead(why);
  }
  QSqlDatabase d = driverConnection(name_);
  d.setConnectOptions(QString());
  d.setDatabaseName(path_);
  if (!d.open()) {
    error_ = d.lastError().databaseText();
    return false;
  }
  int result = SQLITE_OK;
  int systemError = 0;
  sqlite3* h = probed(d, &result, &systemError);
  if (!h) {
    // A disk already full has no room for the files SQLite reads the file through.
    if (exists && noRoom(result) && outOfRoom(systemError)) return openToRead(QStringLiteral("the disk is full"));
    // What the system says of a file it will not write comes before SQLite's own words.
    const QString why = refusesWriting(result) ? readOnlyReason(path_) : QString();
    if (why.isEmpty()) return false;
    if (exists) return openToRead(why);
    error_ = why;
    return false;
  }
  // Commits survive the program ending at any moment; a commit waits for the disk only at
  // checkpoints, so a batch of thousands of records is stored in moments.
  sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  // Made read-only meanwhile, the file would take every write only to refuse it.
  if (sqlite3_db_readonly(h, "main") == 1) {
    const QString why = readOnlyReason(path_);
    d.close();
    return openToRead(why.isEmpty() ? QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY)) : why);
  }
  handle_ = h;
  error_.clear();
  return true;
}

bool Database::openToRead(const QString& why) {
  QSqlDatabase d = driverConnection(name_);
  d.close();
  // SQLite reads a file kept with a write-ahead journal through two files beside it, which a
  // folder that refuses writing, or a full disk, cannot take. With no journal beside it the file
  // holds everything, and is read as a file nothing changes; journal pages left beside it (the
  // end of a run that never closed it) are read through those files, where they can be had.
  const QFileInfo journal(path_ + QLatin1String("-wal"));
  const bool journalLeft = journal.exists() && journal.size() > 0;
  d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
  d.setDatabaseName(uriOf(path_) + (journalLeft ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=ro&immutable=1")));
  int result = SQLITE_OK;
  int systemError = 0;
  sqlite3* h = d.open() ? probed(d, &result, &systemError) : nullptr;
  if (!h) {
    d.close();
    error_ = why;
    return false;
  }
  handle_ = h;
  writeRefusal_ = why;
  error_.clear();
  return true;
}

bool Database::createFile() {
  if (!open(false)) return false;
  // Writing the schema version makes an empty file a real database file on disk.
  QSqlQuery q(db());
  if (!q.exec("PRAGMA user_version") || !QFileInfo(path_).isFile()) {
    error_ = q.lastError().databaseText();
    if (error_.isEmpty()) error_ = QStringLiteral("unable to open database file");
    openError_ = error_;
    close();
    return false;
  }
  return true;
}

bool Database::connect() { return open(true); }

void Database::close() {
  if (isConnected()) {
    // Whatever is still kept gets a last chance to reach the file.
    if (inTransaction_) commit();
    // What still cannot be written goes with the connection, and not without a word.
    if (!flushUnsaved()) {
      qWarning("%s: %d changes could not be written and are lost: %s", qUtf8Printable(QFileInfo(path_).fileName()),
               int(unsaved_.size()), qUtf8Printable(error_));
    }
  }
  // Every statement is finished before the connection closes, or it could not close.
  prepared_.clear();
  boundTexts_.clear();
  last_ = nullptr;
  queries_.clear();
  begin_.reset();
  commit_.reset();
  rollback_.reset();
  handle_ = nullptr;
  writeRefusal_.clear();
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

void Database::keepError(int code) {
  errorCode_ = code;
  sqlite3* h = handle();
  error_ = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("database not connected");
}

Database::Prepared Database::prepare(const QString& sql, bool persistent) {
  sqlite3* h = handle();
  if (!h) {
    errorCode_ = SQLITE_MISUSE;
    error_ = QStringLiteral("database not connected");
    return {};
  }
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(h, text.constData(), int(text.size()), persistent ? SQLITE_PREPARE_PERSISTENT : 0,
                                    &raw, &tail);
  Prepared statement(raw);
  if (rc != SQLITE_OK) {
    keepError(rc);
    return {};
  }
  // One statement at a time, never a second one hidden after the first.
  const QByteArray rest = tail ? QByteArray(tail, text.constData() + text.size() - tail).trimmed() : QByteArray();
  if (!statement || !rest.isEmpty()) {
    errorCode_ = SQLITE_MISUSE;
    error_ = statement ? QStringLiteral("Unable to execute multiple statements at a time")
                       : QStringLiteral("No query");
    return {};
  }
  return statement;
}

const Database::KeptStatements::value_type* Database::keep(KeptStatements& kept, const QString& sql, bool mayEmpty) {
  auto it = kept.find(sql);
  if (it != kept.end()) return &*it;
  if (kept.size() >= 32) {
    if (!mayEmpty) return nullptr;
    kept.clear();
    if (&kept == &prepared_) boundTexts_.clear();
  }
  Prepared fresh = prepare(sql, true);
  if (!fresh) return nullptr;
  return &*kept.emplace(sql, std::move(fresh)).first;
}

bool Database::bind(sqlite3_stmt* statement, const QVariantList& values, std::vector<std::string>* kept) {
  sqlite3_reset(statement);
  // Every parameter is bound below, so none keeps a value of the statement's last run.
  if (sqlite3_bind_parameter_count(statement) != values.size()) {
    errorCode_ = SQLITE_RANGE;
    error_ = QStringLiteral("Parameter count mismatch");
    return false;
  }
  if (kept && kept->size() < std::size_t(values.size())) kept->resize(std::size_t(values.size()));
  for (int i = 0; i < values.size(); ++i) {
    const int rc = bindValue(statement, i + 1, values[i], kept ? &(*kept)[std::size_t(i)] : nullptr);
    if (rc != SQLITE_OK) {
      keepError(rc);
      return false;
    }
  }
  return true;
}

Database::Ran Database::run(const QString& sql, const QVariantList& values) {
  Prepared once;
  sqlite3_stmt* statement = nullptr;
  if (values.isEmpty()) {
    once = prepare(sql);
    statement = once.get();
  } else {
    if (last_ && sql.isSharedWith(last_->first)) {
      // The same text as the statement before, as a long batch runs it: no look-up.
      statement = last_->second.get();
    } else {
      // Emptying the kept set would leave the place noted here behind.
      last_ = keep(prepared_, sql, true);
      if (last_) statement = last_->second.get();
    }
  }
  if (!statement) return noRoom(errorCode_) ? Ran::NoRoom : Ran::Refused;
  // A kept statement is bound from texts kept with it; the one made for this run alone copies them.
  if (!bind(statement, values, once ? nullptr : &boundTexts_[statement])) return Ran::Refused;
  int rc = SQLITE_ROW;
  while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) {
    keepError(rc);
    sqlite3_reset(statement);
    return noRoom(rc) ? Ran::NoRoom : Ran::Refused;
  }
  // Reset at once: a statement left running would hold the file's read lock.
  sqlite3_reset(statement);
  error_.clear();
  errorCode_ = 0;
  return Ran::Done;
}

bool Database::refusedAsReadOnly() {
  if (writeRefusal_.isEmpty()) return false;
  // Refused at once, not kept to be tried again: this connection will never take it.
  errorCode_ = SQLITE_READONLY;
  error_ = writeRefusal_;
  return true;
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
  if (refusedAsReadOnly()) return false;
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
  if (refusedAsReadOnly()) return false;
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

bool Database::query(const QString& sql, const QVariantList& values,
                     const std::function<void(sqlite3_stmt*)>& row) {
  if (!isConnected()) {
    error_ = "database not connected";
    return false;
  }
  // None is dropped while a query runs: the ones being stepped are among them.
  const bool mayEmpty = querying_ == 0;
  const KeptStatements::value_type* kept = keep(queries_, sql, mayEmpty);
  if (!kept && mayEmpty) return false;
  Prepared once;
  sqlite3_stmt* statement = nullptr;
  if (kept && !sqlite3_stmt_busy(kept->second.get())) {
    statement = kept->second.get();
  } else {
    once = prepare(sql);
    statement = once.get();
  }
  if (!statement || !bind(statement, values)) return false;
  int rc = SQLITE_ROW;
  ++querying_;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    ++rowsRead_;
    row(statement);
  }
  --querying_;
  if (rc != SQLITE_DONE) keepError(rc);
  // Reset at once: a statement left stepping would hold the file's read lock.
  sqlite3_reset(statement);
  if (rc != SQLITE_DONE) return false;
  error_.clear();
  errorCode_ = 0;
  return true;
}

std::optional<RecordSet> Database::select(const QString& sql, const QVariantList& values) {
  QList<QSqlRecord> rows;
  QSqlRecord blank;
  const bool ok = query(sql, values, [&](sqlite3_stmt* statement) {
    const int columns = sqlite3_column_count(statement);
    if (blank.isEmpty()) {
      for (int i = 0; i < columns; ++i) blank.append(QSqlField(QString::fromUtf8(sqlite3_column_name(statement, i))));
    }
    QSqlRecord record = blank;
    const StatementRow row(statement);
    for (int i = 0; i < columns; ++i) record.setValue(i, row.value(i));
    rows.append(std::move(record));
  });
  if (!ok) return std::nullopt;
  return RecordSet(std::move(rows));
}

bool Database::forEach(const QString& sql, const QVariantList& values,
                       const std::function<void(const StatementRow&)>& row) {
  return query(sql, values, [&](sqlite3_stmt* statement) { row(StatementRow(statement)); });
}

std::optional<QVariantList> Database::selectColumn(const QString& sql, const QVariantList& values) {
  QVariantList column;
  if (!query(sql, values, [&](sqlite3_stmt* statement) { column.append(StatementRow(statement).value(0)); }))
    return std::nullopt;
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
  inTransaction_ = transactionStep(begin_, "BEGIN");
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

bool Database::transactionStep(Prepared& statement, const char* sql) {
  if (!statement) statement = prepare(QString::fromLatin1(sql), true);
  if (!statement) return false;
  const int rc = sqlite3_step(statement.get());
  sqlite3_reset(statement.get());
  if (rc != SQLITE_DONE) {
    keepError(rc);
    return false;
  }
  return true;
}

bool Database::commit() {
  if (!isConnected()) return false;
  if (!inTransaction_) return true;
  inTransaction_ = false;
  const bool deferred = deferred_;
  deferred_ = false;
  if (broken_ || !transactionStep(commit_, "COMMIT")) {
    // Nothing of it is in the file: all of it is written again with the next write. A commit
    // that failed may have ended the transaction itself already.
    if (!sqlite3_get_autocommit(handle_)) {
      const QString error = error_;
      const int code = errorCode_;
      transactionStep(rollback_, "ROLLBACK");
      error_ = error;
      errorCode_ = code;
    }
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

int Database::unsavedCount(const std::function<QString(const QString&, const QVariantList&)>& recordOf) const {
  QSet<QString> records;
  for (const Statement& statement : unsaved_) {
    const QString record = recordOf(statement.sql, statement.values);
    if (!record.isEmpty()) records.insert(record);
  }
  return static_cast<int>(records.size());
}

bool Database::flushUnsaved() {
  if (unsaved_.empty()) return true;
  if (inTransaction_ || !openTransaction(true)) return false;
  return commit();
}

QString Database::notWrittenReason() const {
  const int code = errorCode_ & 0xff;
  if (code == SQLITE_FULL) return {};
  if (const QString why = readOnlyReason(path_); !why.isEmpty()) return why;
  switch (code) {
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_PERM:
      return error_;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: {
      // Room, unless the system names another cause.
      const int error = handle_ ? sqlite3_system_errno(handle_) : 0;
      if (error == 0 || error == ENOSPC || error == EDQUOT) return {};
      return error_ + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    }
    default:
      return {};
  }
}

bool isCategoryTable(const QString& name) {
  // Asked once per statement: a plain walk, not a pattern.
  static const QString prefix = QStringLiteral("Table_");
  if (name.size() <= prefix.size() || !name.startsWith(prefix)) return false;
  for (qsizetype i = prefix.size(); i < name.size(); ++i) {
    const char16_t c = name.at(i).unicode();
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

}  // namespace zol
