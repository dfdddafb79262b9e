/*
 * Carries the addresses of a run from the queue to their release and keeps the counts behind the
 * status line. Queued addresses are small entries numbered by shelf; Admit moves one into an Item
 * of its own, which goes once it has ended and is written back or deleted. Ending or dropping an
 * item adjusts the shared counters and then calls Refill, which asks for the next admission.
 * Releases and admissions are posted to the event loop, so they run after the calling code has
 * returned. Once the items are closed, Find answers null and Socketflow changes no count.
 */
#include "app/Items.h"

#include "app/EngineRun.h"
#include "app/MainView.h"
#include "app/RowStore.h"
#include "platform/Memory.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace zol {

void ItemRun::Enqueue(QStringList addresses) {
  // An entry does not hold its shelf: it is queueFront_ plus its place in the queue. With count_
  // at 10 and an empty queue, three addresses take shelves 11 to 13. Entries added to a queue that
  // is not empty get the right numbers only while its last shelf is count_.
  if (queue_.empty()) queueFront_ = count_ + 1;
  for (QString& address : addresses) {
    queue_.emplace_back().address = addresses_.append(address);
    // Each read address goes as soon as it is packed: a long list never stands twice.
    address = QString();
  }
  count_ += static_cast<int>(addresses.size());
}

void ItemRun::TruncateQueue(int last) {
  // With queueFront_ 11 and three entries the last shelf is 13, so a `last` of 12 removes one
  // entry. Its rewritten address goes first, while the queue's size still gives its shelf.
  while (!queue_.empty() && queueFront_ + static_cast<int>(queue_.size()) - 1 > last) {
    rewritten_.erase(queueFront_ + static_cast<int>(queue_.size()) - 1);
    queue_.pop_back();
  }
  if (queue_.empty()) {
    addresses_.clear();
  } else {
    addresses_.dropAfter(queue_.back().address);
  }
  std::erase_if(items_, [last](const auto& entry) { return entry.first > last; });
  count_ = last;
}

const ItemRun::QueueEntry* ItemRun::entry(int shelf) const {
  const int index = shelf - queueFront_;
  if (index < 0 || index >= static_cast<int>(queue_.size())) return nullptr;
  return &queue_[static_cast<std::size_t>(index)];
}

QString ItemRun::addressOf(int shelf, const QueueEntry& entry) const {
  if (!rewritten_.empty()) {
    const auto it = rewritten_.find(shelf);
    if (it != rewritten_.end()) return it->second;
  }
  return addresses_.text(entry.address);
}

std::optional<QueuedAddress> ItemRun::Queued(int shelf) const {
  const QueueEntry* e = entry(shelf);
  // An admitted entry stays in the queue until PassedUpTo removes it, but its handle has moved to
  // the item, so it no longer answers here. A dropped one still does.
  if (!e || e->flow() == Manager::Flow::Admitted) return std::nullopt;
  return QueuedAddress{addressOf(shelf, *e), e->handle, categories_[e->category], e->row, e->flow(), e->deleted != 0};
}

bool ItemRun::Waiting(int shelf) const {
  const QueueEntry* e = entry(shelf);
  return e && e->flow() == Manager::Flow::Queued && !e->deleted;
}

bool ItemRun::SetQueuedURL(int shelf, const QString& url) {
  QueueEntry* e = entry(shelf);
  if (!e || e->flow() == Manager::Flow::Admitted) return false;
  // Taking a log-in out only shortens an address, which then fits where it was.
  if (addresses_.replace(e->address, url)) {
    // A longer address kept from an earlier call would otherwise win over the packed text in
    // addressOf.
    rewritten_.erase(shelf);
  } else {
    rewritten_[shelf] = url;
  }
  return true;
}

bool ItemRun::SetQueuedRecord(int shelf, const QString& handle, const QString& category) {
  QueueEntry* e = entry(shelf);
  if (!e || e->flow() == Manager::Flow::Admitted) return false;
  e->handle = handle;
  const auto known = std::find(categories_.cbegin(), categories_.cend(), category);
  // Entries share one list of category names and keep an index into it. For a new name the search
  // ends at the list's size, which is just the index it gets when appended below.
  e->category = static_cast<std::uint32_t>(known - categories_.cbegin());
  if (known == categories_.cend()) categories_.push_back(category);
  return true;
}

bool ItemRun::SetQueuedRow(int shelf, int row) {
  QueueEntry* e = entry(shelf);
  if (!e || e->flow() == Manager::Flow::Admitted) return false;
  e->row = row;
  return true;
}

