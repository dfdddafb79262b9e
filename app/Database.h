#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zol {

// One row of a statement as it is read: its values by column position.
class StatementRow {
 public:
  explicit StatementRow(sqlite3_stmt* statement) : statement_(statement) {}
  QVariant value(int column) const;

 private:
  sqlite3_stmt* statement_;
};

// A selected set of rows, read in full: walking it never holds the database.
class RecordSet {
 public:
  RecordSet() = default;
  explicit RecordSet(QList<QSqlRecord> rows) : rows_(std::move(rows)) {}

  bool eof() const { return pos_ >= rows_.size(); }
  void moveNext() { ++pos_; }
  int recordCount() const { return static_cast<int>(rows_.size()); }
  QVariant field(const QString& name) const;
  QVariant idxField(int index) const;  // by position from 0
  // The position of a column in the rows, -1 when they have none of that name (or no rows): a
  // long walk reads its fields by position instead of looking each name up in every row.
  int column(const QString& name) const { return rows_.isEmpty() ? -1 : rows_.front().indexOf(name); }
  const QSqlRecord& record() const { return rows_.at(pos_); }

 private:
  QList<QSqlRecord> rows_;
  qsizetype pos_ = 0;
};

// One embedded SQLite database file. Values always travel as bound parameters. Texts go in and
// come out as UTF-8, exactly as written: a leading U+FEFF or U+FFFE is no byte-order mark and
// a noncharacter stays itself; a lone surrogate, which no Unicode text can hold, becomes
// U+FFFD. Rows come back as the Qt driver gives them: integers as qlonglong, reals as double,
// blobs as QByteArray, NULL as a null QString.
class Database {
 public:
  explicit Database(QString connectionName);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void setFile(const QString& path);
  QString file() const { return path_; }

  // Creates the file, or opens it unchanged when it exists; false when it cannot be made.
  bool createFile();
  // Opens the existing file and checks that it is a database. A file that can be read but not
  // written (the system refuses writing it, its folder or a file SQLite keeps beside it, or the
  // disk is full) opens to be read alone: writeRefusal() says why, and every write is refused.
  bool connect();
  bool isConnected() const { return handle_ != nullptr; }
  void close();
  // Why the open file takes no write, in the words a user knows ("its folder is read-only",
  // "the disk is full"); empty when it takes them.
  QString writeRefusal() const { return writeRefusal_; }

  // A statement the file cannot take for want of room (full disk, a write error, a locked
  // file) is kept and runs again before anything else, at the next write or flush: true then,
  // as for a stored one. False when the statement itself is refused, and on a file opened to be
  // read alone, whose refusal is then the error.
  bool execute(const QString& sql, const QVariantList& values = {});
  // Runs the statement now, after the kept ones, or not at all: one the file cannot take is not
  // kept. For writes the user is told of at once, which must not turn up later. An open
  // transaction is committed first. False when refused or without room (foundNoRoom() then).
  bool executeNow(const QString& sql, const QVariantList& values = {});
  // The last executeNow failed for want of room.
  bool foundNoRoom() const { return noRoom_; }
  // No value when the statement fails.
  std::optional<RecordSet> select(const QString& sql, const QVariantList& values = {});
  // Hands every row to `row` as it is read, keeping none of them; the statement is finished
  // before this returns. False when the statement fails.
  bool forEach(const QString& sql, const QVariantList& values, const std::function<void(const StatementRow&)>& row);
  // The rows its queries have read so far: what the tests count as the work a change cost.
  quint64 rowsRead() const { return rowsRead_; }
  // The first column of every row, for long results that need no whole records.
  std::optional<QVariantList> selectColumn(const QString& sql, const QVariantList& values = {});
  QStringList tables();
  // The names of a table's columns; none when it has no such table.
  QStringList columns(const QString& table);
  // Starts a transaction that commit() ends; without one every statement is durable at once.
  bool begin();
  // False when the transaction could not be stored: its statements are kept.
  bool commit();
  bool inTransaction() const { return inTransaction_; }
  // Writes the kept statements; true when none is left.
  bool flushUnsaved();
  bool hasUnsaved() const { return !unsaved_.empty(); }
  // How many different records the kept statements write: recordOf names the record a
  // statement writes (empty: none, as for an index).
  int unsavedCount(const std::function<QString(const QString& sql, const QVariantList& values)>& recordOf) const;
  // Called when data could not be stored, once until everything kept is stored again.
  void setStoreFailed(std::function<void()> told) { storeFailed_ = std::move(told); }
  QString errorMessage() const { return error_; }
  // Why the last open failed; empty once the file is open.
  QString openError() const { return openError_; }
  // Why the last write failed, when it was not for want of room on the disk: the file refuses
  // writing (the system's reason where it gives one), is in use, or memory ran out. Empty for a
  // full disk.
  QString notWrittenReason() const;

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Prepared = std::unique_ptr<sqlite3_stmt, Finalize>;

