#include "app/Dataflow.h"

#include "app/ActiveView.h"
#include "app/Additions.h"
#include "app/App.h"
#include "app/Items.h"
#include "app/MainView.h"
#include "app/PictureBytes.h"
#include "app/Preferences.h"
#include "app/Prompts.h"
#include "app/Records.h"
#include "app/RowStore.h"
#include "platform/Fiber.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <span>

namespace zol {

namespace {
QString notRetrieved() { return QStringLiteral("Data not retrieved..."); }

// The first record of the table with that handle: the one every change by handle means. The
// record's number is one value, not a list: a list ("rowid IN (...)") has SQLite build a table
// of its own for each run of the statement, with a page cache of 2 MiB (Database's cache
// setting), which a write-back per page paid over and over.
QString byHandle(const QString& table) {
  return " WHERE rowid = (SELECT rowid FROM " + table + " WHERE fHandle = ? LIMIT 1)";
}

// The first row of table "Categories" with that category number, found as one value the same way.
QString byConnector() { return " WHERE rowid = (SELECT rowid FROM Categories WHERE Connector = ? LIMIT 1)"; }

RecordParts::RecordKey fetchKey(const QString& table, const QString& handle) { return {table, handle}; }
}  // namespace

namespace RecordParts {

bool StoredTitles::contains(const RecordKey& key) const {
  const auto table = tables_.constFind(key.table);
  return table != tables_.cend() && (table->unfetched.contains(key.handle) || table->named.contains(key.handle));
}

QString StoredTitles::value(const RecordKey& key, const QString& otherwise) const {
  const auto table = tables_.constFind(key.table);
  if (table == tables_.cend()) return otherwise;
  if (table->unfetched.contains(key.handle)) return notRetrieved();
  return table->named.value(key.handle, otherwise);
}

void StoredTitles::insert(const RecordKey& key, const QString& title) {
  Table& table = tables_[key.table];
  if (title == notRetrieved()) {
    table.named.remove(key.handle);
    table.unfetched.insert(key.handle);
  } else {
    table.unfetched.remove(key.handle);
    table.named.insert(key.handle, title);
  }
}

void StoredTitles::remove(const RecordKey& key) {
  const auto table = tables_.find(key.table);
  if (table == tables_.end()) return;
  table->unfetched.remove(key.handle);
  table->named.remove(key.handle);
  if (table->unfetched.isEmpty() && table->named.isEmpty()) tables_.erase(table);
}

}  // namespace RecordParts

namespace Dataflow {

QString TableName(qint64 n) { return "Table_" + QString::number(n); }

QString FieldString() {
  return QStringLiteral(
      "fTitle VarChar,fAddress VarChar,fHostname VarChar,fDomain VarChar,fNote VarChar,"
      "fUsername VarChar,fPassword VarChar,fFavicon Blob,fFavimask Blob,fCustomIcon Boolean,"
      "fLocked Boolean,fUpdate Boolen,fProcessed Boolean,fVisists Integer,fColor Integer,"
      "fAccessed Timestamp,fModified Timestamp,fCreated Timestamp,fIPAddress VarChar,"
      "fHandle VarChar,fKeywords VarChar,fDescription VarChar,fCountry VarChar,"
      "fSubCategory VarChar,fPowered VarChar,fServer VarChar");
}

QString CategoriesStatement() {
  return QStringLiteral("Create Table Categories") + "(Connector integer UNIQUE ON CONFLICT FAIL," +
         "Display text, Icon binary, Special text)";
}

QString TableStatement(const QString& table) { return "Create Table " + table + " (" + FieldString() + ")"; }

QString ManualStatement(const QString& table) {
  return "INSERT INTO " + table +
         " (fHandle, fAddress, fTitle, fHostname, fProcessed, fCustomIcon, fCreated, fModified)"
         " VALUES (?, ?, ?, ?, 1, 0, ?, ?)";
}

void DBAlerts(const QString& message, const QString& table) {
  if (message == "table " + table + " already exists") {
    Additions::Alert("This category name already exists.");
    Prompts::CategorySheet();
  } else {
    Additions::Alert(message + "\r" + "Restart or Reinstall Application.");
  }
}

}  // namespace Dataflow

QString Records::insertMarkText(const QString& t) {
  return "INSERT INTO " + t + " (fHandle, fAddress, fTitle, fProcessed) VALUES (?, ?, ?, 0)";
}
QString Records::insertFileText(const QString& t) {
  return "INSERT INTO " + t + " (fHandle, fAddress, fTitle, fHostname) VALUES (?, ?, ?, ?)";
}
// Many records to a statement, each the first record of its handle as byHandle finds it (the
// index by handle lists a handle's records by rowid). The places a statement's last share
// leaves are NULL, which is no handle, so that every share runs the same prepared text.
QString Records::deleteManyText(const QString& t) {
  QString marks = "?";
  for (qsizetype i = 1; i < kDeletePerStatement; ++i) marks += ", ?";
  return "DELETE FROM " + t + " WHERE rowid IN (SELECT min(rowid) FROM " + t + " WHERE fHandle IN (" + marks +
         ") GROUP BY fHandle)";
}
// A handle named again deletes one more record each time, by itself after the others.
QString Records::deleteOneText(const QString& t) {
  return "DELETE FROM " + t + " WHERE rowid = (SELECT rowid FROM " + t + " WHERE fHandle = ? LIMIT 1)";
}

// The one guard of the table names that reach a statement of the bookmarks database: the
// database, when the table is a category table ("Table_" + digits) and the database is open.
Database* Records::records(const QString& table) const { return isCategoryTable(table) ? MaxDB() : nullptr; }

int Records::UnsavedRecords() const {
  // A record is its table and handle: its insert, write-back and end count once.
  const QRegularExpression table(QStringLiteral("\\bTable_[0-9]+\\b"));
  const auto recordOf = [&table](const QString& sql, const QVariantList& values) -> QString {
    const QRegularExpressionMatch found = table.match(sql);
    if (!found.hasMatch() || values.isEmpty()) return {};
    if (sql.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive)) {
      return found.captured() + '\n' + values.first().toString();
    }
    // A change by handle names it last.
    if (sql.contains(QLatin1String("fHandle = ?"))) {
      return found.captured() + '\n' + values.last().toString();
    }
    return {};
  };
  int count = 0;
  for (Database* db : {MaxDB(), MAXDBTables()}) {
    if (db && db->isConnected()) count += db->unsavedCount(recordOf);
  }
  return count;
}

