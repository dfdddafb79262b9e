/*
 * Keeps the page and favicon sockets of each shelf in the engine run, along with the settings
 * planned for them. PlanSockets records settings as runs of shelves, and MakeSockets later reads
 * them to build a shelf's pair, so a plan made after that no longer reaches the pair. The run's
 * MadeSockets set decides ownership: a socket is deleted here only while it is in that set, and
 * leaves it first.
 */
#include "retrieval/Sockets.h"

#include "app/EngineRun.h"
#include "retrieval/FaviconSocket.h"
#include "retrieval/NetSocket.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace zol {

struct SocketPlanRun {
  std::vector<PlannedShelves> shelves;
};

// Stands after the struct's definition because deleting an incomplete type would not destroy the
// vector inside.
void EndSocketPlanRun::operator()(SocketPlanRun* plans) const { delete plans; }

namespace {
// The settings planned for the shelf; the default for a shelf never planned.
SocketSettings planOf(const EngineRun& run, int shelf) {
  if (!run.SocketPlans) return {};
  const std::vector<PlannedShelves>& plans = run.SocketPlans->shelves;
  // Finds the first plan that begins after the shelf, so only the one before it can hold the
  // shelf. With plans 0-4 and 8-9, shelf 6 lands on 0-4, whose last is below 6, and gets the
  // default.
  const auto after = std::upper_bound(plans.cbegin(), plans.cend(), shelf,
                                      [](int s, const PlannedShelves& plan) { return s < plan.first; });
  if (after == plans.cbegin() || std::prev(after)->last < shelf) return {};
  return std::prev(after)->settings;
}
}  // namespace

void PlanSockets(int shelf, const SocketSettings& settings) {
  if (shelf < 0) return;
  EngineRun& run = EngineRun::get();
  if (!run.SocketPlans) run.SocketPlans.reset(new SocketPlanRun);
  std::vector<PlannedShelves>& plans = run.SocketPlans->shelves;
  // Shelves are planned in order; one planned again (a batch cut short, its shelves handed out
  // anew) ends the plans of every shelf after it.
  while (!plans.empty() && plans.back().first >= shelf) plans.pop_back();
  // With 0-9 planned, planning 5 again cuts the run to 0-4; equal settings then stretch it to 0-5,
  // others add a run 5-5.
  if (!plans.empty() && plans.back().last >= shelf) plans.back().last = shelf - 1;
  if (!plans.empty() && plans.back().last == shelf - 1 && plans.back().settings == settings) {
    plans.back().last = shelf;
  } else {
    plans.push_back({shelf, shelf, settings});
  }
}

bool PlannedDownload(int shelf) {
  if (shelf < 0) return false;
  const auto s = static_cast<std::size_t>(shelf);
  const EngineRun& run = EngineRun::get();
  // A socket already made answers for itself, since its shelf may have been planned anew since.
  if (s < run.NetSockets.size() && run.NetSockets[s]) return run.NetSockets[s]->Downloader;
  return planOf(run, shelf).downloader;
}

void MakeSockets(int shelf) {
  if (shelf < 0) return;
  const auto s = static_cast<std::size_t>(shelf);
  EngineRun& run = EngineRun::get();
  if (run.NetSockets.size() <= s) run.NetSockets.resize(s + 1, nullptr);
  if (run.FaviconSockets.size() <= s) run.FaviconSockets.resize(s + 1, nullptr);
  // A second call keeps the existing pair, which may be mid-transfer.
  if (run.NetSockets[s]) return;
  const SocketSettings settings = planOf(run, shelf);
  auto* page = new NetSocket();
  page->Port = 80;
  page->Downloader = settings.downloader;
  page->Shelf = shelf;
  page->Maxred = settings.maxRedirects;
  page->Cutoff = settings.cutoff;
  auto* favicon = new FaviconSocket();
  favicon->Port = 80;
  favicon->Mode = 2;
  run.MadeSockets.insert(page);
  run.MadeSockets.insert(favicon);
  run.NetSockets[s] = page;
  run.FaviconSockets[s] = favicon;
}

void ReleaseSockets(int shelf) {
  // No run holds no socket.
  if (shelf < 0 || !EngineRun::exists()) return;
  const auto s = static_cast<std::size_t>(shelf);
  EngineRun& run = EngineRun::get();
  // Each may still be inside its own handler: it goes once the event loop is back.
  if (s < run.NetSockets.size() && run.MadeSockets.erase(run.NetSockets[s])) {
    // A null slot is never in the set, so releasing a shelf twice does nothing.
    run.NetSockets[s]->deleteLater();
    run.NetSockets[s] = nullptr;
  }
  if (s < run.FaviconSockets.size() && run.MadeSockets.erase(run.FaviconSockets[s])) {
    run.FaviconSockets[s]->deleteLater();
    run.FaviconSockets[s] = nullptr;
  }
}

void EndConnections() {
  if (!EngineRun::exists()) return;
  for (ZolTCP* socket : EngineRun::get().MadeSockets) socket->EndNow();
}

void ResetSockets() {
  if (!EngineRun::exists()) return;
  EngineRun& run = EngineRun::get();
  if (run.MadeSockets.empty()) return;
  run.NetSockets.clear();
  run.FaviconSockets.clear();
  // The set is emptied before the deletions, so nothing reached from a destructor can find a
  // socket half gone or disturb the loop.
  std::unordered_set<ZolTCP*> made;
  made.swap(run.MadeSockets);
  for (ZolTCP* socket : made) delete socket;
}

}  // namespace zol