bool ItemRun::MarkQueuedDeleted(int shelf) {
  QueueEntry* e = entry(shelf);
  if (!e || e->flow() == Manager::Flow::Admitted) return false;
  e->deleted = 1;
  return true;
}

bool ItemRun::DropQueued(int shelf) {
  QueueEntry* e = entry(shelf);
  if (!e || e->flow() != Manager::Flow::Queued) return false;
  e->setFlow(Manager::Flow::Dropped);
  return true;
}

// Without a queue entry still to be admitted, only the item's Flow changes. The place in sockets_
// is not taken here, though EndItem and DropItem give one back for an admitted item.
Item& ItemRun::Admit(int shelf) {
  Item& item = Add(shelf);
  QueueEntry* e = entry(shelf);
  if (e && e->flow() != Manager::Flow::Admitted) {
    item.URL = addressOf(shelf, *e);
    item.Handle = std::move(e->handle);
    item.Category = categories_[e->category];
    item.Therow = e->row;
    item.Deleted = e->deleted != 0;
    item.Status = QStringLiteral("2 - Queued");
    // Moved out: what stays until the admission passes it is an empty entry.
    e->handle = QString();
    e->setFlow(Manager::Flow::Admitted);
    rewritten_.erase(shelf);
  }
  item.Flow = Manager::Flow::Admitted;
  return item;
}

Item& ItemRun::Add(int shelf) {
  count_ = std::max(count_, shelf);
  std::unique_ptr<Item>& slot = items_[shelf];
  if (!slot) {
    slot = std::make_unique<Item>();
    slot->Flow = Manager::Flow::Queued;
  }
  return *slot;
}

void ItemRun::PassedUpTo(int last) {
  // One deleted but not yet dropped from its batch stays, for the drop to find it.
  while (!queue_.empty() && queueFront_ <= last && queue_.front().flow() != Manager::Flow::Queued) {
    if (!rewritten_.empty()) rewritten_.erase(queueFront_);
    queue_.pop_front();
    ++queueFront_;
  }
  if (queue_.empty()) {
    // A long queue's blocks go as it shrinks; an empty one gives back the last of them.
    std::deque<QueueEntry>().swap(queue_);
    addresses_.clear();
    categories_.assign(1, QString());
    rewritten_.clear();
  } else {
    addresses_.dropBefore(queue_.front().address);
  }
}

void ItemRun::Release(int shelf) {
  items_.erase(shelf);
  // Sockets still held by an item that ended without a write-back (deleted) go with it.
  if (Engines.release) Engines.release(shelf);
}

void ItemRun::ReleaseWhenDone(int shelf) {
  const Item* item = Find(shelf);
  // The end and the write-back may come in either order: both call this, and the later one finds
  // the condition met.
  if (!item || item->Flow != Manager::Flow::Ended || !(item->WrittenBack || item->Deleted)) return;
  // Code still on the stack that ended the item may read it until it returns.
  QMetaObject::invokeMethod(
      &context_, [this, shelf] { Release(shelf); }, Qt::QueuedConnection);
}

void ItemRun::AdmitSoon() {
  QMetaObject::invokeMethod(
      &context_,
      [this] {
        if (Engines.admit) Engines.admit();
      },
      Qt::QueuedConnection);
}

void ItemRun::LeaveToProcessEnd() {
  platform::leaveToProcessEnd(queue_, addresses_, items_);
}

QStringList ItemRun::Handles() const {
  QStringList handles;
  handles.reserve(static_cast<qsizetype>(items_.size() + queue_.size()));
  for (const auto& entry : items_) handles << entry.second->Handle;
  for (const QueueEntry& queued : queue_) {
    // An admitted entry's handle is empty, since its item has it and was listed above.
    if (!queued.handle.isEmpty()) handles << queued.handle;
  }
  return handles;
}

QStringList ItemRun::Addresses() const {
  QStringList addresses;
  addresses.reserve(static_cast<qsizetype>(items_.size() + queue_.size()));
  for (const auto& entry : items_) addresses << entry.second->URL;
  int shelf = queueFront_;
  for (const QueueEntry& queued : queue_) {
    if (queued.flow() != Manager::Flow::Admitted) addresses << addressOf(shelf, queued);
    ++shelf;
  }
  return addresses;
}

Item* ItemRun::Find(int shelf) {
  if (closed_) return nullptr;
  const auto it = items_.find(shelf);
  return it == items_.end() ? nullptr : it->second.get();
}

void ItemRun::Refill() {
  // Parked items whose look-ups have answered take the freed places first.
  if (closed_ || (done_ >= count_ && parked_ == 0) || !MainView::exists() || !Engines.admit) return;
  // Queued on the items: a fresh run drops those still pending.
  AdmitSoon();
}

