#pragma once

#include "app/Database.h"
#include "app/Dataflow.h"
#include "app/RecordParts.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTimer;

namespace zol {

class Fiber;
struct Item;
class ItemRun;
class RowStore;

// The records of one run: the two databases and their statements, what is kept beside them
// (the titles of records whose fetch runs, the favicon columns listed, the writes kept for want
// of room), and the write-back of retrieved items into their records and rows (the favicons
// decoded, the write-backs waiting). The run makes it with its items handed in and ends it;
// its timers are its own children.
//
// Its operations keep the names the rest of the program calls them by: the free functions of
// app/Dataflow.h and app/Writeback.h ask the run for its records, in app/Records.cpp alone, for
// the windows; the page and download engines are handed the records when they are made.
// It hands out none of what it keeps to be changed: each change is an operation of its own.
// The statements are written in app/Dataflow.cpp, the write-back in app/Writeback.cpp.
class Records : public QObject {
  Q_OBJECT

 public:
  explicit Records(ItemRun& items);
  ~Records() override;
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;

  // The databases: made, connected, closed; null before they are made and once closed.
  Database* MaxDB() const { return maxDB_.get(); }
  Database* MAXDBTables() const { return tablesDB_.get(); }
  void MakeDatabases();
  void CloseDatabases();
  void ConnectDatabases(const QString& dataFolder);

  // The bookmarks database's transaction: Begin opens one, should the database be there and
  // none be open; Commit stores it, false when it could not be (its statements are then kept).
  void Begin();
  bool Commit();
  // The bookmarks database keeps writes for want of room.
  bool KeepsUnsaved() const;
  // Why no record can be stored now: a database that is not open, with what it said when it was
  // opened, or a bookmarks database opened to be read alone, with why; empty while both are open
  // and the bookmarks database takes writes.
  QString CannotStore() const;
  // Why the categories cannot be changed now: the structure database not open, or opened to be
  // read alone, with why; empty when it takes writes.
  QString CannotChangeCategories() const;
  // Why the last write of a record was refused: CannotStore()'s reason, else what the bookmarks
  // database said of it, with the file's name; empty when neither says anything.
  QString WhyNotWritten() const;

  // What the windows and the engines share through the records for a run (see app/Dataflow.h),
  // read as it is and changed by name.
  const RecordSet& DBRecord() const { return dbRecord_; }
  void SetDBRecord(RecordSet found) { dbRecord_ = std::move(found); }
  void MoveDBRecordNext() { dbRecord_.moveNext(); }
  const std::vector<std::array<QString, 3>>& BrokenHandle() const { return brokenHandle_; }
  void NoteBrokenHandle(const QString& handle, const QString& table, const QString& column) {
    brokenHandle_.push_back({handle, table, column});
  }
  void ClearBrokenHandles() { brokenHandle_.clear(); }
  bool Modifyflag() const { return modifyflag_; }
  void SetModifyflag(bool chosen) { modifyflag_ = chosen; }
  const QHash<QString, int>& Handshelf() const { return handshelf_; }
  void NoteHandle(const QString& handle, int shelf) { handshelf_.insert(handle, shelf); }
  void ClearHandshelf() { handshelf_.clear(); }
  // A batch cut short: the handles of its shelves after last go.
  void ForgetHandlesAbove(int last);

  void LeaveToProcessEnd();
  // How many records have writes still kept for want of room (an insert or a change by handle).
  int UnsavedRecords() const;
  void StoreBeforeQuit();

  // Categories.
  bool AddTable(const QString& name, const QString& tab);
  void DeleteTable(const QString& table);
  void RenameTable(const QString& table, const QString& name);
  std::optional<RecordSet> Categories() const;

