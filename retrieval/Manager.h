#pragma once

#include <QString>

#include <vector>

namespace zol {
class NetSocket;
class FaviconSocket;
}  // namespace zol

namespace zol::Manager {

// The run's page socket and favicon socket of each shelf, sized with the shelf table (the run
// is made on first use).
std::vector<NetSocket*>& NetSockets();
std::vector<FaviconSocket*>& FaviconSockets();

// The job of the background job thread the run started last.
QString& RunWhat();

// Starts a background job thread for one job, "Cookies" or "Repairmarks".
void RunGeneral(const QString& job);

}  // namespace zol::Manager