void Records::StoreBeforeQuit() {
  for (;;) {
    bool left = false;
    // The question names the cause when it is not want of room, the first one found.
    QString why;
    for (Database* db : {MaxDB(), MAXDBTables()}) {
      if (!db || !db->isConnected()) continue;
      if (db->inTransaction()) db->commit();
      db->flushUnsaved();
      if (!db->hasUnsaved()) continue;
      left = true;
      if (const QString cause = db->notWrittenReason(); why.isEmpty() && !cause.isEmpty())
        why = QFileInfo(db->file()).fileName() + ": " + cause;
    }
    if (!left || !Prompts::NotSaved(std::max(UnsavedRecords(), 1), why)) break;
  }
  // Records listed that no database took, one not open among the reasons: never an end in silence.
  if (notStored_ > 0) Additions::Alert(Prompts::NotStoredText(notStored_, notStoredWhy_));
}

void Records::ConnectDatabases(const QString& dataFolder) {
  MaxDB()->setStoreFailed([this] { storeFailed(*MaxDB()); });
  MAXDBTables()->setStoreFailed([this] { storeFailed(*MAXDBTables()); });
  MaxDB()->setFile(dataFolder + "/bookmarks.data");
  MAXDBTables()->setFile(dataFolder + "/bookmarks_hierarchy.data");
  // A file that can be read but not written is read all the same: what it holds is listed, and
  // what would be written into it is refused with the reason, which the user is told at once.
  if (!MaxDB()->connect()) {
    Additions::Alert("Error: Cannot retreive bookmark data.");
  } else if (const QString why = writeRefusal(*MaxDB()); !why.isEmpty()) {
    Additions::Alert(Prompts::ReadOnlyText(why));
  }
  if (!MAXDBTables()->connect()) {
    Additions::Alert("Error: Cannot retreive structure data.");
    return;
  }
  if (MAXDBTables()->tables().isEmpty()) MAXDBTables()->execute(Dataflow::CategoriesStatement());
}

bool Records::AddTable(const QString& name, const QString& tab) {
  // A category whose records or row could not be stored is not made.
  QString why = CannotStore();
  if (why.isEmpty()) why = CannotChangeCategories();
  if (!why.isEmpty()) {
    Additions::Alert(Prompts::NotWritableText("The category was not made", why));
    return false;
  }
  auto found = MAXDBTables()->select("SELECT * FROM Categories ORDER BY Connector DESC LIMIT 1");
  dbRecord_ = found ? *found : RecordSet();
  // The largest category number so far; the new one comes after it.
  const QString largest = dbRecord_.eof() ? QString() : dbRecord_.idxField(0).toString();
  const qint64 n = static_cast<qint64>(largest.toDouble()) + 1;
  const QString table = Dataflow::TableName(n);

  // A new category is stored at once or not at all: one the user was told had failed must not
  // turn up later, when kept writes reach the disk, beside the one he adds again.
  const bool created = MaxDB()->executeNow(Dataflow::TableStatement(table));
  const QString createError = MaxDB()->errorMessage();
  // Without its table a category row would name nothing.
  const bool tableless = !created && MaxDB()->foundNoRoom();
  bool inserted = false;
  QString insertError;
  if (!tableless) {
    inserted = MAXDBTables()->executeNow("INSERT INTO Categories (Connector, Display, Special) VALUES (?, ?, ?)",
                                         {QString::number(n), name, tab});
    insertError = MAXDBTables()->errorMessage();
    // The table made for a row that found no room goes again, or the next category would meet it.
    if (!inserted && created && MAXDBTables()->foundNoRoom()) MaxDB()->executeNow("Drop Table " + table);
  }
  if (!created) Dataflow::DBAlerts(createError, table);
  if (!inserted && !tableless) Dataflow::DBAlerts(insertError, table);
  // A failed commit is told by the records' own alert, and its row is kept to be stored later.
  const bool committed = MAXDBTables()->commit();

  MainView& main = MainView::get();
  main.DisplayTables(main.Categories->rowCount());
  return created && inserted && committed;
}

