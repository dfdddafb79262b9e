#pragma once

#include "app/PackedTexts.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// What an item is. Every URL taken up for retrieval or download is one item, known by its
// shelf number, which is never reused within a run. While it waits for admission the queue
// keeps only what it needs: the address as UTF-8 beside the others, the record's handle and
// table (read out as a QueuedAddress); admitted, it becomes an Item, which holds what was
// learnt until its end. The run (EngineRun) owns both and the counters of the connection
// accounting; an ended item's strings go with it. The page engine (retrieval/) and the
// download engine (downloads/) both work on items through this header; neither includes the
// other.

namespace zol {

namespace Manager {
// Where an item stands in the connection accounting. Every admitted item gives its place
// back exactly once, whether it ends, is deleted or is dropped.
enum class Flow : char { Queued, Dropped, Admitted, Ended };

// What the engines hand in at start-up, so that the items reach them without knowing them.
struct Engines {
  std::function<void()> admit;                                  // takes up waiting shelves
  std::function<void(int shelf)> release;                       // an item is written back: its sockets go
  std::function<void(const QString& url, int shelf)> download;  // a page turned out to be a file
  // A batch starts taking in: the file-host links settled so far are forgotten; gives the
  // file hosts whose downloads need the browser's cookies.
  std::function<QStringList()> batchStart;
  // The program ends: every download under way and every file-host page fetch stops, and what
  // they put on disk goes.
  std::function<void()> quit;
};
}  // namespace Manager

// An address waiting for admission, as the queue gives it: its record's handle and table, and
// the list row it was added at (the row search's first guess).
struct QueuedAddress {
  QString URL;
  QString Handle;
  QString Category;
  int Therow = 0;
  Manager::Flow Flow = Manager::Flow::Queued;
  bool Deleted = false;  // the user removed its row while it waited
};

// An admitted item, from its admission to its end.
struct Item {
  // What it is.
  QString URL, Handle, Category;
  int Therow = 0;
  // Where it stands: the work-item status text; the user removed its row; no acceleration.
  QString Status;
  bool Deleted = false;
  bool Boostnot = false;
  Manager::Flow Flow = Manager::Flow::Admitted;
  bool WrittenBack = false;  // its record holds what was learnt
  bool PageWritten = false;  // its record holds what its page gave; the favicon's end adds the icon
  // Its host's look-up waits in line for a place with the resolver (or, answered, for a
  // connection): it holds no connection meanwhile (Park).
  bool Parked = false;
  // What was learnt; the write-back (Manager::UpdateEntry) copies it into the record.
  QString Title, Metatitle, Description, Keywords, Charset, Server, Powered, IP, Domain, Favicon, Hostname, Filename;
  bool CustomIcon = false;
};

// The items of one run and their accounting.
class ItemRun {
 public:
  // What the engines handed in.
  Manager::Engines Engines;

  // ---- The counters, read here and changed through the operations below ----
  // The highest shelf in use; the first shelf of the newest batch; the highest admitted shelf.
  int Count() const { return count_; }
  int Start() const { return start_; }
  int Done() const { return done_; }
  // Items admitted and not yet ended, those parked left out; items of the current run; ended
  // items of the run.
  int Sockets() const { return sockets_; }
  int Toprocess() const { return toprocess_; }
  int Current() const { return current_; }
  // The highest shelf whose record and row exist; admission goes no further.
  int Distributed() const { return distributed_; }
  // A batch is still handing out its shelves: its run cannot be complete yet.
  bool Distributing() const { return distributing_; }
  // A queued download belongs to a listed file host: send the browser's cookies.
  bool Needcookies() const { return needcookies_; }

  // A batch begins: its shelves come after the last one in use.
  void BeginBatch() { start_ = count_ + 1; }
  // The batch hands out its shelves (or has handed out its last); records and rows exist up to
  // last.
  void SetDistributing(bool distributing) { distributing_ = distributing; }
  void DistributedUpTo(int last) { distributed_ = last; }
  // One more item counts in the current run.
  void CountToProcess() { toprocess_ += 1; }
  // A queued download of a listed file host needs the browser's cookies.
  void SetNeedcookies(bool needed) { needcookies_ = needed; }
  // Admission has taken up every shelf up to last.
  void AdmittedUpTo(int last) { done_ = last; }

