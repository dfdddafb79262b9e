#pragma once

#include <QtGlobal>

namespace zol {

// What a batch gives the page socket of each new shelf.
struct SocketSettings {
  bool downloader = false;
  int maxRedirects = 100;
  qint64 cutoff = 10485760;
  friend bool operator==(const SocketSettings&, const SocketSettings&) = default;
};

// The settings planned alike for the shelves first to last: a batch plans its shelves in
// order, so a long one needs a run or two, not a plan per shelf.
struct PlannedShelves {
  int first = 0;
  int last = -1;
  SocketSettings settings;
};

}  // namespace zol