  // Records.
  bool SaveMark(const QString& table, const QString& handle, const Dataflow::MarkEdits& edits);
  bool InsertMark(const QString& table, const QString& handle, const QString& url);
  bool InsertFile(const QString& table, const QString& handle, const QString& url, const QString& name);
  bool InsertManual(const QString& table, const QString& handle, const QString& base, const QString& title);
  QSet<QString> Handles(const QString& table);
  // Whether the table holds a record of this handle; of a handle that begins with this stem of
  // digits. Each is one look-up in the index by handle, which the stem's look-up makes for a
  // table that lacks it.
  bool HoldsHandle(const QString& table, const QString& handle);
  bool HoldsHandleBeginning(const QString& table, const QString& stem);
  void DeleteRecord(const QString& table, const QString& handle);
  void DeleteRecords(const QString& table, const QStringList& handles);
  // Deletes the selected rows of the main list and their records (n == -1: only when a row is
  // selected). A short delete is done when it returns; a longer one goes on in a fiber of the
  // records' own, in slices, after any delete still under way.
  void DeleteMark(int n);
  // Whether a delete of DeleteMark is under way or waiting.
  bool Deleting() const;
  void AddRecord(int shelf);
  void ClearCustomIcon(const QString& table, const QString& handle);
  bool ListedRecords(const QString& table, const std::function<void(Dataflow::ListedRecord&&)>& record,
                     const std::function<bool()>& between, const std::function<void(qint64 most)>& most);
  std::optional<Dataflow::StoredFavicon> ListedFavicon(const QString& table, qint64 row, const QString& handle);
  std::optional<RecordSet> RecordsByHandle(const QString& table, const QString& handle) const;
  std::optional<RecordSet> ProcessedStates(const QString& table) const;
  void DeleteRow(const QString& table, const QVariant& row);
  int CountRecords(const QString& table, bool processedOnly) const;
  bool WriteRetrieved(const QString& table, const QString& handle, const Dataflow::Retrieved& found,
                      QString* keptTitle);
  // Adds what a favicon whose fetch ended gave to a record written back without it: its icon when
  // custom, else False for fCustomIcon alone; an icon column the user set meanwhile keeps the
  // user's value. False when the table does not take it.
  bool WriteRetrievedIcon(const QString& table, const QString& handle, bool custom, const QByteArray& favicon,
                          const QByteArray& favimask);
  void OpenWriteBacks();
  bool MarkEnded(const QString& table, const QString& handle, const QString& text);
  // Downloads still waiting in queue, which never started, end as `text` says; whether any
  // statement ran.
  bool EndWaitingDownloads(const QString& text);
  std::optional<QSqlRecord> FindMark(const QString& table, const QString& handle) const;

  // The write-back (see app/Writeback.h).
  void ExtractIcon(int shelf, const QByteArray& bytes);
  void UpdateEntry(int shelf, const QByteArray& favicon);
  void UpdateEntryWhenIdle(int shelf, const QByteArray& favicon);
  // Writes what the shelf's page gave into its record now, while its favicon is still fetched:
  // UpdateEntry then adds only the icon, and lets the item go.
  void WritePage(int shelf);
  void WriteWaitingEntries() { writeWaiting(false); }
  int FaviconDecodings() const { return decodings_; }

 private:
  // A delete's chosen rows, and how their rows leave the list (app/Dataflow.cpp).
  class ChosenRows;
  class Unlisting;
  struct DeleteJob;

  // The texts of the statements a batch runs again and again, for a table.
  static QString insertMarkText(const QString& table);
  static QString insertFileText(const QString& table);
  static QString deleteManyText(const QString& table);
  static QString deleteOneText(const QString& table);

  // The one guard of the table names that reach a statement of the bookmarks database.
  Database* records(const QString& table) const;
  // The file's name and why it takes no write, for a database opened to be read alone.
  static QString writeRefusal(const Database& db);
  void indexHandles(const QString& table);
  QString now();
  void retryUnsaved();
  // Writes of db were kept for want of room: the user is told why, once.
  void storeFailed(const Database& db);
  void commitWriteBacks();
  // turns: the work gives the window its turns, in the records' delete fiber.
  void dropChosenItems(ChosenRows& chosen, bool turns);
  bool deleteInSlices(const QPointer<RowStore>& list, ChosenRows& chosen, Unlisting& unlisting, const QString& table,
                      bool turns);
  void runDelete(DeleteJob& job, bool turns);
  // The body of the delete fiber: the deletes waiting, one after another.
  void workDeletes();