  bool open(bool mustExist);
  bool openFile(bool mustExist);
  // Opens the existing file to be read alone, for the reason given; false, with the reason as
  // the error, when it cannot be read either.
  bool openToRead(const QString& why);
  // The connection the driver opened, checked to be a database; null, with the error, SQLite's
  // result code and the system's error number kept and the driver's connection closed, when it
  // is not one.
  sqlite3* probed(QSqlDatabase& d, int* result, int* systemError);
  // True, with the refusal as the error, when the file was opened to be read alone.
  bool refusedAsReadOnly();
  // Runs a statement that gives rows, handing each to row; false, with the error kept, when
  // it fails.
  bool query(const QString& sql, const QVariantList& values, const std::function<void(sqlite3_stmt*)>& row);
  QSqlDatabase db() const;
  // The connection beneath the Qt driver; nullptr when none is open.
  sqlite3* handle() const { return handle_; }
  // Runs one of the transaction's own statements, kept prepared; false, with the error kept,
  // when it fails.
  bool transactionStep(Prepared& statement, const char* sql);
  // A statement made ready to run; none, with the error and its code kept, when it is refused.
  // A statement kept for the whole connection is prepared as such (`persistent`).
  Prepared prepare(const QString& sql, bool persistent = false);
  using KeptStatements = std::map<QString, Prepared>;
  // The statement kept in `kept` for the text, prepared at its first use. A set of 32 is
  // emptied first when `mayEmpty`; null when it may not be, or, with the error kept, when the
  // text is refused.
  const KeptStatements::value_type* keep(KeptStatements& kept, const QString& sql, bool mayEmpty);
  // Binds values to a prepared statement; false, with the error kept, when they do not fit.
  // With `kept`, texts are bound from those buffers, one a value, which must stay as they are
  // until the statement is bound again or finalized.
  bool bind(sqlite3_stmt* statement, const QVariantList& values, std::vector<std::string>* kept = nullptr);
  // Keeps the connection's error and its result code.
  void keepError(int code);
  struct Statement {
    QString sql;
    QVariantList values;
  };
  enum class Ran { Done, Refused, NoRoom };
  Ran run(const QString& sql, const QVariantList& values);
  void failedToStore();
  // The kept statements run again with the next write only this long after the last failure.
  static constexpr int kRetryGapMs = 500;
  bool retryDue() const;
  bool openTransaction(bool retryNow);

  QString name_;
  QString path_;
  QString error_;
  QString openError_;
  // Taken from the driver when the file opens: every statement runs on it without asking the
  // driver's registry of connections again.
  sqlite3* handle_ = nullptr;
  QString writeRefusal_;
  Prepared begin_, commit_, rollback_;  // the transaction's statements, prepared once
  bool inTransaction_ = false;
  // Statements with values, prepared once: a long batch runs the same few statements
  // thousands of times. Emptied when the file is closed.
  KeptStatements prepared_;
  // The texts bound to each of them, in UTF-8: written anew at each run, never given back.
  std::unordered_map<sqlite3_stmt*, std::vector<std::string>> boundTexts_;
  // The one of them that ran last: its text and statement, as the map keeps them.
  const KeptStatements::value_type* last_ = nullptr;
  // Statements that give rows, prepared once as well: a list reads a record's picture each
  // time it draws a row. One being stepped (a query run from another's rows) is not taken
  // again, and none is dropped while a query runs.
  KeptStatements queries_;
  int querying_ = 0;
  quint64 rowsRead_ = 0;
  int errorCode_ = 0;  // SQLite's result code of the last failure
  std::vector<Statement> journal_;  // run in the open transaction
  std::vector<Statement> unsaved_;  // not in the file yet: they run again first
  bool broken_ = false;             // a statement of the open transaction found no room
  bool deferred_ = false;           // the open transaction only collects: kept ones are not tried yet
  bool told_ = false;
  bool noRoom_ = false;
  QElapsedTimer failed_;
  std::function<void()> storeFailed_;
};

// "Table_" followed by decimal digits: the only names a category table may have.
bool isCategoryTable(const QString& name);

}  // namespace zol
