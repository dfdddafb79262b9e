#include "app/EngineRun.h"

#include "app/Progress.h"
#include "app/Records.h"
#include "platform/RunState.h"

#include <QTimer>
#include <QtGlobal>

namespace zol {

namespace {
EngineRun::Handlers& handlers() {
  static EngineRun::Handlers h;
  return h;
}

EngineRun* instance = nullptr;

QTimer* makeTimer(EngineRun* run, const char* name, int period, void (*action)()) {
  auto* timer = new QTimer(run);
  timer->setObjectName(name);
  timer->setInterval(period);
  if (action) QObject::connect(timer, &QTimer::timeout, run, action);
  return timer;
}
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

EngineRun::EngineRun() : shown_(std::make_unique<Progress::Shows>()) {
  setObjectName("EngineRun");
  // The records keep the items they write back, which are made by now.
  data_ = std::make_unique<Records>(Items);
  // A run without its handlers would admit nothing and never say why.
  if (!handlers().Submitter || !handlers().MakeDownloads || !handlers().MakePages)
    qFatal("The engines were asked for before they were registered");
  // Made in the order the main window made them: the slots, then the timers.
  if (handlers().MakeLookupSlots) handlers().MakeLookupSlots(*this);
  Favsub = makeTimer(this, "Favsub", 1, handlers().Favsub);
  downloads_ = handlers().MakeDownloads(this);
  Submitter = makeTimer(this, "Submitter", 100, handlers().Submitter);
  Resub = makeTimer(this, "Resub", 1, handlers().Resub);
  pages_ = handlers().MakePages(this);
}

EngineRun::~EngineRun() = default;

}  // namespace zol
