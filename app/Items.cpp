#include "app/Items.h"

#include "app/Box.h"
#include "app/MainView.h"
#include "app/RowStore.h"

#include <QCoreApplication>
#include <QPointer>

namespace zol::Manager {

int Sockets = 0;
int Toprocess = 0;
int Current = 0;
int Distributed = -1;
bool Distributing = false;
bool Needcookies = false;
std::vector<Flow> Flows;

namespace {
Engines s_engines;
// The run's own receiver of queued admissions: a fresh run drops those still pending.
QPointer<QObject> s_runContext;
}  // namespace

void SetEngines(Engines engines) { s_engines = std::move(engines); }

const Engines& engines() { return s_engines; }

void ResizeFlows(int upperBound) { Flows.resize(static_cast<std::size_t>(qMax(0, upperBound + 1)), Flow::Queued); }

void Refill() {
  if (Box::Done >= Box::Count || !MainView::exists() || !s_engines.admit) return;
  if (!s_runContext) s_runContext = new QObject(QCoreApplication::instance());
  QMetaObject::invokeMethod(
      s_runContext.data(), [] { s_engines.admit(); }, Qt::QueuedConnection);
}

void EndItem(int shelf) {
  if (shelf < 0 || static_cast<std::size_t>(shelf) >= Flows.size()) return;
  Flow& f = Flows[static_cast<std::size_t>(shelf)];
  if (f != Flow::Admitted) return;
  f = Flow::Ended;
  Socketflow(-1);
  Refill();
}

void DropItem(int shelf) {
  if (shelf < 0 || static_cast<std::size_t>(shelf) >= Flows.size()) return;
  Flow& f = Flows[static_cast<std::size_t>(shelf)];
  if (f != Flow::Queued && f != Flow::Admitted) return;
  // Dropped at its start, an admitted item gives its place back too.
  if (f == Flow::Admitted) Sockets -= 1;
  f = f == Flow::Queued ? Flow::Dropped : Flow::Ended;
  Toprocess -= 1;
  Socketflow(0);
  Refill();
}

void Socketflow(int delta) {
  Sockets += delta;
  if (delta < 0) Current += -delta;
  if (!MainView::exists()) return;
  MainView& main = MainView::get();
  main.SetStatusText("Retrieved " + QString::number(Current) + " of " + QString::number(Toprocess));
  if (Current == Toprocess && !Distributing) {
    Current = 0;
    Toprocess = 0;
    main.SetStatusShown(false);
    main.SetSpeedShown(false);
  }
}

int Getrow(int shelf) {
  if (shelf < 0 || shelf > Box::Count || !MainView::exists()) return -1;
  MainView& main = MainView::get();
  const int guess = Box::Therow[static_cast<std::size_t>(shelf)];
  RowStore* categories = main.Categories;
  if (categories->rowCount() == 0) return -1;
  const int selected = categories->listIndex();
  if (selected < 0 || categories->cellTag(selected, 1).toString() != Box::Category[shelf]) return -1;
  RowStore* list = main.Bookmarks;
  const QString handle = Box::Handle[shelf];
  if (guess >= 0 && guess <= list->lastIndex() && list->cellTag(guess, 0).toString() == handle) return guess;
  return list->rowOfHandle(handle);
}

void ResetItems() {
  Flows.clear();
  Sockets = Toprocess = Current = 0;
  Distributed = -1;
  Distributing = false;
  Needcookies = false;
  delete s_runContext.data();
}

}  // namespace zol::Manager
