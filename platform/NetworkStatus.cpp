#include "platform/NetworkStatus.h"

#include <QNetworkInterface>

namespace zol::platform {

namespace {
std::optional<bool>& override() {
  static std::optional<bool> value;
  return value;
}
}  // namespace

bool networkAvailable() {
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
