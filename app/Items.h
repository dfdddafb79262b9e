#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What an item is. Every URL taken up for retrieval or download is one item, known by its
// shelf number: the same index into the shelf table (app/Box.h) and into the arrays below.
// Shelves are never reused within a run.
//   What it is:      Box::URL, Handle (its record's fHandle), Category (its record's table),
//                    Therow (the list row it was added at: the row search's first guess).
//   Where it stands: Box::Status (the work-item status text), Deleted (the user removed it
//                    while it waited), Boostnot (no acceleration), Manager::Flows (its place in
//                    the connection accounting below).
//   What was learnt: Box::Title, Metatitle, Description, Keywords, Charset, Server, Powered,
//                    IP, Domain, Favicon, Hostname, Filename, CustomIcon; the write-back
//                    (Manager::UpdateEntry) copies them into the record.
// The page engine (retrieval/) and the download engine (downloads/) both work on items through
// this header; neither includes the other.

namespace zol::Manager {

// Items admitted and not yet ended; items of the current run; ended items of the run.
extern int Sockets;
extern int Toprocess;
extern int Current;

// The highest shelf whose record and row exist; admission goes no further.
extern int Distributed;
// A batch is still handing out its shelves: its run cannot be complete yet.
extern bool Distributing;
// A queued download belongs to a listed file host: send the browser's cookies.
extern bool Needcookies;

// Where each shelf stands in the connection accounting. Every admitted item gives its
// place back exactly once, whether it ends, is deleted or is dropped.
enum class Flow : char { Queued, Dropped, Admitted, Ended };
extern std::vector<Flow> Flows;
// Sizes the accounting with the shelf table.
void ResizeFlows(int upperBound);
// An admitted item has ended: gives its place back and counts it as done, once.
void EndItem(int shelf);
// An item leaves its batch before it could end: lowers the total (and gives its place back
// when it was admitted), once.
void DropItem(int shelf);
// A place has been freed while shelves wait: admission runs on the next pass of the event
// loop, ahead of the repaints and of the timers, which the loop serves when nothing else is
// pending.
void Refill();

// The one entry for the counters: ends (negative), admits (positive) or drops (0) items,
// refreshes "Retrieved x of y" and closes the run when every item has ended.
void Socketflow(int delta);

// The row of the main list that shows the shelf's record, -1 when none.
int Getrow(int shelf);

// What the engines hand in at start-up, so that the items reach them without knowing them.
struct Engines {
  std::function<void()> admit;                                  // takes up waiting shelves
  std::function<void(int shelf)> release;                       // an item is written back: its sockets go
  std::function<void(const QString& url, int shelf)> download;  // a page turned out to be a file
  // A batch starts taking in: the file-host links settled so far are forgotten; gives the
  // file hosts whose downloads need the browser's cookies.
  std::function<QStringList()> batchStart;
};
void SetEngines(Engines engines);
const Engines& engines();

// The items' state at program start, for a fresh run; the engines handed in stay.
void ResetItems();

}  // namespace zol::Manager
