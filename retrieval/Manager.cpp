#include "retrieval/Manager.h"

#include "app/EngineRun.h"
#include "app/Items.h"
#include "retrieval/General.h"

namespace zol::Manager {

std::vector<NetSocket*>& NetSockets() { return EngineRun::get().NetSockets; }
std::vector<FaviconSocket*>& FaviconSockets() { return EngineRun::get().FaviconSockets; }
QString& RunWhat() { return EngineRun::get().RunWhat; }

void RunGeneral(const QString& job) {
  RunWhat() = job;
  (new General(job))->run();
}

}  // namespace zol::Manager
