#pragma once

#include <QString>

#include <vector>

namespace zol {
class NetSocket;
class FaviconSocket;
}  // namespace zol

namespace zol::Manager {

// One page socket and one favicon socket per shelf, sized with the shelf table.
extern std::vector<NetSocket*> NetSockets;
extern std::vector<FaviconSocket*> FaviconSockets;

// The job of the background job thread started last.
extern QString RunWhat;

// Starts a background job thread for one job, "Cookies" or "Repairmarks".
void RunGeneral(const QString& job);

// Program start state, for a fresh run in tests.
void Reset();

}  // namespace zol::Manager
