#include "app/Records.h"

#include "app/EngineRun.h"
#include "app/Errors.h"
#include "platform/Fiber.h"
#include "platform/Memory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <utility>

namespace zol {

namespace {
// Data kept for want of room is tried again now and then, besides at every next write.
constexpr int kRetryMs = 2000;
// Write-backs that come close together are stored in one transaction.
constexpr int kWriteBackMs = 50;

QTimer* singleShotTimer(QObject* owner, int ms) {
  auto* timer = new QTimer(owner);
  timer->setSingleShot(true);
  timer->setInterval(ms);
  return timer;
}
}  // namespace

Records::Records(ItemRun& items)
    : items_(items),
      retry_(singleShotTimer(this, kRetryMs)),
      writeBacks_(singleShotTimer(this, kWriteBackMs)),
      insertMark_(insertMarkText),
      insertFile_(insertFileText),
      insertManual_(Dataflow::ManualStatement),
      deleteMany_(deleteManyText),
      deleteOne_(deleteOneText),
      idle_(singleShotTimer(this, 0)) {
  setObjectName("Records");
  connect(retry_, &QTimer::timeout, this, &Records::retryUnsaved);
  connect(writeBacks_, &QTimer::timeout, this, &Records::commitWriteBacks);
  connect(idle_, &QTimer::timeout, this, [this] { writeWaiting(true); });
  // Quitting leaves no write-back unwritten.
  connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, idle_, [this] { writeWaiting(false); });
}

// The databases close in the order the program always closed them; what is still kept gets a
// last chance to reach the files.
Records::~Records() {
  // A delete under way unwinds first, while what it works on still stands.
  if (deleter_) deleter_->killNow();
  maxDB_.reset();
  tablesDB_.reset();
}

void Records::MakeDatabases() {
  maxDB_ = std::make_unique<Database>("MaxDB");
  tablesDB_ = std::make_unique<Database>("MAXDBTables");
}

void Records::CloseDatabases() {
  maxDB_.reset();
  tablesDB_.reset();
}

void Records::LeaveToProcessEnd() { platform::leaveToProcessEnd(handshelf_, fetchTitles_, savedTitles_); }

void Records::retryUnsaved() {
  bool again = false;
  for (Database* db : {MaxDB(), MAXDBTables()}) {
    if (!db || !db->isConnected()) continue;
    // An open transaction holds what was kept; if its commit finds no room either, it is kept
    // again, told to nobody: the retries go on until nothing is left.
    if (db->inTransaction()) {
      again = true;
      continue;
    }
    db->flushUnsaved();
    again = again || db->hasUnsaved();
  }
  if (again) retry_->start();
}

// Told once, after the write that failed has returned: the alert waits for the user.
void Records::storeFailed(const Database& db) {
  // Read now, while the database still holds the failure: room, unless it names another cause.
  const QString cause = db.notWrittenReason();
  const QString why =
      QFileInfo(db.file()).fileName() + ": " + (cause.isEmpty() ? QStringLiteral("the disk is full") : cause);
  QTimer::singleShot(0, QCoreApplication::instance(), [why] { Manager::MaxError(2023, false, why); });
  retry_->start();
}

void Records::Begin() {
  if (MaxDB()) MaxDB()->begin();
}

bool Records::Commit() { return MaxDB() && MaxDB()->commit(); }

bool Records::KeepsUnsaved() const { return MaxDB() && MaxDB()->hasUnsaved(); }

namespace {

// Why the database is not open, with what it said when it was opened; empty when it is.
QString notOpen(const Database* db) {
  if (!db) return QStringLiteral("no database");
  if (db->isConnected()) return {};
  const QString why = db->openError().isEmpty() ? QStringLiteral("not open") : db->openError();
  return QFileInfo(db->file()).fileName() + ": " + why;
}

}  // namespace

QString Records::CannotStore() const {
  for (const Database* db : {MaxDB(), MAXDBTables()}) {
    if (QString why = notOpen(db); !why.isEmpty()) return why;
  }
  return writeRefusal(*MaxDB());
}

