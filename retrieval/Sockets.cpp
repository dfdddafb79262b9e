#include "retrieval/Sockets.h"


#include "retrieval/FaviconSocket.h"
#include "retrieval/Manager.h"
#include "retrieval/NetSocket.h"

namespace zol {

void MakeSockets(int shelf, const SocketSettings& settings) {
  const auto s = static_cast<std::size_t>(shelf);
  auto* page = new NetSocket();
  page->Port = 80;
  page->Downloader = settings.downloader;
  page->Shelf = shelf;
  page->Maxred = settings.maxRedirects;
  page->Cutoff = settings.cutoff;
  auto* favicon = new FaviconSocket();
  favicon->Port = 80;
  favicon->Mode = 2;
  if (Manager::NetSockets.size() <= s) Manager::NetSockets.resize(s + 1, nullptr);
  if (Manager::FaviconSockets.size() <= s) Manager::FaviconSockets.resize(s + 1, nullptr);
  Manager::NetSockets[s] = page;
  Manager::FaviconSockets[s] = favicon;
}

}  // namespace zol
