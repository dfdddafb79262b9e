#include "app/Progress.h"

#include "platform/RunState.h"

namespace zol::Progress {

namespace {
struct Shows {
  QHash<QString, Shown> byHandle;
  QString boosted;
  bool downloads = false;
};
}  // namespace

QHash<QString, Shown>& Bar() { return platform::RunState::of<Shows>().byHandle; }

QString& Boostrow() { return platform::RunState::of<Shows>().boosted; }

bool& HoldsDownloads() { return platform::RunState::of<Shows>().downloads; }

}  // namespace zol::Progress