void Records::DeleteTable(const QString& table) {
  if (!records(table)) return;
  // Half a deletion would leave a category without records, or records without their category.
  QString why = CannotStore();
  if (why.isEmpty()) why = CannotChangeCategories();
  if (!why.isEmpty()) {
    Additions::Alert(Prompts::NotWritableText("The category was not deleted", why));
    return;
  }
  const QString n = table.mid(6);
  MainView& main = MainView::get();
  int row = main.Categories->listIndex();
  const int count = main.Categories->rowCount();
  MaxDB()->execute("Drop Table " + table);
  // The first row of that number goes, as the cursor's current record would.
  MAXDBTables()->execute("DELETE FROM Categories" + byConnector(), {n});
  MaxDB()->commit();
  MAXDBTables()->commit();
  if (row + 1 == count) row -= 1;
  main.DisplayTables(row);
  main.DebriefList();
}

void Records::RenameTable(const QString& table, const QString& name) {
  if (!isCategoryTable(table)) return;
  if (const QString why = CannotChangeCategories(); !why.isEmpty()) {
    Additions::Alert(Prompts::NotWritableText("The category was not renamed", why));
    return;
  }
  const QString n = table.mid(6);
  MAXDBTables()->execute("UPDATE Categories SET Display = ?" + byConnector(), {name, n});
  MAXDBTables()->commit();
  MainView& main = MainView::get();
  main.DisplayTables(main.Nowcatz);
}

// The local time as stored. Made afresh only when the second changes: the local time costs a
// look at the time zone, which a long list of records would pay once per record.
QString Records::now() {
  const qint64 current = QDateTime::currentSecsSinceEpoch();
  if (current != stampSecond_) {
    stampSecond_ = current;
    stamp_ = QDateTime::fromSecsSinceEpoch(current).toString("yyyy-MM-dd HH:mm:ss");
  }
  return stamp_;
}

bool Records::SaveMark(const QString& table, const QString& handle, const Dataflow::MarkEdits& edits) {
  if (!records(table)) return false;
  QStringList columns;
  QVariantList values;
  const auto set = [&](const char* column, const QVariant& value) {
    columns << QLatin1String(column) + QLatin1String(" = ?");
    values << value;
  };
  if (edits.title) set("fTitle", *edits.title);
  if (edits.address) set("fAddress", *edits.address);
  if (edits.note) set("fNote", *edits.note);
  if (edits.useFavicon) set("fCustomIcon", *edits.useFavicon ? 1 : 0);
  if (modifyflag_) {
    const std::array<QImage, 2> icon = Preferences::ChosenIcon();
    set("fFavicon", PictureBytes::ToBytes(icon[0]));
    set("fFavimask", PictureBytes::ToBytes(icon[1]));
  }
  if (!columns.isEmpty()) {
    set("fModified", now());
    if (!MaxDB()->execute("UPDATE " + table + " SET " + columns.join(", ") + byHandle(table), values << handle)) {
      return false;
    }
    if (!MaxDB()->commit()) return false;
    const RecordParts::RecordKey key = fetchKey(table, handle);
    if (edits.title && fetchTitles_.contains(key) && *edits.title != fetchTitles_.value(key)) {
      savedTitles_.insert(key, *edits.title);
    }
  }
  const QPointer<Records> self(this);
  if (MainView::exists()) MainView::get().DebriefList();
  // The refill may pause, and the run end meanwhile.
  if (self) modifyflag_ = false;
  return true;
}

// The index by handle, which every look-up of one record uses: without it each reads the
// whole table.
void Records::indexHandles(const QString& table) {
  MaxDB()->execute("CREATE INDEX IF NOT EXISTS " + table + "_fHandle ON " + table + " (fHandle)");
}

bool Records::InsertMark(const QString& table, const QString& handle, const QString& url) {
  if (!records(table)) return false;
  const bool stored = MaxDB()->execute(insertMark_.of(table), {handle, url, notRetrieved()});
  if (!stored) noteNotStored();
  if (stored) fetchTitles_.insert(fetchKey(table, handle), notRetrieved());
  return stored;
}

bool Records::InsertFile(const QString& table, const QString& handle, const QString& url, const QString& name) {
  if (!records(table)) return false;
  const bool stored = MaxDB()->execute(insertFile_.of(table), {handle, url, name, "Waiting in queue..."});
  if (!stored) noteNotStored();
  if (stored) fetchTitles_.insert(fetchKey(table, handle), name);
  return stored;
}

bool Records::InsertManual(const QString& table, const QString& handle, const QString& base, const QString& title) {
  if (!records(table)) return false;
  const QString time = now();
  const bool stored = MaxDB()->execute(insertManual_.of(table), {handle, base, title, base, time, time});
  if (!stored) noteNotStored();
  return stored;
}

bool Records::HoldsHandle(const QString& table, const QString& handle) {
  if (!records(table)) return false;
  bool held = false;
  MaxDB()->forEach("SELECT 1 FROM " + table + " WHERE fHandle = ? LIMIT 1", {handle},
                   [&](const StatementRow&) { held = true; });
  return held;
}

bool Records::HoldsHandleBeginning(const QString& table, const QString& stem) {
  if (!records(table) || stem.isEmpty()) return false;
  indexHandles(table);
  // The handles that begin with the stem lie between it and the stem with its last digit one
  // higher, in the index's order: the range is looked up, not the table read.
  QString after = stem;
  after.back() = QChar(after.back().unicode() + 1);
  bool held = false;
  MaxDB()->forEach("SELECT 1 FROM " + table + " WHERE fHandle >= ? AND fHandle < ? LIMIT 1", {stem, after},
                   [&](const StatementRow&) { held = true; });
  return held;
}

