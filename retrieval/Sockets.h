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

// The sockets of a shelf are made when it is admitted, not when it is queued: a long list
// waiting for its turn holds no sockets. The batch leaves the settings here meanwhile.
void PlanSockets(int shelf, const SocketSettings& settings);
// Whether the shelf's page socket is planned, or made, to hand its address to the download
// launcher.
bool PlannedDownload(int shelf);
// Makes the page socket and the favicon socket of a shelf, once, and stores them with it.
// The sockets made here live as long as the run; ResetSockets deletes them.
void MakeSockets(int shelf);
// The item of a shelf has ended and been written back: its sockets go, with the page and
// the answers they hold. Sockets not made here are left alone.
void ReleaseSockets(int shelf);
// The program quits: every connection of the sockets made here ends, and none is made again.
void EndConnections();
// Deletes every socket made here and takes them off their shelves, before the run ends (the
// plans go with the run).
void ResetSockets();

}  // namespace zol
