#pragma once

#include "formats/rtf/RtfTarget.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zol::test {

// A target that writes down every call it gets, for comparing with what a reader or an
// export should deliver.
class RecordingTarget : public RtfTarget {
 public:
  void SetState(const RtfState& state) override {
    states.push_back(state);
    calls << QStringLiteral("state");
  }
  void Write(const QString& text) override {
    written += text;
    calls << QStringLiteral("write ") + text;
  }
  bool Preprocess() override {
    calls << QStringLiteral("pre");
    return accept;
  }
  bool Postprocess() override {
    calls << QStringLiteral("post");
    return true;
  }
  void Export(RtfTarget&) override {}

  // The calls with runs of writes joined and runs of states counted as one: what a field
  // would lay out.
  QStringList Runs() const {
    QStringList runs;
    for (const QString& call : calls) {
      if (call.startsWith(QLatin1String("write ")) && !runs.isEmpty() && runs.last().startsWith(QLatin1String("write ")))
        runs.last() += call.mid(6);
      else if (call == QLatin1String("state") && !runs.isEmpty() && runs.last() == call)
        continue;
      else
        runs << call;
    }
    return runs;
  }

  bool accept = true;
  QStringList calls;
  QString written;
  std::vector<RtfState> states;
};

}  // namespace zol::test
