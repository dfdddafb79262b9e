#pragma once

#include <QtGlobal>

namespace zol {

// What a batch gives the page socket of each new shelf.
struct SocketSettings {
  bool downloader = false;
  int maxRedirects = 100;
  qint64 cutoff = 10485760;
};

// Makes the page socket and the favicon socket of a shelf and stores them with the shelf.
void MakeSockets(int shelf, const SocketSettings& settings);

}  // namespace zol
