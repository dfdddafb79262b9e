/*
 * Looks up the run's page engine on each call and hands out references to its socket tables and
 * job name, so callers change the originals.
 */
#include "retrieval/Manager.h"

#include "app/EngineRun.h"
#include "app/Items.h"
#include "retrieval/General.h"
#include "retrieval/PageEngine.h"

namespace zol::Manager {

std::vector<NetSocket*>& NetSockets() { return EngineRun::get().Pages().NetSockets(); }
std::vector<FaviconSocket*>& FaviconSockets() { return EngineRun::get().Pages().FaviconSockets(); }
QString& RunWhat() { return EngineRun::get().Pages().RunWhat(); }

void RunGeneral(const QString& job) {
  // Holds one name only: a second call replaces it, whether or not the first job has finished.
  RunWhat() = job;
  (new General(job))->run();
}

}  // namespace zol::Manager
