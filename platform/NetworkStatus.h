#pragma once

#include <optional>

namespace zol::platform {

// Whether the computer has a network connection: an interface that is up and running, not
// the loopback, with an address.
bool networkAvailable();
// Tests answer the question themselves until the run ends; nullopt asks the system again.
void setNetworkAvailableForTesting(std::optional<bool> available);

}  // namespace zol::platform