QSet<QString> Records::Handles(const QString& table) {
  QSet<QString> handles;
  if (!records(table)) return handles;
  // Every change of one record finds it by its handle: with thousands of records a walk
  // through the whole table per change would hold the window each time. The index is made
  // once per table, by the first batch that goes into it.
  indexHandles(table);
  const auto column = MaxDB()->selectColumn("SELECT fHandle FROM " + table);
  if (!column) return handles;
  handles.reserve(column->size());
  for (const QVariant& handle : *column) handles.insert(handle.toString());
  return handles;
}

void Records::DeleteRecord(const QString& table, const QString& handle) {
  if (!records(table)) return;
  MaxDB()->execute("DELETE FROM " + table + byHandle(table), {handle});
  MaxDB()->commit();
  fetchTitles_.remove(fetchKey(table, handle));
  savedTitles_.remove(fetchKey(table, handle));
}

void Records::DeleteRecords(const QString& table, const QStringList& handles) {
  if (!records(table) || handles.isEmpty()) return;
  // One transaction for the slice; one already open (write-backs) takes the slice in.
  MaxDB()->begin();
  // A statement takes each handle once; a handle named again within it waits for the rest.
  // Named again in a later statement, it finds its next record there by itself.
  RecordParts::DistinctHandles<kDeletePerStatement>& named = deleteNamed_;
  named.clear();
  QStringList again;
  QVariantList values;
  values.reserve(kDeletePerStatement);
  const auto run = [&] {
    values.resize(kDeletePerStatement);
    MaxDB()->execute(deleteMany_.of(table), values);
    values.clear();
    named.clear();
  };
  for (const QString& handle : handles) {
    if (!named.take(handle)) {
      again << handle;
      continue;
    }
    values << handle;
    if (values.size() == kDeletePerStatement) run();
  }
  if (!values.isEmpty()) run();
  for (const QString& handle : std::as_const(again)) MaxDB()->execute(deleteOne_.of(table), {handle});
  if (!fetchTitles_.isEmpty() || !savedTitles_.isEmpty()) {
    for (const QString& handle : handles) {
      fetchTitles_.remove(fetchKey(table, handle));
      savedTitles_.remove(fetchKey(table, handle));
    }
  }
  MaxDB()->commit();
}

// The rows a delete was asked for, taken whole when it starts as the rows' own numbers, and the
// handles of their records, read from the rows as the slices reach them, so that a long
// selection holds the window for no turn of its own. Rows about to leave the list before that
// (a refill, a removal by other code) give their handles first.
class Records::ChosenRows {
 public:
  explicit ChosenRows(RowStore& list) : list_(&list), fills_(list.fills()) {
    const std::vector<int> rows = list.selectedRows();
    firstRow_ = rows.empty() ? -1 : rows.front();
    serials_.reserve(rows.size());
    for (const int row : rows) serials_.push_back(list.rowSerial(row));
    total_ = static_cast<qsizetype>(serials_.size());
    handles_.reserve(total_);
    beforeRefill_ = QObject::connect(&list, &RowStore::modelAboutToBeReset, [this] { readAll(); });
    beforeRemoval_ = QObject::connect(&list, &RowStore::rowsAboutToBeRemoved,
                                      [this](const QModelIndex&, int first, int last) { readBefore(first, last); });
  }
  ~ChosenRows() {
    QObject::disconnect(beforeRefill_);
    QObject::disconnect(beforeRemoval_);
  }
  ChosenRows(const ChosenRows&) = delete;
  ChosenRows& operator=(const ChosenRows&) = delete;

  qsizetype total() const { return total_; }
  // The first row chosen, -1 when none, and its serial.
  int firstRow() const { return firstRow_; }
  quint32 firstSerial() const { return serials_.empty() ? 0 : serials_.front(); }
  // The list's fill the rows were chosen in.
  quint64 fills() const { return fills_; }
  // The handles read so far, in the selection's order.
  const QStringList& handles() const { return handles_; }
  std::span<const quint32> serials(qsizetype from, qsizetype to) const {
    return std::span(serials_).subspan(std::size_t(from), std::size_t(to - from));
  }
  void readUpTo(qsizetype to) {
    to = std::min(to, total_);
    while (list_ && handles_.size() < to) {
      const int row = list_->rowOfSerial(serials_[std::size_t(handles_.size())], nearRow_);
      // Gone already without a word: nothing names its record any more.
      handles_.emplaceBack(row < 0 ? QString() : list_->cellTag(row, 0).toString());
      if (row >= 0) nearRow_ = row + 1;
    }
  }
  void readAll() { readUpTo(total_); }

 private:
  // Rows first to last are about to leave the list: those still to be read are read now.
  void readBefore(int first, int last) {
    if (handles_.size() == total_) return;
    // Rows still to be read lie in the run when a serial still to be read lies between its ends.
    const auto waiting = serials_.begin() + handles_.size();
    const auto found = std::lower_bound(waiting, serials_.end(), list_->rowSerial(first));
    if (found != serials_.end() && *found <= list_->rowSerial(last)) readAll();
  }

  QPointer<RowStore> list_;
  quint64 fills_ = 0;
  int firstRow_ = -1;
  std::vector<quint32> serials_;
  qsizetype total_ = 0;
  QStringList handles_;
  int nearRow_ = 0;
  QMetaObject::Connection beforeRefill_;
  QMetaObject::Connection beforeRemoval_;
};