QString Records::CannotChangeCategories() const {
  if (QString why = notOpen(MAXDBTables()); !why.isEmpty()) return why;
  return writeRefusal(*MAXDBTables());
}

QString Records::WhyNotWritten() const {
  if (QString why = CannotStore(); !why.isEmpty()) return why;
  const QString said = MaxDB()->errorMessage();
  return said.isEmpty() ? QString() : QFileInfo(MaxDB()->file()).fileName() + ": " + said;
}

QString Records::writeRefusal(const Database& db) {
  if (db.writeRefusal().isEmpty()) return {};
  return QFileInfo(db.file()).fileName() + ": " + db.writeRefusal();
}

void Records::noteNotStored() {
  ++notStored_;
  const QString unopened = CannotStore();
  notStoredWhy_ = unopened.isEmpty() ? MaxDB()->errorMessage() : unopened;
}

void Records::ForgetHandlesAbove(int last) {
  handshelf_.removeIf([last](QHash<QString, int>::iterator entry) { return entry.value() > last; });
}

void Records::commitWriteBacks() {
  if (MaxDB() && MaxDB()->isConnected()) MaxDB()->commit();
}

// How the rest of the program reaches the records: its calls keep their names, and this is
// the one place that asks the run for them.
namespace {
// The run's records; asking makes the run when there is none.
Records& ofRun() { return EngineRun::get().Data(); }
// The run's records when there is a run; none while it ends.
Records* ofRunIfAny() { return EngineRun::exists() ? &EngineRun::get().Data() : nullptr; }
}  // namespace

