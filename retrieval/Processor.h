#pragma once

#include "platform/Fiber.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <vector>

namespace zol {

// One item of a drop on the list: a text, or a file.
struct DropItem {
  QString text;
  QString file;
};

// The URL intake thread: takes one batch (dropped items, an opened file, or a text of URLs
// one a line) for one category, and turns each URL into a queued shelf with its record,
// row and sockets, or, with automatic retrieval off, into a finished record at once.
class Processor : public Fiber {
  Q_OBJECT

 public:
  Processor();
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
  QString Textblock;

  void Run();
  // Ends every batch still being taken in (the program is going away).
  static void KillAll();

  bool Assertions();
  bool Ask4Action();
  bool GetAllURLs();
  bool Check4Folder(const QString& file);
  static QString Extract(const QString& file);
  static QString GetWebloc(const QString& file);
  bool CheckURL(const QString& url) const;
  void LoadKukis();

  void Redimmer();
  QString Randomize();
  void Distributor();
  void Addmark();
  void Addfile();
  void Addmanual();

  // The file name a download URL is saved under.
  static QString FileNameOf(const QString& url);

 private:
  void Event_Run();
  // A handle's stem that no record of the table holds yet with this shelf number.
  QString UniqueHandle(const QString& table, int number);

  QString stem_;
};

namespace Manager {
// The base of an address: scheme, host and "/", or "Bad address".
QString Basepath(const QString& url);
// The highest shelf whose record, row and sockets exist; admission goes no further.
extern int Distributed;
}  // namespace Manager

}  // namespace zol
