#pragma once

#include "formats/rtf/BinaryStream.h"

#include <QByteArray>
#include <QColor>

#include <vector>

namespace zol {

// The colour table of one RTF document. RTF's colour numbers are the indexes of c; index 0,
// the automatic colour, always stands for black.
class RtfColor {
 public:
  RtfColor();

  // The colour at index 1 to count(); black for every other index.
  QColor getcolor(qint32 index) const;
  // Replaces the entries with the rest of the table's group, through its closing brace.
  bool parse(BinaryStream& input);
  qint32 count() const { return qint32(c.size()) - 1; }
  void Version() const {}
  // The first index from 1 holding exactly that colour; 0 when none.
  qint32 getid(const QColor& color) const;
  void addcolor(const QColor& color);
  // The table as an RTF colour-table group, with the empty first entry.
  QByteArray getstring() const;

  // A colour from components as a document gives them, each kept between 0 and 255.
  static QColor RGB(qint32 red, qint32 green, qint32 blue);

  std::vector<QColor> c;
};

}  // namespace zol