  QImage rowPicture(const QByteArray& favicon, const QByteArray& favimask);
  // Decodes favicon bytes into the favicon picture and mask; whether they gave a picture.
  bool decodeIcon(const QByteArray& bytes);
  RecordParts::Decoded decodedFavicon(const QByteArray& bytes);
  // Runs a write-back now, or after the one under way.
  void writeInTurn(RecordParts::Waiting next);
  void writeBack(int shelf, const QByteArray& favicon);
  void writePage(int shelf);
  // Writes the item's page fields, with the icon columns unless its favicon is still to come;
  // false when the record could not take them. A title the user saved meanwhile is kept.
  bool writeFields(int shelf, Item& item, bool iconToCome, const QByteArray& favicon, const QByteArray& favimask);
  void writeWaiting(bool bounded);

  // Handles one delete statement takes.
  static constexpr qsizetype kDeletePerStatement = 500;
  // The most records a delete takes at once, on its caller's stack: a slice's worth.
  static constexpr qsizetype kDeleteAtOnce = 1000;

  ItemRun& items_;

  std::unique_ptr<Database> maxDB_;
  std::unique_ptr<Database> tablesDB_;
  RecordSet dbRecord_;
  std::vector<std::array<QString, 3>> brokenHandle_;
  bool modifyflag_ = false;
  QHash<QString, int> handshelf_;
  // The retry of what was kept for want of room; the commit of the write-backs' transaction.
  QTimer* retry_ = nullptr;
  QTimer* writeBacks_ = nullptr;
  // The title the program itself stored for a record whose fetch runs, by table and handle:
  // the write-back replaces the title only while the record still holds it.
  RecordParts::StoredTitles fetchTitles_;
  // Titles the user saved for such a record: the list shows them again once the write-back
  // has kept them.
  QHash<RecordParts::RecordKey, QString> savedTitles_;
  // The favicon columns of each table listed, as its last fill found them.
  QHash<QString, QString> faviconColumns_;
  // The local time as stored, and the second it was made for.
  qint64 stampSecond_ = -1;
  QString stamp_;
  // The statements a batch runs again and again, their texts made for the table used last.
  RecordParts::PerTableText insertMark_;
  RecordParts::PerTableText insertFile_;
  RecordParts::PerTableText insertManual_;
  RecordParts::PerTableText deleteMany_;
  RecordParts::PerTableText deleteOne_;
  // The handles of the delete statement being filled; kept between calls, emptied by each.
  RecordParts::DistinctHandles<kDeletePerStatement> deleteNamed_;

  // The favicon decoded last, picture and mask.
  QImage faviPicture_;
  QImage faviMask_;
  // Row pictures of the favicons written back lately, by their stored bytes: the rows of one
  // site share one picture instead of holding a copy each.
  QHash<QByteArray, QImage> rowPictures_;
  // What favicon answers decoded to lately, by the answer's bytes: the pages of one site bring
  // the same favicon, which is decoded and encoded once instead of once a page.
  QHash<QByteArray, RecordParts::Decoded> decodedAnswers_;
  // How many favicon answers were decoded.
  int decodings_ = 0;
  // The write-backs waiting, in the order they came, and the timer of no time that writes them
  // once the events already waiting have been handled.
  std::deque<RecordParts::Waiting> waitingEntries_;
  QTimer* idle_ = nullptr;
  // A write-back runs: no other starts inside it.
  bool writing_ = false;
  // The deletes of DeleteMark waiting, the one under way first, and the fiber that works them
  // off; whether a delete done at once, on its caller's stack, runs now.
  std::deque<std::shared_ptr<DeleteJob>> deletes_;
  QPointer<Fiber> deleter_;
  bool deletingAtOnce_ = false;
  // Records listed that could not be stored and are not kept, and what the database said of the
  // last: the end of the run tells of them.
  int notStored_ = 0;
  QString notStoredWhy_;
  void noteNotStored();
};

}  // namespace zol
