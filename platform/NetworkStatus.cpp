/*
 * Tells whether the machine is online from the state of its network interfaces, unless a test has
 * stored an answer in the run's RunState, which goes when the run ends.
 */
#include "platform/NetworkStatus.h"

#include "platform/RunState.h"

#include <QNetworkInterface>

namespace zol::platform {

namespace {
// A test's answer, kept for its run.
struct NetworkOverride {
  std::optional<bool> value;
};

std::optional<bool>& override() { return RunState::of<NetworkOverride>().value; }
}  // namespace

bool networkAvailable() {
  // A stored false is an answer too: this tests whether the optional is filled, not the bool in
  // it.
  if (override()) return *override();
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    const auto flags = i.flags();
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
        flags.testFlag(QNetworkInterface::IsLoopBack)) {
      continue;
    }
    if (!i.addressEntries().isEmpty()) return true;
  }
  return false;
}

void setNetworkAvailableForTesting(std::optional<bool> available) { override() = available; }

}  // namespace zol::platform
