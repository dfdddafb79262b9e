#include "app/EngineRun.h"

#include "app/Progress.h"
#include "app/Records.h"
#include "platform/RunState.h"

#include <QtGlobal>

namespace zol {

namespace {
EngineRun::Handlers& handlers() {
  static EngineRun::Handlers h;
  return h;
}

EngineRun* instance = nullptr;
}  // namespace

void EngineRun::Register(const Handlers& h) { handlers() = h; }

EngineRun& EngineRun::get() {
  if (!instance) instance = new EngineRun();
  return *instance;
}

bool EngineRun::exists() { return instance != nullptr; }

void EngineRun::Reset() {
  // Taken out first: what its children do on deletion finds no run to report to.
  EngineRun* run = instance;
  instance = nullptr;
  delete run;
  // What the modules kept for the run goes with it.
  platform::RunState::end();
}

EngineRun::EngineRun() : shown_(std::make_unique<ProgressShows>()) {
  setObjectName("EngineRun");
  // The records keep the items they write back, which are made by now.
  data_ = std::make_unique<Records>(Items);
  // A run without its handlers would admit nothing and never say why.
  if (!handlers().MakeDownloads || !handlers().MakePages)
    qFatal("The engines were asked for before they were registered");
  downloads_ = handlers().MakeDownloads(*this);
  pages_ = handlers().MakePages(*this);
}

EngineRun::~EngineRun() {
  // The engines hold the items: they (and the run's other children) end first, in the order
  // they were made, and what they do while they go finds no item and changes no count.
  Items.Close();
  while (!children().isEmpty()) delete children().constFirst();
}

PageEngine& RunPages() { return EngineRun::get().Pages(); }

}  // namespace zol