void ItemRun::EndItem(int shelf) {
  Item* found = Find(shelf);
  if (!found || found->Flow != Manager::Flow::Admitted) return;
  found->Flow = Manager::Flow::Ended;
  // A parked item gave its place back already: it ends as if it held it.
  if (found->Parked) {
    found->Parked = false;
    parked_ -= 1;
    // Makes up for the -1 below: a parked item leaves sockets_ as it was, yet still counts as
    // retrieved.
    sockets_ += 1;
  }
  ReleaseWhenDone(shelf);
  Socketflow(-1);
  Refill();
}

bool ItemRun::Park(int shelf) {
  Item* found = Find(shelf);
  if (!found || found->Flow != Manager::Flow::Admitted || found->Parked) return false;
  found->Parked = true;
  parked_ += 1;
  // Changed directly, since Socketflow(-1) would also count the item as retrieved.
  sockets_ -= 1;
  return true;
}

bool ItemRun::Unpark(int shelf) {
  Item* found = Find(shelf);
  if (!found || found->Flow != Manager::Flow::Admitted || !found->Parked) return false;
  found->Parked = false;
  parked_ -= 1;
  sockets_ += 1;
  return true;
}

void ItemRun::DropItem(int shelf) {
  if (closed_) return;
  if (Item* found = Find(shelf)) {
    if (found->Flow != Manager::Flow::Queued && found->Flow != Manager::Flow::Admitted) return;
    // Dropped at its start, an admitted item gives its place back too, unless it was parked.
    if (found->Parked) {
      found->Parked = false;
      parked_ -= 1;
    } else if (found->Flow == Manager::Flow::Admitted) {
      sockets_ -= 1;
    }
    found->Flow = found->Flow == Manager::Flow::Queued ? Manager::Flow::Dropped : Manager::Flow::Ended;
    ReleaseWhenDone(shelf);
  } else {
    if (!DropQueued(shelf)) return;
    // A deleted entry may have held up the front of the queue; now dropped, it can go with those
    // behind it that are done.
    PassedUpTo(done_);
  }
  toprocess_ -= 1;
  // A dropped item leaves the total instead of counting as retrieved. The call with 0 renews the
  // status and lets the batch finish: at 4 of 5, dropping the last one gives 4 of 4.
  Socketflow(0);
  Refill();
}

void ItemRun::WrittenBack(int shelf) {
  Item* found = Find(shelf);
  if (!found) return;
  found->WrittenBack = true;
  ReleaseWhenDone(shelf);
}

void ItemRun::Socketflow(int delta) {
  if (closed_) return;
  sockets_ += delta;
  if (delta < 0) current_ += -delta;
  if (!MainView::exists()) return;
  MainView& main = MainView::get();
  main.SetStatusText("Retrieved " + QString::number(current_) + " of " + QString::number(toprocess_));
  // Equal counts end the batch only when distributing_ is not set; both then start again from 0
  // for the next one.
  if (current_ == toprocess_ && !distributing_) {
    current_ = 0;
    toprocess_ = 0;
    main.SetStatusShown(false);
    main.SetSpeedShown(false);
  }
}

int ItemRun::Getrow(int shelf) {
  if (closed_ || shelf < 0 || shelf > count_ || !MainView::exists()) return -1;
  int guess = -1;
  QString category, handle;
  if (const Item* found = Find(shelf)) {
    guess = found->Therow;
    category = found->Category;
    handle = found->Handle;
  } else if (const auto queued = Queued(shelf)) {
    guess = queued->Therow;
    category = queued->Category;
    handle = queued->Handle;
  } else {
    return -1;
  }
  MainView& main = MainView::get();
  RowStore* categories = main.Categories;
  if (categories->rowCount() == 0) return -1;
  const int selected = categories->listIndex();
  // The list is searched only when the selected category is the item's own; otherwise the item has
  // no row.
  if (selected < 0 || categories->cellTag(selected, 1).toString() != category) return -1;
  RowStore* list = main.Bookmarks;
  // The remembered row is only a guess, as the list may have changed since: it counts when the
  // handle there matches, else the handle is searched for.
  if (guess >= 0 && guess <= list->lastIndex() && list->cellTag(guess, 0).toString() == handle) return guess;
  return list->rowOfHandle(handle);
}

namespace Manager {

// Makes the run when there is none; itemsExist asks without making one.
ItemRun& items() { return EngineRun::get().Items; }

bool itemsExist() { return EngineRun::exists(); }

}  // namespace Manager

}  // namespace zol
