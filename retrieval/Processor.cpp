#include "retrieval/Processor.h"

namespace zol {

Processor::Processor() {
  setBody([this] { Event_Run(); });
  // Each batch owns its thread object; it goes once the batch is taken in.
  connect(this, &Fiber::finished, this, &QObject::deleteLater);
}

void Processor::Run() { run(); }

void Processor::Event_Run() {
  // Taking the batch in (shelves, records, rows) comes with the intake.
}

}  // namespace zol