// A delete asked for: the rows chosen when it was asked, of the category then shown.
struct Records::DeleteJob {
  QPointer<RowStore> list;
  std::unique_ptr<ChosenRows> chosen;
  QString table;
};

// The chosen records' items leave their batches. Every one is marked before the first yield, so
// no admission in between starts an item that is about to go.
void Records::dropChosenItems(ChosenRows& chosen, bool turns) {
  std::vector<int> shelves;
  const int count = items_.Count();
  if (count >= 0 && !handshelf_.isEmpty()) chosen.readAll();
  for (const QString& handle : chosen.handles()) {
    if (count < 0 || !handshelf_.contains(handle)) continue;
    const int shelf = handshelf_.value(handle);
    if (shelf < 0 || shelf > count) continue;
    if (Item* item = items_.Find(shelf)) {
      item->Deleted = true;
    } else if (!items_.MarkQueuedDeleted(shelf)) {
      continue;
    }
    shelves.push_back(shelf);
  }
  // Between drops the run may end.
  const QPointer<Records> self(this);
  for (int shelf : shelves) {
    if (!self) return;
    // Waiting or in flight, the item leaves its batch: the total drops by one and an admitted
    // item gives its place back; its answer, should one still come, counts no more.
    const Item* item = items_.Find(shelf);
    if (!item || item->Status == "2 - Queued") items_.DropItem(shelf);
    if (turns) Fiber::pause();
  }
}

namespace {

// How many records a slice deletes: sized from the slices before to take about a turn's time,
// so that the window gets its turns at that pace whatever the machine. The turn is short: where
// every core is busy a slice waits for one, and its time stretches several-fold. The first
// slice is a few milliseconds' work anywhere.
class SlicePace {
 public:
  qsizetype size() const { return size_; }
  void start() { clock_.start(); }
  void done(qsizetype records) {
    const qint64 took = std::max<qint64>(clock_.nsecsElapsed(), 1);
    const double full = double(records) * double(kTurnNs) / double(took);
    size_ = std::clamp<qsizetype>(qsizetype(full), std::max<qsizetype>(size_ / 2, 100),
                                  std::min<qsizetype>(size_ * 2, 20000));
  }

 private:
  static constexpr qint64 kTurnNs = 25'000'000;
  qsizetype size_ = 1000;
  QElapsedTimer clock_;
};

// The slices' pages go into the file in steps of many records, each in a turn of its own:
// copied only when the log has grown long, one slice would pay for many; copied after every
// slice, each would wait for the disk twice. SQLite's own copy at a commit would land inside a
// slice, so it waits until the job ends. A step is sized from the steps before to take about
// kStepNs, so that a busy disk or a slow machine makes the steps smaller instead of holding the
// window; never below kLeast records, where the disk's fixed waits would cost more than the
// smaller copy spares. The first step is small, as nothing is known of the disk yet.
class Filing {
 public:
  explicit Filing(const QPointer<Records>& records) : records_(records) {
    if (!MaxDB()) return;
    MaxDB()->forEach("PRAGMA wal_autocheckpoint", {}, [&](const StatementRow& q) { automatic_ = q.value(0).toInt(); });
    if (automatic_ > 0) MaxDB()->forEach("PRAGMA wal_autocheckpoint = 0", {}, [](const StatementRow&) {});
  }
  ~Filing() {
    if (automatic_ > 0 && MaxDB()) {
      MaxDB()->forEach("PRAGMA wal_autocheckpoint = " + QString::number(automatic_), {}, [](const StatementRow&) {});
    }
  }
  Filing(const Filing&) = delete;
  Filing& operator=(const Filing&) = delete;

  // The most records a slice takes, so that a step never holds more than its size.
  qsizetype step() const { return step_; }
  void deleted(qsizetype records) { unfiled_ += records; }
  // Whether the step is due before a slice of `next` records.
  bool due(qsizetype next) const {
    return unfiled_ > 0 && unfiled_ + next > step_ && MaxDB() && !MaxDB()->inTransaction();
  }
  void file() {
    QElapsedTimer clock;
    clock.start();
    MaxDB()->forEach("PRAGMA wal_checkpoint(PASSIVE)", {}, [](const StatementRow&) {});
    const qint64 took = std::max<qint64>(clock.nsecsElapsed(), 1);
    const double fits = double(unfiled_) * double(kStepNs) / double(took);
    step_ = std::clamp<qsizetype>(qsizetype(fits), std::max(step_ / 2, kLeast), std::min(step_ * 2, kMost));
    unfiled_ = 0;
  }

 private:
  static constexpr qint64 kStepNs = 25'000'000;
  static constexpr qsizetype kLeast = 5000;
  static constexpr qsizetype kMost = 40000;
  // The records' database while the run lasts.
  Database* MaxDB() const { return records_ ? records_->MaxDB() : nullptr; }

  const QPointer<Records>& records_;
  qsizetype step_ = kLeast;
  qsizetype unfiled_ = 0;
  int automatic_ = -1;
};

}  // namespace

// The list loses the rows of deleted records only while it shows their table: another one
// shown meanwhile keeps its own. A long list loses them an eighth of its length at a time:
// each loss moves every row below it up in the view's layout, so a loss per slice would cost
// the list its length once per slice. A short list loses them slice by slice; a very long one in a turn
// of its own, beside its layout.
class Records::Unlisting {
 public:
  Unlisting(const QPointer<RowStore>& list, const ChosenRows& chosen, QString table)
      : list_(list), chosen_(chosen), table_(std::move(table)), fills_(chosen.fills()) {}

