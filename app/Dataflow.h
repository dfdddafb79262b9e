#pragma once

#include "app/Database.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace zol::Dataflow {

// Each call is the run's records' own (app/Records.h), which keep what they need for the run
// and go with it; without a run, a call that would find no database does nothing. The calls are
// the windows' way to the records: the engines call the records they were handed.

// The bookmarks database ("bookmarks.data") and the structure database
// ("bookmarks_hierarchy.data") of the run: made by the application's open handler
// (MakeDatabases), closed by the run's end; null without a run or before they are made. For the
// data layer and the tests that read the files: windows go through the named calls below.
Database* MaxDB();
Database* MAXDBTables();
// Whether the run has its databases made: the windows read nothing before.
bool HasDatabases();
// Makes both, not connected yet.
void MakeDatabases();
// Closes both now, should the run still have them: the program's end closes them before it
// lets a later start take the files.
void CloseDatabases();
// Closes both files and keeps the databases, which later calls find closed: the master reset
// removes the files' folder while the run goes on to its restart.
void CloseFiles();
// The one shared record cursor: each select through it replaces what it holds, and a walk
// through it moves it on.
const RecordSet& DBRecord();
void SetDBRecord(RecordSet found);
void MoveDBRecordNext();
// Records whose favicon cannot be decoded: handle, category table, column name; the list's
// fill notes them, the background job "Repairmarks" works them off.
const std::vector<std::array<QString, 3>>& BrokenHandle();
void NoteBrokenHandle(const QString& handle, const QString& table, const QString& column);
// An icon was chosen in the details window, for the next save to store.
bool Modifyflag();
void SetModifyflag(bool chosen);
// Record handle to shelf of the newest batch, which notes them as it hands its shelves out.
const QHash<QString, int>& Handshelf();
void NoteHandle(const QString& handle, int shelf);

// Every statement of the program is made here, in this module: values travel as bound
// parameters, and a table name reaches a statement only through the one guard of the
// category-table names.

// The 26 column definitions of a category table.
QString FieldString();
// The name of category table n: "Table_" + n.
QString TableName(qint64 n);
// The statement that makes table "Categories".
QString CategoriesStatement();
// The statement that makes a category table, and the one that inserts a record stored
// without retrieval (values: handle, address, title, host, created, modified).
QString TableStatement(const QString& table);
QString ManualStatement(const QString& table);

// The program ends: the tables by handle of a long batch are left to the process's end, which
// gives them back at once; the run's end then finds them empty.
void LeaveToProcessEnd();

// Second half of the start-up: connects both files and makes table "Categories".
void ConnectDatabases(const QString& dataFolder);

// The end of the run: what is still kept is tried once more; while some of it finds no room,
// the user is told how many records are not saved, and may free space and try again or end
// without them. Nothing reported as stored is lost without a word.
void StoreBeforeQuit();

// Makes a category of the view, stored at once or not at all (then reported); true when stored.
bool AddTable(const QString& name, const QString& tab);
void DeleteTable(const QString& table);
void RenameTable(const QString& table, const QString& name);
void DBAlerts(const QString& message, const QString& table);

}  // namespace zol::Dataflow

