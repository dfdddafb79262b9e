#pragma once

#include "formats/rtf/BinaryStream.h"

#include <QByteArray>

#include <vector>

namespace zol {

class RtfParser;

// One entry of a document's style sheet: its number, its base, and the control words that
// make it up, replayed through the reader when the style is applied.
class RtfStylesheet {
 public:
  // The number that stands for no style, as id and as base.
  static constexpr qint32 kNoStyle = 222;

  RtfStylesheet() = default;  // RTFstylesheet

  // Reads the entry from just after its opening brace through its closing brace.
  void Parse(BinaryStream& input);
  // Replays every recorded word, in order, through the reader.
  void Apply(RtfParser& reader) const;
  void Version() const {}

  qint32 sbasedon = kNoStyle;
  qint32 snext = -1;
  std::vector<QByteArray> commands;
  std::vector<qint32> parameters;
  qint32 id = kNoStyle;
  QByteArray label;
};

}  // namespace zol