  bool showsTable() const {
    if (!MainView::exists() || !list_) return false;
    const MainView& now = MainView::get();
    return now.Categories->cellTag(now.Nowcatz, 1).toString() == table_;
  }
  // The list was shown afresh since the rows were last lost: what it shows now never had the
  // rows of the records deleted so far.
  void followRefill(qsizetype deleted) {
    if (!list_ || list_->fills() == fills_) return;
    upTo(deleted);
    fills_ = list_->fills();
  }
  // The rows of the records deleted so far are due to go.
  bool due(qsizetype deleted) const {
    const int left = list_ ? list_->rowCount() : 0;
    return left <= kShortList || (deleted - unlisted_) * 8 >= left;
  }
  // Whether the rows go in a turn of their own now, rather than after the next slice.
  bool dueInOwnTurn(qsizetype deleted) const { return list_ && list_->rowCount() > kOwnTurn && due(deleted); }
  bool dueAfterSlice(qsizetype deleted) const { return !list_ || (list_->rowCount() <= kOwnTurn && due(deleted)); }
  // The rows of the first `deleted` records chosen leave the list, if it still has them.
  void upTo(qsizetype deleted) {
    if (unlisted_ < deleted && showsTable() && list_->fills() == fills_) {
      // The rows chosen are found by their own numbers while the list holds them; shown
      // afresh, it has other rows for the same records, found by handle.
      if (list_->fills() == chosen_.fills()) {
        list_->removeSerials(chosen_.serials(unlisted_, deleted));
      } else {
        list_->removeHandles(chosen_.handles().mid(unlisted_, deleted - unlisted_));
      }
    }
    unlisted_ = deleted;
  }

 private:
  static constexpr int kShortList = 4096;
  static constexpr int kOwnTurn = 200000;
  const QPointer<RowStore>& list_;
  const ChosenRows& chosen_;
  const QString table_;
  quint64 fills_;
  qsizetype unlisted_ = 0;  // the chosen records before it are deleted and have left the list
};

// Found by handle, the records go in slices, each stored whole or not at all, and their rows
// leave the list. False when the job stopped before its end: the program quits, or the list
// has gone with its window.
bool Records::deleteInSlices(const QPointer<RowStore>& list, ChosenRows& chosen, Unlisting& unlisting,
                             const QString& table, bool turns) {
  const qsizetype total = chosen.total();
  // A table that intake did not fill lacks the index by handle.
  if (total > 0 && records(table)) indexHandles(table);
  // Between slices other threads take their turns, and the run may end.
  const QPointer<Records> self(this);
  SlicePace pace;
  Filing filing(self);
  for (qsizetype from = 0; from < total;) {
    if (!self) return false;
    // Quitting stops the job between slices, the file holding whole slices only.
    if (App::get().Quitting()) {
      unlisting.upTo(from);
      return false;
    }
    unlisting.followRefill(from);
    if (unlisting.dueInOwnTurn(from)) {
      unlisting.upTo(from);
      if (turns) Fiber::yield();
      continue;
    }
    const qsizetype size = std::min(pace.size(), filing.step());
    if (filing.due(size)) {
      filing.file();
      if (turns) Fiber::yield();
      continue;
    }
    // Gone with its window, the list names no more records: what is deleted stays deleted.
    if (!list) return false;
    pace.start();
    chosen.readUpTo(from + size);
    const QStringList slice = chosen.handles().mid(from, size);
    DeleteRecords(table, slice);
    filing.deleted(slice.size());
    from += slice.size();
    if (unlisting.dueAfterSlice(from)) unlisting.upTo(from);
    pace.done(slice.size());
    if (turns) Fiber::yield();
  }
  return true;
}

void Records::DeleteMark(int n) {
  QPointer<RowStore> list = MainView::get().Bookmarks;
  if (n == -1 && list->listIndex() == -1) return;
  // Rows taken off the list while their records stay would come back at the next refill.
  if (const QString why = CannotStore(); !why.isEmpty()) {
    Additions::Alert(Prompts::NotWritableText("Nothing was deleted", why));
    return;
  }
  auto job = std::make_shared<DeleteJob>();
  job->list = list;
  job->chosen = std::make_unique<ChosenRows>(*list);
  job->table = MainView::get().Categories->cellTag(MainView::get().Nowcatz, 1).toString();
  // What one slice holds is deleted at once. A longer delete goes on in a fiber of the
  // records' own, and the caller returns: the window takes its turns between the slices. A
  // delete asked for while another is under way goes after it, never inside it.
  if (deletes_.empty() && !deletingAtOnce_ && job->chosen->total() <= kDeleteAtOnce) {
    deletingAtOnce_ = true;
    runDelete(*job, false);
    deletingAtOnce_ = false;
    return;
  }
  deletes_.push_back(std::move(job));
  if (!deleter_ || !deleter_->isRunning()) deleter_ = Fiber::spawn(this, [this] { workDeletes(); });
}

bool Records::Deleting() const { return deletingAtOnce_ || !deletes_.empty(); }

void Records::workDeletes() {
  while (!deletes_.empty()) {
    // A quit stops the delete under way between its slices, and those waiting never start.
    if (App::get().Quitting()) {
      deletes_.clear();
      return;
    }
    const std::shared_ptr<DeleteJob> job = deletes_.front();
    runDelete(*job, true);
    deletes_.pop_front();
  }
}

