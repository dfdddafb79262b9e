#include "app/Items.h"

#include "app/EngineRun.h"
#include "app/MainView.h"
#include "app/RowStore.h"

#include <QCoreApplication>

namespace zol {

void ItemRun::Enqueue(QStringList addresses) {
  if (queue_.empty()) queueFront_ = Count + 1;
  for (QString& address : addresses) queue_.emplace_back().URL = std::move(address);
  Count += static_cast<int>(addresses.size());
}

void ItemRun::TruncateQueue(int last) {
  while (!queue_.empty() && queueFront_ + static_cast<int>(queue_.size()) - 1 > last) queue_.pop_back();
  std::erase_if(items_, [last](const auto& entry) { return entry.first > last; });
  Count = last;
}

QueuedAddress* ItemRun::Queued(int shelf) {
  const int index = shelf - queueFront_;
  if (index < 0 || index >= static_cast<int>(queue_.size())) return nullptr;
  QueuedAddress& queued = queue_[static_cast<std::size_t>(index)];
  return queued.Flow == Manager::Flow::Admitted ? nullptr : &queued;
}

Item* ItemRun::Find(int shelf) {
  const auto it = items_.find(shelf);
  return it == items_.end() ? nullptr : it->second.get();
}

Item& ItemRun::Admit(int shelf) {
  Item& item = Add(shelf);
  if (QueuedAddress* queued = Queued(shelf)) {
    item.URL = std::move(queued->URL);
    item.Handle = std::move(queued->Handle);
    item.Category = std::move(queued->Category);
    item.Therow = queued->Therow;
    item.Deleted = queued->Deleted;
    item.Status = QStringLiteral("2 - Queued");
    // Moved out: what stays until the admission passes it is an empty entry.
    queued->URL = QString();
    queued->Handle = QString();
    queued->Category = QString();
    queued->Flow = Manager::Flow::Admitted;
  }
  item.Flow = Manager::Flow::Admitted;
  return item;
}

Item& ItemRun::Add(int shelf) {
  std::unique_ptr<Item>& slot = items_[shelf];
  if (!slot) {
    slot = std::make_unique<Item>();
    slot->Flow = Manager::Flow::Queued;
  }
  return *slot;
}

void ItemRun::PassedUpTo(int last) {
  // One deleted but not yet dropped from its batch stays, for the drop to find it.
  while (!queue_.empty() && queueFront_ <= last && queue_.front().Flow != Manager::Flow::Queued) {
    queue_.pop_front();
    ++queueFront_;
  }
  // A long queue's blocks go as it shrinks; an empty one gives back the last of them.
  if (queue_.empty()) std::deque<QueuedAddress>().swap(queue_);
}

void ItemRun::Release(int shelf) {
  items_.erase(shelf);
  // Sockets still held by an item that ended without a write-back (deleted) go with it.
  if (Engines.release) Engines.release(shelf);
}

void ItemRun::ReleaseWhenDone(int shelf) {
  const Item* item = Find(shelf);
  if (!item || item->Flow != Manager::Flow::Ended || !(item->WrittenBack || item->Deleted)) return;
  // Code still on the stack that ended the item may read it until it returns.
  QMetaObject::invokeMethod(
      &EngineRun::get(),
      [shelf] {
        if (Manager::itemsExist()) Manager::items().Release(shelf);
      },
      Qt::QueuedConnection);
}

QStringList ItemRun::Handles() const {
  QStringList handles;
  handles.reserve(static_cast<qsizetype>(items_.size() + queue_.size()));
  for (const auto& entry : items_) handles << entry.second->Handle;
  for (const QueuedAddress& queued : queue_) {
    if (!queued.Handle.isEmpty()) handles << queued.Handle;
  }
  return handles;
}

QStringList ItemRun::Addresses() const {
  QStringList addresses;
  addresses.reserve(static_cast<qsizetype>(items_.size() + queue_.size()));
  for (const auto& entry : items_) addresses << entry.second->URL;
  for (const QueuedAddress& queued : queue_) {
    if (queued.Flow != Manager::Flow::Admitted) addresses << queued.URL;
  }
  return addresses;
}

namespace Manager {

ItemRun& items() { return EngineRun::get().Items; }

bool itemsExist() { return EngineRun::exists(); }

Item* item(int shelf) { return itemsExist() ? items().Find(shelf) : nullptr; }

void SetEngines(Engines engines) { items().Engines = std::move(engines); }

const Engines& engines() { return items().Engines; }

void Refill() {
  if (!itemsExist()) return;
  ItemRun& run = items();
  if (run.Done >= run.Count || !MainView::exists() || !run.Engines.admit) return;
  // Queued on the run: a fresh run drops those still pending.
  QMetaObject::invokeMethod(
      &EngineRun::get(),
      [] {
        if (itemsExist() && items().Engines.admit) items().Engines.admit();
      },
      Qt::QueuedConnection);
}

Flow FlowOf(int shelf) {
  if (!itemsExist()) return Flow::Queued;
  if (const Item* found = items().Find(shelf)) return found->Flow;
  if (const QueuedAddress* queued = items().Queued(shelf)) return queued->Flow;
  return Flow::Queued;
}

void EndItem(int shelf) {
  Item* found = item(shelf);
  if (!found || found->Flow != Flow::Admitted) return;
  found->Flow = Flow::Ended;
  items().ReleaseWhenDone(shelf);
  Socketflow(-1);
  Refill();
}

void DropItem(int shelf) {
  if (!itemsExist()) return;
  ItemRun& run = items();
  Item* found = run.Find(shelf);
  QueuedAddress* queued = found ? nullptr : run.Queued(shelf);
  Flow* f = found ? &found->Flow : queued ? &queued->Flow : nullptr;
  if (!f || (*f != Flow::Queued && *f != Flow::Admitted)) return;
  // Dropped at its start, an admitted item gives its place back too.
  if (*f == Flow::Admitted) run.Sockets -= 1;
  *f = *f == Flow::Queued ? Flow::Dropped : Flow::Ended;
  if (found) run.ReleaseWhenDone(shelf);
  else run.PassedUpTo(run.Done);
  run.Toprocess -= 1;
  Socketflow(0);
  Refill();
}

void WrittenBack(int shelf) {
  Item* found = item(shelf);
  if (!found) return;
  found->WrittenBack = true;
  items().ReleaseWhenDone(shelf);
}

void Socketflow(int delta) {
  ItemRun& run = items();
  run.Sockets += delta;
  if (delta < 0) run.Current += -delta;
  if (!MainView::exists()) return;
  MainView& main = MainView::get();
  main.SetStatusText("Retrieved " + QString::number(run.Current) + " of " + QString::number(run.Toprocess));
  if (run.Current == run.Toprocess && !run.Distributing) {
    run.Current = 0;
    run.Toprocess = 0;
    main.SetStatusShown(false);
    main.SetSpeedShown(false);
  }
}

int Getrow(int shelf) {
  if (!itemsExist() || shelf < 0 || shelf > items().Count || !MainView::exists()) return -1;
  ItemRun& run = items();
  int guess = -1;
  QString category, handle;
  if (const Item* found = run.Find(shelf)) {
    guess = found->Therow;
    category = found->Category;
    handle = found->Handle;
  } else if (const QueuedAddress* queued = run.Queued(shelf)) {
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
  if (selected < 0 || categories->cellTag(selected, 1).toString() != category) return -1;
  RowStore* list = main.Bookmarks;
  if (guess >= 0 && guess <= list->lastIndex() && list->cellTag(guess, 0).toString() == handle) return guess;
  return list->rowOfHandle(handle);
}

}  // namespace Manager

}  // namespace zol
