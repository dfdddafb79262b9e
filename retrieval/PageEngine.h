#pragma once

#include "retrieval/Sockets.h"

#include <QObject>
#include <QString>

#include <unordered_set>
#include <vector>

namespace zol {

class DNSLookup1;
class FaviconSocket;
class NetSocket;
class ZolTCP;

// The page engine of one run: the look-up queues, the page socket and favicon socket of each
// shelf, the settings a batch leaves for the shelves not admitted yet, every socket made and not
// released yet, and the background job started last. The run makes it once, as a child, and it
// ends with the run.
class PageEngine : public QObject {
  Q_OBJECT

 public:
  explicit PageEngine(QObject* run);

  // ---- The look-up queues ----
  // Shelves waiting for a new host look-up after a redirect to another host; favicon fetches
  // waiting for a free favicon look-up. New entries go in front, the oldest is served first.
  std::vector<int>& Relookups() { return relookups_; }
  std::vector<FaviconSocket*>& Favlookups() { return favlookups_; }
  // Every page look-up made and not answered yet; each is a child of the run.
  std::vector<DNSLookup1*>& Lookups() { return lookups_; }

  // ---- The sockets of the shelves ----
  // The sockets of a shelf are made when it is admitted, not when it is queued: a long list
  // waiting for its turn holds no sockets. The batch leaves the settings here meanwhile.
  void PlanSockets(int shelf, const SocketSettings& settings);
  // Whether the shelf's page socket is planned, or made, to hand its address to the download
  // launcher.
  bool PlannedDownload(int shelf) const;
  // Makes the page socket and the favicon socket of a shelf, once, and stores them with it.
  // The sockets made here live as long as the run; ResetSockets deletes them.
  void MakeSockets(int shelf);
  // The item of a shelf has ended and been written back: its sockets go, with the page and
  // the answers they hold. Sockets not made here are left alone.
  void ReleaseSockets(int shelf);
  // The program quits: every connection of the sockets made here ends, and none is made again.
  void EndConnections();
  // Deletes every socket made here and takes them off their shelves, before the run ends.
  void ResetSockets();
  // The page socket and favicon socket of each shelf, sized with the shelf table.
  std::vector<NetSocket*>& NetSockets() { return netSockets_; }
  std::vector<FaviconSocket*>& FaviconSockets() { return faviconSockets_; }

  // ---- Background jobs ----
  // The job of the background job thread started last.
  QString& RunWhat() { return runWhat_; }

 private:
  // The settings planned for the shelf; the default for a shelf never planned.
  SocketSettings planOf(int shelf) const;

  std::vector<int> relookups_;
  std::vector<FaviconSocket*> favlookups_;
  std::vector<DNSLookup1*> lookups_;
  std::vector<NetSocket*> netSockets_;
  std::vector<FaviconSocket*> faviconSockets_;
  std::vector<PlannedShelves> plans_;  // in shelf order
  std::unordered_set<ZolTCP*> made_;
  QString runWhat_;
};

}  // namespace zol
