#pragma once

#include "app/Database.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace zol::Dataflow {

// The bookmarks database ("bookmarks.data") and the structure database
// ("bookmarks_hierarchy.data"); made by the application's open handler, kept for the run.
extern std::unique_ptr<Database> MaxDB;
extern std::unique_ptr<Database> MAXDBTables;
// The one shared record cursor: each select through it replaces what it holds.
extern RecordSet DBRecord;
extern QString NewCategory;
// Records whose favicon cannot be decoded: handle, category table, column name.
extern std::vector<std::array<QString, 3>> BrokenHandle;
extern bool Modifyflag;
// Record handle to shelf of the newest batch.
extern QHash<QString, int> Handshelf;

// The 26 column definitions of a category table.
QString FieldString();
// The statement that makes table "Categories".
QString CategoriesStatement();

// Second half of the start-up: connects both files and makes table "Categories".
void ConnectDatabases(const QString& dataFolder);

bool AddTable(const QString& name, const QString& tab);
void DeleteTable(const QString& table);
void RenameTable(const QString& table, const QString& name);
void DBAlerts(const QString& message, const QString& table);

}  // namespace zol::Dataflow

namespace zol::Dataflow {

// What the details window hands over when it saves a record.
struct MarkEdits {
  QString title;
  QString address;
  QString note;
  bool useFavicon = false;
};

void SaveMark(const QString& table, const QString& handle, const MarkEdits& edits);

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
void DeleteMark(int n);
void AddRecord(int shelf);
// Clears the custom-icon flag of one record, so that its list row shows the generic icon.
void ClearCustomIcon(const QString& table, const QString& handle);

}  // namespace zol::Dataflow

namespace zol::Dataflow {

// The record of a category table with that handle, as the details window loads it; no value
// when the table is no category table or holds no such record.
std::optional<QSqlRecord> FindMark(const QString& table, const QString& handle);

}  // namespace zol::Dataflow
