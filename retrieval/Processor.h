#pragma once

#include "app/RowStore.h"
#include "platform/Fiber.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace zol {

class PageEngine;

// One item of a drop on the list: a text, or a file.
struct DropItem {
  QString text;
  QString file;
};

// The URL intake thread: takes one batch (dropped items, an opened file, or a text of URLs
// one a line) for one category, and turns each URL into a queued shelf with its record,
// row and sockets, or, with automatic retrieval off, into a finished record at once. Its page
// engine keeps it, and ends it with the run if it is still running then.
class Processor : public Fiber {
  Q_OBJECT

 public:
  explicit Processor(PageEngine& pages);
  ~Processor() override;

  std::vector<DropItem> Dropped;  // a drop on the list; empty when none
  QString Dragged;                // a file opened with the program
  QString Nondrop;                // pasted or typed text, one URL a line
  QString EnteredTitle;           // the title typed in the new-entry sheet
  QString Category;               // the receiving category table, "Table_" + number
  QStringList Membership;         // file hosts whose downloads need the browser's cookies

  QDateTime d;
  QRandomGenerator r;
  int Shelf = 0;
  QString Handle;

  void Run();

  bool Assertions();
  bool Ask4Action();
  bool GetAllURLs();
  bool Check4Folder(const QString& file);
  // Whether the file is a list of addresses, one a line (".txt"), which ReadList reads.
  static bool IsList(const QString& file);
  // The address text of a file of any other kind. noAddress is set when a web location or an
  // internet shortcut that can be read gives no address.
  static QString Extract(const QString& file, bool* noAddress = nullptr);
  // At most one address; noAddress is set when the file, read, gives none.
  static QString GetWebloc(const QString& file, bool* noAddress = nullptr);
  bool CheckURL(const QString& url) const;
  void LoadKukis();

  void Redimmer();
  QString Randomize();
  void Distributor();
  void Addmark();
  void Addfile();
  void Addmanual();

  // The file name a download URL is saved under: its last path step, without query or fragment.
  static QString FileNameOf(const QString& url);

 private:
  void Event_Run();
  // What every batch does at its end, however it ends.
  void Finish();
  // Reads a list file's addresses onto urls, a piece at a time; true when it held a line.
  bool ReadList(const QString& file, QStringList& urls);
  // Tells what was not taken of the input, once the rest is stored.
  void TellRefused();
  // Memory is short: the batch ends where it is, with what it stored, and says so. Before
  // that, a batch stops while some room is left rather than have an allocation fail.
  static void CheckMemory();
  void StopForMemory(qsizetype addresses);
  // A handle that no record of the receiving table holds yet, ending in this number.
  QString UniqueHandle(int number);
  // A new random part of the handles, and whether the table holds a handle under it.
  void DrawStem();
  // Room for the batch's rows of this many addresses, made once: the list takes them without
  // moving into new memory as they come.
  void MakeRoomForRows(int count);
  // A row of this batch; it goes into the list with the next FlushRows.
  int AddRow(const QImage& picture, const QStringList& cells, const QVariantList& tags);
  // The batch's records between two yields go in as one transaction.
  void OpenRecords();
  void CommitRecords();
  // Commits the records and puts the rows made so far into the list; their shelves may then
  // be admitted.
  void FlushRows(bool batchDone = false);
  // Lets the window and the other threads run now and then during a long batch.
  void Breathe();
  // Shows the address being taken in on the Processing sheet, a few times a second at most.
  void ShowOnSheet(const QString& url);
  // A record the table did not take: told once per batch.
  void StoreFailed();
  // The run's page engine; gone once the run has ended.
  QPointer<PageEngine> pages_;
  QString stem_;
  bool stemIsFree_ = false;    // no handle of the table begins with stem_
  std::vector<ListRow> rows_;  // rows made and not yet in the list
  QStringList addresses_;      // the batch's addresses as read, until they are queued
  qsizetype read_ = 0;         // addresses the batch read
  int rowsUpTo_ = -1;       // the shelf of the last of those rows
  std::size_t rowsKept_ = 0;  // those of them whose shelves are set up whole
  qsizetype stored_ = 0;      // records this batch stored
  quint64 fills_ = 0;       // the list's filling they were made for
  QElapsedTimer flushed_;
  QElapsedTimer shown_;
  bool storeFailed_ = false;
  QStringList refused_;  // what TellRefused says
  bool distributing_ = false;
  std::uintptr_t heapMarked_ = 0;  // how far the heap has been asked for in large pages
  std::size_t freeBefore_ = 0;     // the heap's free blocks when the batch began
};

}  // namespace zol