void Records::runDelete(DeleteJob& job, bool turns) {
  const QPointer<Records> self(this);
  ChosenRows& chosen = *job.chosen;
  dropChosenItems(chosen, turns);
  if (!self || !MainView::exists() || !job.list) return;
  Unlisting unlisting(job.list, chosen, job.table);
  if (!deleteInSlices(job.list, chosen, unlisting, job.table, turns)) return;
  if (!MainView::exists() || !job.list) return;
  unlisting.upTo(chosen.total());
  if (chosen.firstRow() >= 0 && unlisting.showsTable()) {
    // The row that now stands where the first one chosen stood; a delete before this one may
    // have moved it up. Shown afresh, the list has only the place.
    RowStore& rows = *job.list;
    rows.setListIndex(rows.fills() == chosen.fills() ? rows.placeOfSerial(chosen.firstSerial()) : chosen.firstRow());
  }
  MainView::get().RBScroller(-1);
}

void Records::AddRecord(int shelf) {
  Item* item = items_.Find(shelf);
  if (!item) return;
  const QString table = item->Category;
  if (records(table)) {
    if (MaxDB()->execute("UPDATE " + table + " SET fTitle = ?, fHostname = ''" + byHandle(table),
                         {item->Filename, item->Handle})) {
      fetchTitles_.insert(fetchKey(table, item->Handle), item->Filename);
    }
    MaxDB()->commit();
  }
  item->Title = item->Filename;
}

void Records::ClearCustomIcon(const QString& table, const QString& handle) {
  // A category deleted since the record was noted leaves nothing to repair.
  if (!records(table)) return;
  if (MaxDB()->execute("UPDATE " + table + " SET fCustomIcon = 0" + byHandle(table), {handle})) MaxDB()->commit();
}

std::optional<RecordSet> Records::Categories() const {
  if (!MAXDBTables()) return std::nullopt;
  return MAXDBTables()->select("SELECT * FROM Categories");
}

bool Records::ListedRecords(const QString& table, const std::function<void(Dataflow::ListedRecord&&)>& record,
                            const std::function<bool()>& between, const std::function<void(qint64 most)>& most) {
  if (!records(table)) return false;
  // Slices by row number keep no statement open while other threads run, and the last row
  // at the start bounds what is read. Each end is found apart, as SQLite finds one end of the
  // row numbers without reading the others.
  QVariant first, last;
  if (!MaxDB()->forEach("SELECT (SELECT min(rowid) FROM " + table + "), (SELECT max(rowid) FROM " + table + ")", {},
                        [&](const StatementRow& q) {
                          first = q.value(0);
                          last = q.value(1);
                        })) {
    return false;
  }
  if (last.isNull()) return true;
  const qint64 end = last.toLongLong();
  if (most) most(end - first.toLongLong() + 1);
  // A table made by an older version may lack a column: its cells stay empty.
  const QStringList present = MaxDB()->columns(table);
  const auto column = [&](const char* name) { return present.contains(name) ? QString(name) : QString("NULL"); };
  const QString listed = "SELECT rowid, " + column("fTitle") + ", " + column("fHostname") + ", " + column("fHandle") +
                         " FROM " + table;
  faviconColumns_[table] = column("fCustomIcon") + ", " + column("fFavicon") + ", " + column("fFavimask");
  constexpr int kSlice = 4096;
  qint64 after = std::numeric_limits<qint64>::min();
  // Between slices other threads take their turns, and the run may end.
  const QPointer<Records> self(this);
  for (;;) {
    if (!self) return false;
    int read = 0;
    const bool ok =
        MaxDB()->forEach(listed + " WHERE rowid > ? AND rowid <= ? ORDER BY rowid LIMIT " + QString::number(kSlice),
                         {after, end}, [&](const StatementRow& q) {
                           after = q.value(0).toLongLong();
                           ++read;
                           record({after, q.value(1).toString(), q.value(2).toString(), q.value(3)});
                         });
    if (!ok) return false;
    if (read < kSlice || after >= end || !between()) return true;
  }
}

std::optional<Dataflow::StoredFavicon> Records::ListedFavicon(const QString& table, qint64 row, const QString& handle) {
  if (!records(table)) return std::nullopt;
  const QHash<QString, QString>& listed = faviconColumns_;
  const auto columns = listed.constFind(table);
  if (columns == listed.constEnd()) return std::nullopt;
  std::optional<Dataflow::StoredFavicon> found;
  const auto take = [&](const StatementRow& q) {
    if (!found) {
      found = Dataflow::StoredFavicon{q.value(0).toBool(), q.value(1).toByteArray(), q.value(2).toByteArray()};
    }
  };
  MaxDB()->forEach("SELECT " + *columns + " FROM " + table + " WHERE rowid = ? AND fHandle IS ?", {row, handle}, take);
  // A record that moved to another row is found by its handle.
  if (!found) {
    MaxDB()->forEach("SELECT " + *columns + " FROM " + table + byHandle(table), {handle}, take);
  }
  return found;
}

std::optional<RecordSet> Records::RecordsByHandle(const QString& table, const QString& handle) const {
  if (!records(table)) return std::nullopt;
  return MaxDB()->select("SELECT * FROM " + table + " WHERE fHandle = ?", {handle});
}

std::optional<RecordSet> Records::ProcessedStates(const QString& table) const {
  if (!records(table)) return std::nullopt;
  return MaxDB()->select("SELECT rowid AS zolRow, fHandle, fProcessed FROM " + table);
}

