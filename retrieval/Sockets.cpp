#include "retrieval/Sockets.h"

#include "app/EngineRun.h"
#include "retrieval/FaviconSocket.h"
#include "retrieval/NetSocket.h"

#include <unordered_set>
#include <vector>

namespace zol {

void PlanSockets(int shelf, const SocketSettings& settings) {
  if (shelf < 0) return;
  const auto s = static_cast<std::size_t>(shelf);
  std::vector<SocketSettings>& plans = EngineRun::get().SocketPlans;
  if (plans.size() <= s) plans.resize(s + 1);
  plans[s] = settings;
}

bool PlannedDownload(int shelf) {
  if (shelf < 0) return false;
  const auto s = static_cast<std::size_t>(shelf);
  const EngineRun& run = EngineRun::get();
  if (s < run.NetSockets.size() && run.NetSockets[s]) return run.NetSockets[s]->Downloader;
  return s < run.SocketPlans.size() && run.SocketPlans[s].downloader;
}

void MakeSockets(int shelf) {
  if (shelf < 0) return;
  const auto s = static_cast<std::size_t>(shelf);
  EngineRun& run = EngineRun::get();
  if (run.NetSockets.size() <= s) run.NetSockets.resize(s + 1, nullptr);
  if (run.FaviconSockets.size() <= s) run.FaviconSockets.resize(s + 1, nullptr);
  if (run.NetSockets[s]) return;
  const SocketSettings settings = s < run.SocketPlans.size() ? run.SocketPlans[s] : SocketSettings();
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
  std::unordered_set<ZolTCP*> made;
  made.swap(run.MadeSockets);
  for (ZolTCP* socket : made) delete socket;
}

}  // namespace zol