  // Queues the addresses as the shelves after Count, which becomes the last of them.
  void Enqueue(QStringList addresses);
  // Forgets the queued shelves after last, which becomes Count.
  void TruncateQueue(int last);
  // The waiting address of a shelf not yet admitted; nothing for any other.
  std::optional<QueuedAddress> Queued(int shelf) const;
  // The shelf waits for admission: queued, neither dropped nor deleted.
  bool Waiting(int shelf) const;
  // What the batch settles for a waiting shelf: its address (with the log-in taken out), its
  // record's handle and table, its row. False for a shelf that does not wait.
  bool SetQueuedURL(int shelf, const QString& url);
  bool SetQueuedRecord(int shelf, const QString& handle, const QString& category);
  bool SetQueuedRow(int shelf, int row);
  // The user removed the waiting shelf's row; false for a shelf that does not wait.
  bool MarkQueuedDeleted(int shelf);
  // The item of an admitted shelf until its end; nullptr for any other, and once the run ends.
  Item* Find(int shelf);
  // Admits a queued shelf: its address becomes an item.
  Item& Admit(int shelf);
  // An item for the shelf made directly (as admission makes it), waiting in the accounting; the
  // shelf is in use from then on (Count reaches it).
  Item& Add(int shelf);
  // Drops a queued shelf from its batch, once: false when it is not queued.
  bool DropQueued(int shelf);
  // The admission has passed every shelf up to last: their queue entries go, once admitted or
  // dropped.
  void PassedUpTo(int last);
  // Lets the item go: its strings are freed.
  void Release(int shelf);
  // Releases the item on the next turn of the event loop when it has ended and nothing more
  // will be written back for it (written back, or deleted).
  void ReleaseWhenDone(int shelf);
  // Runs admission on the next pass of the event loop, ahead of the repaints and of the timers;
  // dropped should the run end first.
  void AdmitSoon();
  // The program ends: what the items and the queue hold is left to the process's end, which
  // gives it back at once, where freeing it piece by piece would hold the end up.
  void LeaveToProcessEnd();

  // ---- The connection accounting ----
  // An admitted item has ended: gives its place back and counts it as done, once.
  void EndItem(int shelf);
  // An item leaves its batch before it could end: lowers the total (and gives its place back
  // when it was admitted), once.
  void DropItem(int shelf);
  // An admitted item waits for its host's look-up without a connection: it gives its place
  // back for now (false for one that is not admitted or is parked already), and takes one
  // again with Unpark, or as it ends. Items parked now.
  bool Park(int shelf);
  bool Unpark(int shelf);
  int Parked() const { return parked_; }
  // The shelf's item was written back: it goes once it has ended.
  void WrittenBack(int shelf);
  // A place has been freed while shelves wait: admission runs on the next pass of the event
  // loop, ahead of the repaints and of the timers, which the loop serves when nothing else is
  // pending.
  void Refill();
  // The one entry for the counters: ends (negative), admits (positive) or drops (0) items,
  // refreshes "Retrieved x of y" and closes the run when every item has ended.
  void Socketflow(int delta);
  // The row of the main list that shows the shelf's record, -1 when none.
  int Getrow(int shelf);
  // The run ends: what its engines do while they go finds no item and changes no count.
  void Close() { closed_ = true; }

  // The record handles, and the addresses, of every item and waiting address of the run.
  QStringList Handles() const;
  QStringList Addresses() const;
  // Items held, and waiting addresses held.
  std::size_t ItemsHeld() const { return items_.size(); }
  std::size_t QueueHeld() const { return queue_.size(); }

 private:
  // A queued shelf: its address lies in addresses_; the handle's text is shared with the
  // record's other keepers; the table is one of categories_.
  struct QueueEntry {
    QString handle;
    PackedTexts::Place address = 0;
    int row = 0;
    std::uint32_t category : 29 = 0;  // 0: none yet
    std::uint32_t flow_ : 2 = 0;
    std::uint32_t deleted : 1 = 0;
    Manager::Flow flow() const { return static_cast<Manager::Flow>(flow_); }
    void setFlow(Manager::Flow f) { flow_ = static_cast<std::uint32_t>(f); }
  };
  const QueueEntry* entry(int shelf) const;
  QueueEntry* entry(int shelf) { return const_cast<QueueEntry*>(static_cast<const ItemRun*>(this)->entry(shelf)); }
  QString addressOf(int shelf, const QueueEntry& entry) const;

  int count_ = -1;
  int start_ = -1;
  int done_ = -1;
  int sockets_ = 0;
  int parked_ = 0;
  int toprocess_ = 0;
  int current_ = 0;
  int distributed_ = -1;
  bool distributing_ = false;
  bool needcookies_ = false;

  std::deque<QueueEntry> queue_;
  int queueFront_ = 0;  // the shelf of queue_.front()
  PackedTexts addresses_;
  // The tables of the queued shelves, each once; index 0 is none. Emptied with the queue.
  std::vector<QString> categories_{QString()};
  // An address the batch lengthened, which no longer fits where it was packed.
  std::unordered_map<int, QString> rewritten_;
  std::unordered_map<int, std::unique_ptr<Item>> items_;
  // What the items leave for a later turn of the event loop is queued on this, and ends with
  // them.
  QObject context_;
  bool closed_ = false;
};

namespace Manager {

// The run's items (the run is made on first use); whether a run exists. The engines and what
// they make are handed the items and never ask here: this is the one way in for the windows,
// program/, the application object's end, the benchmarks and the tests.
ItemRun& items();
bool itemsExist();

}  // namespace Manager

}  // namespace zol
