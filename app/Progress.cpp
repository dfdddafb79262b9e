#include "app/Progress.h"

#include "app/EngineRun.h"

namespace zol::Progress {

namespace {
// The one place that asks the run for what it shows of downloads.
const ProgressShows& shows() { return EngineRun::get().Shown(); }
}  // namespace

const QHash<QString, Shown>& Bar() { return shows().Bar(); }

const QString& Boostrow() { return shows().Boostrow(); }

bool HoldsDownloads() { return shows().HoldsDownloads(); }

}  // namespace zol::Progress