namespace Dataflow {

Database* MaxDB() {
  const Records* r = ofRunIfAny();
  return r ? r->MaxDB() : nullptr;
}
Database* MAXDBTables() {
  const Records* r = ofRunIfAny();
  return r ? r->MAXDBTables() : nullptr;
}
bool HasDatabases() { return MaxDB() != nullptr; }
void MakeDatabases() { ofRun().MakeDatabases(); }
void CloseDatabases() {
  if (Records* r = ofRunIfAny()) r->CloseDatabases();
}
void CloseFiles() {
  for (Database* db : {MaxDB(), MAXDBTables()})
    if (db) db->close();
}
const RecordSet& DBRecord() { return ofRun().DBRecord(); }
void SetDBRecord(RecordSet found) { ofRun().SetDBRecord(std::move(found)); }
void MoveDBRecordNext() { ofRun().MoveDBRecordNext(); }
const std::vector<std::array<QString, 3>>& BrokenHandle() { return ofRun().BrokenHandle(); }
void NoteBrokenHandle(const QString& handle, const QString& table, const QString& column) {
  ofRun().NoteBrokenHandle(handle, table, column);
}
bool Modifyflag() { return ofRun().Modifyflag(); }
void SetModifyflag(bool chosen) { ofRun().SetModifyflag(chosen); }
const QHash<QString, int>& Handshelf() { return ofRun().Handshelf(); }
void NoteHandle(const QString& handle, int shelf) { ofRun().NoteHandle(handle, shelf); }
void LeaveToProcessEnd() {
  if (Records* r = ofRunIfAny()) r->LeaveToProcessEnd();
}
void ConnectDatabases(const QString& dataFolder) { ofRun().ConnectDatabases(dataFolder); }
void StoreBeforeQuit() {
  if (Records* r = ofRunIfAny()) r->StoreBeforeQuit();
}

bool AddTable(const QString& name, const QString& tab) { return ofRun().AddTable(name, tab); }
void DeleteTable(const QString& table) {
  if (Records* r = ofRunIfAny()) r->DeleteTable(table);
}
void RenameTable(const QString& table, const QString& name) {
  if (Records* r = ofRunIfAny()) r->RenameTable(table, name);
}
std::optional<RecordSet> Categories() {
  const Records* r = ofRunIfAny();
  return r ? r->Categories() : std::nullopt;
}

bool SaveMark(const QString& table, const QString& handle, const MarkEdits& edits) {
  Records* r = ofRunIfAny();
  return r && r->SaveMark(table, handle, edits);
}
QString WhyNotWritten() {
  const Records* r = ofRunIfAny();
  return r ? r->WhyNotWritten() : QStringLiteral("no database");
}
bool InsertMark(const QString& table, const QString& handle, const QString& url) {
  Records* r = ofRunIfAny();
  return r && r->InsertMark(table, handle, url);
}
bool InsertFile(const QString& table, const QString& handle, const QString& url, const QString& name) {
  Records* r = ofRunIfAny();
  return r && r->InsertFile(table, handle, url, name);
}
bool InsertManual(const QString& table, const QString& handle, const QString& base, const QString& title) {
  Records* r = ofRunIfAny();
  return r && r->InsertManual(table, handle, base, title);
}
QSet<QString> Handles(const QString& table) {
  Records* r = ofRunIfAny();
  return r ? r->Handles(table) : QSet<QString>();
}
void DeleteRecord(const QString& table, const QString& handle) {
  if (Records* r = ofRunIfAny()) r->DeleteRecord(table, handle);
}
void DeleteRecords(const QString& table, const QStringList& handles) {
  if (Records* r = ofRunIfAny()) r->DeleteRecords(table, handles);
}
void DeleteMark(int n) { ofRun().DeleteMark(n); }
bool Deleting() {
  const Records* r = ofRunIfAny();
  return r && r->Deleting();
}
void AddRecord(int shelf) {
  if (Records* r = ofRunIfAny()) r->AddRecord(shelf);
}
void ClearCustomIcon(const QString& table, const QString& handle) {
  if (Records* r = ofRunIfAny()) r->ClearCustomIcon(table, handle);
}
bool ListedRecords(const QString& table, const std::function<void(ListedRecord&&)>& record,
                   const std::function<bool()>& between, const std::function<void(qint64 most)>& most) {
  Records* r = ofRunIfAny();
  return r && r->ListedRecords(table, record, between, most);
}
std::optional<StoredFavicon> ListedFavicon(const QString& table, qint64 row, const QString& handle) {
  Records* r = ofRunIfAny();
  return r ? r->ListedFavicon(table, row, handle) : std::nullopt;
}
std::optional<RecordSet> RecordsByHandle(const QString& table, const QString& handle) {
  const Records* r = ofRunIfAny();
  return r ? r->RecordsByHandle(table, handle) : std::nullopt;
}
std::optional<RecordSet> ProcessedStates(const QString& table) {
  const Records* r = ofRunIfAny();
  return r ? r->ProcessedStates(table) : std::nullopt;
}
void DeleteRow(const QString& table, const QVariant& row) {
  if (Records* r = ofRunIfAny()) r->DeleteRow(table, row);
}
int CountRecords(const QString& table, bool processedOnly) {
  const Records* r = ofRunIfAny();
  return r ? r->CountRecords(table, processedOnly) : -1;
}
bool WriteRetrieved(const QString& table, const QString& handle, const Retrieved& found, QString* keptTitle) {
  Records* r = ofRunIfAny();
  return r && r->WriteRetrieved(table, handle, found, keptTitle);
}
void OpenWriteBacks() {
  if (Records* r = ofRunIfAny()) r->OpenWriteBacks();
}
bool MarkEnded(const QString& table, const QString& handle, const QString& text) {
  Records* r = ofRunIfAny();
  return r && r->MarkEnded(table, handle, text);
}
std::optional<QSqlRecord> FindMark(const QString& table, const QString& handle) {
  const Records* r = ofRunIfAny();
  return r ? r->FindMark(table, handle) : std::nullopt;
}

}  // namespace Dataflow

namespace Manager {

void ExtractIcon(int shelf, const QByteArray& bytes) { ofRun().ExtractIcon(shelf, bytes); }
void UpdateEntry(int shelf, const QByteArray& favicon) {
  if (Records* r = ofRunIfAny()) r->UpdateEntry(shelf, favicon);
}
void UpdateEntryWhenIdle(int shelf, const QByteArray& favicon) { ofRun().UpdateEntryWhenIdle(shelf, favicon); }
void WriteWaitingEntries() {
  if (Records* r = ofRunIfAny()) r->WriteWaitingEntries();
}
int FaviconDecodings() { return ofRun().FaviconDecodings(); }

}  // namespace Manager

}  // namespace zol
