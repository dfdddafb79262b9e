#include "app/Dataflow.h"

#include "app/Additions.h"
#include "ui/dialogs/Catwindow.h"
#include "ui/main/Main.h"

namespace zol::Dataflow {

std::unique_ptr<Database> MaxDB;
std::unique_ptr<Database> MAXDBTables;
RecordSet DBRecord;
QString NewCategory;
std::vector<std::array<QString, 3>> BrokenHandle;
bool Modifyflag = false;
QHash<QString, int> Handshelf;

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

void ConnectDatabases(const QString& dataFolder) {
  MaxDB->setFile(dataFolder + "/bookmarks.data");
  MAXDBTables->setFile(dataFolder + "/bookmarks_hierarchy.data");
  if (!MaxDB->connect()) Additions::Alert("Error: Cannot retreive bookmark data.");
  if (!MAXDBTables->connect()) {
    Additions::Alert("Error: Cannot retreive structure data.");
    return;
  }
  if (MAXDBTables->tables().isEmpty()) MAXDBTables->execute(CategoriesStatement());
}

bool AddTable(const QString& name, const QString& tab) {
  auto found = MAXDBTables->select("SELECT * FROM Categories ORDER BY Connector DESC LIMIT 1");
  DBRecord = found ? *found : RecordSet();
  NewCategory = DBRecord.eof() ? QString() : DBRecord.idxField(0).toString();
  const qint64 n = static_cast<qint64>(NewCategory.toDouble()) + 1;
  const QString table = "Table_" + QString::number(n);

  const bool created = MaxDB->execute("Create Table " + table + " (" + FieldString() + ")");
  const QString createError = MaxDB->errorMessage();
  const bool inserted = MAXDBTables->execute(
      "INSERT INTO Categories (Connector, Display, Special) VALUES (?, ?, ?)",
      {QString::number(n), name, tab});
  const QString insertError = MAXDBTables->errorMessage();
  if (!created) DBAlerts(createError, table);
  if (!inserted) DBAlerts(insertError, table);
  MAXDBTables->commit();

  Main& main = Main::get();
  main.DisplayTables(main.Categories->rowCount());
  return created && inserted;
}

void DBAlerts(const QString& message, const QString& table) {
  if (message == "table " + table + " already exists") {
    Additions::Alert("This category name already exists.");
    Catwindow::showAsSheet(&Main::get(), Catwindow::Mode::Add);
  } else {
    Additions::Alert(message + "\r" + "Restart or Reinstall Application.");
  }
}

void DeleteTable(const QString& table) {
  if (!isCategoryTable(table)) return;
  const QString n = table.mid(6);
  Main& main = Main::get();
  int row = main.Categories->listIndex();
  const int count = main.Categories->rowCount();
  MaxDB->execute("Drop Table " + table);
  // The first row of that number goes, as the cursor's current record would.
  MAXDBTables->execute(
      "DELETE FROM Categories WHERE rowid IN (SELECT rowid FROM Categories WHERE Connector = ? LIMIT 1)", {n});
  MaxDB->commit();
  MAXDBTables->commit();
  if (row + 1 == count) row -= 1;
  main.DisplayTables(row);
  main.DebriefList();
}

void RenameTable(const QString& table, const QString& name) {
  if (!isCategoryTable(table)) return;
  const QString n = table.mid(6);
  MAXDBTables->execute(
      "UPDATE Categories SET Display = ? WHERE rowid IN (SELECT rowid FROM Categories WHERE Connector = ? LIMIT 1)",
      {name, n});
  MAXDBTables->commit();
  Main& main = Main::get();
  main.DisplayTables(main.Nowcatz);
}

}  // namespace zol::Dataflow
