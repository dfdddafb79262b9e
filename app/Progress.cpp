#include "app/Progress.h"

#include "app/EngineRun.h"

namespace zol::Progress {

namespace {
// The one place that asks the run for what it shows of downloads.
Shows& shows() { return EngineRun::get().Shown(); }
}  // namespace

QHash<QString, Shown>& Bar() { return shows().Bar(); }

QString& Boostrow() { return shows().Boostrow(); }

bool& HoldsDownloads() { return shows().HoldsDownloads(); }

}  // namespace zol::Progress
