#include "retrieval/PageEngine.h"

#include "retrieval/FaviconSocket.h"
#include "retrieval/NetSocket.h"

#include <algorithm>
#include <iterator>

namespace zol {

PageEngine::PageEngine(QObject* run) : QObject(run) { setObjectName("PageEngine"); }

SocketSettings PageEngine::planOf(int shelf) const {
  const auto after = std::upper_bound(plans_.cbegin(), plans_.cend(), shelf,
                                      [](int s, const PlannedShelves& plan) { return s < plan.first; });
  if (after == plans_.cbegin() || std::prev(after)->last < shelf) return {};
  return std::prev(after)->settings;
}

void PageEngine::PlanSockets(int shelf, const SocketSettings& settings) {
  if (shelf < 0) return;
  // Shelves are planned in order; one planned again (a batch cut short, its shelves handed out
  // anew) ends the plans of every shelf after it.
  while (!plans_.empty() && plans_.back().first >= shelf) plans_.pop_back();
  if (!plans_.empty() && plans_.back().last >= shelf) plans_.back().last = shelf - 1;
  if (!plans_.empty() && plans_.back().last == shelf - 1 && plans_.back().settings == settings) {
    plans_.back().last = shelf;
  } else {
    plans_.push_back({shelf, shelf, settings});
  }
}

bool PageEngine::PlannedDownload(int shelf) const {
  if (shelf < 0) return false;
  const auto s = static_cast<std::size_t>(shelf);
  if (s < netSockets_.size() && netSockets_[s]) return netSockets_[s]->Downloader;
  return planOf(shelf).downloader;
}

void PageEngine::MakeSockets(int shelf) {
  if (shelf < 0) return;
  const auto s = static_cast<std::size_t>(shelf);
  if (netSockets_.size() <= s) netSockets_.resize(s + 1, nullptr);
  if (faviconSockets_.size() <= s) faviconSockets_.resize(s + 1, nullptr);
  if (netSockets_[s]) return;
  const SocketSettings settings = planOf(shelf);
  auto* page = new NetSocket();
  page->Port = 80;
  page->Downloader = settings.downloader;
  page->Shelf = shelf;
  page->Maxred = settings.maxRedirects;
  page->Cutoff = settings.cutoff;
  auto* favicon = new FaviconSocket();
  favicon->Port = 80;
  favicon->Mode = 2;
  made_.insert(page);
  made_.insert(favicon);
  netSockets_[s] = page;
  faviconSockets_[s] = favicon;
}

void PageEngine::ReleaseSockets(int shelf) {
  if (shelf < 0) return;
  const auto s = static_cast<std::size_t>(shelf);
  // Each may still be inside its own handler: it goes once the event loop is back.
  if (s < netSockets_.size() && made_.erase(netSockets_[s])) {
    netSockets_[s]->deleteLater();
    netSockets_[s] = nullptr;
  }
  if (s < faviconSockets_.size() && made_.erase(faviconSockets_[s])) {
    faviconSockets_[s]->deleteLater();
    faviconSockets_[s] = nullptr;
  }
}

void PageEngine::EndConnections() {
  for (ZolTCP* socket : made_) socket->EndNow();
}

void PageEngine::ResetSockets() {
  if (made_.empty()) return;
  netSockets_.clear();
  faviconSockets_.clear();
  std::unordered_set<ZolTCP*> made;
  made.swap(made_);
  for (ZolTCP* socket : made) delete socket;
}

}  // namespace zol