void Records::DeleteRow(const QString& table, const QVariant& row) {
  if (!records(table)) return;
  MaxDB()->execute("DELETE FROM " + table + " WHERE rowid = ?", {row});
}

int Records::CountRecords(const QString& table, bool processedOnly) const {
  if (!records(table)) return -1;
  const auto found = MaxDB()->select("SELECT count(*) FROM " + table + (processedOnly ? " WHERE fProcessed = 1" : ""));
  return found && !found->eof() ? found->idxField(0).toInt() : -1;
}

bool Records::WriteRetrieved(const QString& table, const QString& handle, const Dataflow::Retrieved& found,
                             QString* keptTitle) {
  if (!records(table)) return false;
  const QString time = now();
  const RecordParts::RecordKey key = fetchKey(table, handle);
  // Every text column is written, an empty one as the empty text: a text never set would
  // otherwise go in as NULL.
  const auto text = [](const QString& value) { return value.isNull() ? QStringLiteral("") : value; };
  // A column the user changed while the fetch ran keeps the user's value: the title while it
  // differs from what the program stored, the icon columns once they are set at all.
  QString sql = "UPDATE " + table +
                " SET fServer = ?, fPowered = ?,"
                " fTitle = CASE WHEN fTitle IS ? THEN ? ELSE fTitle END, fHostname = ?, fKeywords = ?,"
                " fDescription = ?, fIPAddress = ?, fDomain = ?, fCreated = ?, fModified = ?, fProcessed = 1";
  QVariantList values{text(found.server),
                      text(found.powered),
                      fetchTitles_.value(key, notRetrieved()),
                      text(found.title),
                      text(found.hostname),
                      text(found.keywords),
                      text(found.description),
                      text(found.ip),
                      text(found.domain),
                      time,
                      time};
  if (!found.iconToCome) {
    sql += ", fCustomIcon = CASE WHEN fCustomIcon IS NULL THEN ? ELSE fCustomIcon END";
    values << (found.customIcon ? 1 : 0);
  }
  if (!found.iconToCome && found.customIcon) {
    sql +=
        ", fFavicon = CASE WHEN fFavicon IS NULL THEN ? ELSE fFavicon END,"
        " fFavimask = CASE WHEN fFavimask IS NULL THEN ? ELSE fFavimask END";
    values << found.favicon << found.favimask;
  }
  OpenWriteBacks();
  if (!MaxDB()->execute(sql + byHandle(table), values << handle)) return false;
  fetchTitles_.remove(key);
  const QString kept = savedTitles_.take(key);
  if (keptTitle) *keptTitle = kept;
  return true;
}

bool Records::WriteRetrievedIcon(const QString& table, const QString& handle, bool custom, const QByteArray& favicon,
                                 const QByteArray& favimask) {
  if (!records(table)) return false;
  // Still unset since the page was written back, unless the user has chosen meanwhile.
  OpenWriteBacks();
  if (!custom) {
    return MaxDB()->execute("UPDATE " + table +
                                " SET fCustomIcon = CASE WHEN fCustomIcon IS NULL THEN 0 ELSE fCustomIcon END" +
                                byHandle(table),
                            {handle});
  }
  return MaxDB()->execute("UPDATE " + table +
                              " SET fCustomIcon = CASE WHEN fCustomIcon IS NULL THEN 1 ELSE fCustomIcon END,"
                              " fFavicon = CASE WHEN fFavicon IS NULL THEN ? ELSE fFavicon END,"
                              " fFavimask = CASE WHEN fFavimask IS NULL THEN ? ELSE fFavimask END" +
                              byHandle(table),
                          {favicon, favimask, handle});
}

void Records::OpenWriteBacks() {
  if (!MaxDB() || MaxDB()->inTransaction() || !MaxDB()->begin()) return;
  writeBacks_->start();
}

bool Records::MarkEnded(const QString& table, const QString& handle, const QString& text) {
  if (!records(table)) return false;
  MaxDB()->execute("UPDATE " + table +
                       " SET fHostname = ?, fProcessed = 1 WHERE fHandle = ?"
                       " AND (fProcessed IS NULL OR fProcessed = 0 OR fProcessed = '')",
                   {text, handle});
  return true;
}

bool Records::EndWaitingDownloads(const QString& text) {
  if (!MAXDBTables() || !MaxDB()) return false;
  const auto categories = MAXDBTables()->select("SELECT Connector, Special FROM Categories");
  if (!categories) return false;
  bool wrote = false;
  for (RecordSet c = *categories; !c.eof(); c.moveNext()) {
    if (!Tabs::isDownloads(c.idxField(1).toString())) continue;
    const QString table = Dataflow::TableName(c.idxField(0).toLongLong());
    if (!records(table)) continue;
    wrote = MaxDB()->execute("UPDATE " + table +
                                 " SET fHostname = ?, fProcessed = 1 WHERE fHostname = ?"
                                 " AND (fProcessed IS NULL OR fProcessed = 0 OR fProcessed = '')",
                             {text, QStringLiteral("Waiting in queue...")}) ||
            wrote;
  }
  return wrote;
}

std::optional<QSqlRecord> Records::FindMark(const QString& table, const QString& handle) const {
  if (!records(table)) return std::nullopt;
  auto found = MaxDB()->select("SELECT * FROM " + table + byHandle(table), {handle});
  if (!found || found->eof()) return std::nullopt;
  return found->record();
}

}  // namespace zol
