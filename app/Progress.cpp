#include "app/Progress.h"

#include "app/EngineRun.h"

namespace zol {

namespace Progress {

struct Shows {
  QHash<QString, Shown> byHandle;
  QString boosted;
  bool downloads = false;
};

namespace {
Shows& shows() {
  EngineRun& run = EngineRun::get();
  if (!run.Shown) run.Shown.reset(new Shows);
  return *run.Shown;
}
}  // namespace

QHash<QString, Shown>& Bar() { return shows().byHandle; }

QString& Boostrow() { return shows().boosted; }

bool& HoldsDownloads() { return shows().downloads; }

void EndShows::operator()(Shows* shows) const { delete shows; }

}  // namespace Progress

}  // namespace zol
