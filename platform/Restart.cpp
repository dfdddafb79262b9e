#include "platform/Restart.h"

#include "platform/InstanceChannel.h"
#include "platform/Paths.h"
#include "platform/System.h"

#include <QLocalServer>

namespace zol::platform {

bool relaunchProgram() {
  // A copy that finds the channel's name hands its files over and ends; with the name gone it
  // starts on its own, whether or not this process has ended yet.
  const InstanceChannel channel(applicationDataFolder() + "/Zol Tarnquill");
  QLocalServer::removeServer(channel.serverName());
  return relaunch();
}

Restart& restart() {
  static Restart current{relaunchProgram, [] { endSelf(0); }};
  return current;
}

}  // namespace zol::platform
