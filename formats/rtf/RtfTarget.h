#pragma once

#include "formats/rtf/RtfState.h"

#include <QString>

namespace zol {

// Where the RTF reader delivers a document: text in the formatting of the last state given.
class RtfTarget {
 public:
  virtual ~RtfTarget() = default;

  // The formatting of all text written after it; the target keeps its own copy.
  virtual void SetState(const RtfState& state) = 0;
  // Text added at the end in the current formatting; a carriage return ends a paragraph.
  virtual void Write(const QString& text) = 0;
  // Called once before the first byte is read; false stops the reader at once.
  virtual bool Preprocess() = 0;
  // Called once after the last byte, however the reading ended.
  virtual bool Postprocess() = 0;
  // Replays the target's own content into another target.
  virtual void Export(RtfTarget& target) = 0;
};

}  // namespace zol
