#include "retrieval/Manager.h"

#include "app/Items.h"
#include "app/Writeback.h"
#include "retrieval/General.h"
#include "retrieval/Sockets.h"

namespace zol::Manager {

std::vector<NetSocket*> NetSockets;
std::vector<FaviconSocket*> FaviconSockets;
QString RunWhat;

void Reset() {
  NetSockets.clear();
  FaviconSockets.clear();
  FaviPicture = QImage();
  FaviMask = QImage();
  RunWhat.clear();
  ResetSockets();
  ForgetRowPictures();
  DropWaitingEntries();
}

void RunGeneral(const QString& job) {
  RunWhat = job;
  (new General(job))->run();
}

}  // namespace zol::Manager