namespace zol::Dataflow {

// What the details window hands over when it saves a record: only the fields the user changed
// since the record was loaded, so that a save never puts back what retrieval wrote meanwhile.
struct MarkEdits {
  std::optional<QString> title;
  std::optional<QString> address;
  std::optional<QString> note;
  std::optional<bool> useFavicon;
};

// False when the record could not be written; the edits and a chosen icon are then kept.
bool SaveMark(const QString& table, const QString& handle, const MarkEdits& edits);
// Why the record was not written, in the words every refused write gives.
QString WhyNotWritten();

// The records a batch inserts: a bookmark queued for retrieval, a queued download, and a
// finished record stored without retrieval. Each is durable at once, or at the commit of the
// transaction its caller opened on MaxDB. False when the table does not take the record.
bool InsertMark(const QString& table, const QString& handle, const QString& url);
bool InsertFile(const QString& table, const QString& handle, const QString& url, const QString& name);
bool InsertManual(const QString& table, const QString& handle, const QString& base, const QString& title);
// Every record handle a category table holds. The table gets an index of its handles, by
// which every change of one record finds it.
QSet<QString> Handles(const QString& table);
void DeleteRecord(const QString& table, const QString& handle);
// Deletes the records of these handles in one transaction, with the bookkeeping of DeleteRecord.
void DeleteRecords(const QString& table, const QStringList& handles);
// Deletes the main list's selected rows and their records (n == -1: only when a row is
// selected). A delete of a slice's worth is done when it returns; a longer one goes on in a
// fiber, in slices between which the window takes its turns, after any delete under way.
void DeleteMark(int n);
// Whether a delete of DeleteMark is under way or waiting.
bool Deleting();
void AddRecord(int shelf);
// Clears the custom-icon flag of one record, so that its list row shows the generic icon.
void ClearCustomIcon(const QString& table, const QString& handle);

// Every row of table "Categories"; no value when it cannot be read.
std::optional<RecordSet> Categories();
// What the main list shows of a record, and where its favicon is read when its row is drawn.
struct ListedRecord {
  qint64 row = 0;
  QString title;
  QString hostname;
  QVariant handle;
};
// The listed fields of a category table's records in stored order, a slice at a time:
// `between` runs between two slices, where other threads may take their turns, and stops the
// reading by answering false. Records stored after the reading began are left out. False
// when the table cannot be read. `most` learns before the first record how many records at
// most are read (the span of their row numbers, which is their number unless records were
// deleted between them).
bool ListedRecords(const QString& table, const std::function<void(ListedRecord&&)>& record,
                   const std::function<bool()>& between, const std::function<void(qint64 most)>& most = {});
// The favicon fields of a listed record: its custom-icon flag, favicon and mask; found by its
// row and checked by its handle. No value when the record is gone.
struct StoredFavicon {
  bool custom = false;
  QByteArray favicon;
  QByteArray favimask;
};
std::optional<StoredFavicon> ListedFavicon(const QString& table, qint64 row, const QString& handle);
// The records of a category table with that handle.
std::optional<RecordSet> RecordsByHandle(const QString& table, const QString& handle);
// Every record of a category table by its row: "zolRow", "fHandle" and "fProcessed".
std::optional<RecordSet> ProcessedStates(const QString& table);
// Deletes the record in that row, as ProcessedStates gave it.
void DeleteRow(const QString& table, const QVariant& row);
// The number of records of a category table, or of those already processed; -1 when it
// cannot be read.
int CountRecords(const QString& table, bool processedOnly = false);

// What a retrieval writes back into the record it belongs to.
struct Retrieved {
  QString server;
  QString powered;
  bool customIcon = false;
  // The favicon's fetch still runs: the icon columns are left for its end
  // (Records::WriteRetrievedIcon), and customIcon is not written.
  bool iconToCome = false;
  QString title;
  QString hostname;
  QString keywords;
  QString description;
  QString ip;
  QString domain;
  // Written only with a custom icon.
  QByteArray favicon;
  QByteArray favimask;
};
// Writes a retrieval into the first record with that handle; false when the table does not
// take it. The write-backs of the next moments are committed together (OpenWriteBacks). The
// title and the icon columns are replaced only while they still hold what the program stored
// when the fetch began: an edit saved meanwhile stays, and keptTitle then receives the title
// the record keeps (else the empty text).
bool WriteRetrieved(const QString& table, const QString& handle, const Retrieved& found, QString* keptTitle = nullptr);
// Opens the transaction that the write-backs of the next moments share, committed shortly;
// nothing when one is open already.
void OpenWriteBacks();
// Marks a download of the last run that never ended: its host column shows text, and it
// counts as processed. Only a record not processed yet changes. False when the table does
// not take it; the caller commits.
bool MarkEnded(const QString& table, const QString& handle, const QString& text);
// The record of a category table with that handle, as the details window loads it; no value
// when the table is no category table or holds no such record.
std::optional<QSqlRecord> FindMark(const QString& table, const QString& handle);

}  // namespace zol::Dataflow
