#include "retrieval/Sockets.h"

#include "retrieval/FaviconSocket.h"
#include "retrieval/Manager.h"
#include "retrieval/NetSocket.h"

#include <unordered_set>
#include <vector>

namespace zol {

namespace {
std::vector<SocketSettings> s_plans;
// Every socket MakeSockets made and has not released yet: this module owns them.
std::unordered_set<ZolTCP*> s_made;
}  // namespace

void PlanSockets(int shelf, const SocketSettings& settings) {
  if (shelf < 0) return;
  const auto s = static_cast<std::size_t>(shelf);
  if (s_plans.size() <= s) s_plans.resize(s + 1);
  s_plans[s] = settings;
}

bool PlannedDownload(int shelf) {
  if (shelf < 0) return false;
  const auto s = static_cast<std::size_t>(shelf);
  if (s < Manager::NetSockets.size() && Manager::NetSockets[s]) return Manager::NetSockets[s]->Downloader;
  return s < s_plans.size() && s_plans[s].downloader;
}

void MakeSockets(int shelf) {
  if (shelf < 0) return;
  const auto s = static_cast<std::size_t>(shelf);
  if (Manager::NetSockets.size() <= s) Manager::NetSockets.resize(s + 1, nullptr);
  if (Manager::FaviconSockets.size() <= s) Manager::FaviconSockets.resize(s + 1, nullptr);
  if (Manager::NetSockets[s]) return;
  const SocketSettings settings = s < s_plans.size() ? s_plans[s] : SocketSettings();
  auto* page = new NetSocket();
  page->Port = 80;
  page->Downloader = settings.downloader;
  page->Shelf = shelf;
  page->Maxred = settings.maxRedirects;
  page->Cutoff = settings.cutoff;
  auto* favicon = new FaviconSocket();
  favicon->Port = 80;
  favicon->Mode = 2;
  s_made.insert(page);
  s_made.insert(favicon);
  Manager::NetSockets[s] = page;
  Manager::FaviconSockets[s] = favicon;
}

void ReleaseSockets(int shelf) {
  if (shelf < 0) return;
  const auto s = static_cast<std::size_t>(shelf);
  // Each may still be inside its own handler: it goes once the event loop is back.
  if (s < Manager::NetSockets.size() && s_made.erase(Manager::NetSockets[s])) {
    Manager::NetSockets[s]->deleteLater();
    Manager::NetSockets[s] = nullptr;
  }
  if (s < Manager::FaviconSockets.size() && s_made.erase(Manager::FaviconSockets[s])) {
    Manager::FaviconSockets[s]->deleteLater();
    Manager::FaviconSockets[s] = nullptr;
  }
}

void EndConnections() {
  for (ZolTCP* socket : s_made) socket->EndNow();
}

void ResetSockets() {
  std::vector<SocketSettings>().swap(s_plans);
  if (s_made.empty()) return;
  Manager::NetSockets.clear();
  Manager::FaviconSockets.clear();
  std::unordered_set<ZolTCP*> made;
  made.swap(s_made);
  for (ZolTCP* socket : made) delete socket;
}

}  // namespace zol
