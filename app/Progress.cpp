#include "app/Progress.h"

#include "platform/RunState.h"

namespace zol::Progress {

namespace {
struct Bars {
  QHash<QString, Shown> byHandle;
};
}  // namespace

QHash<QString, Shown>& Bar() { return platform::RunState::of<Bars>().byHandle; }

}  // namespace zol::Progress
