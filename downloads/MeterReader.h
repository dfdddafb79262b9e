#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zol {

// curl writes each update of its progress meter in several pieces, each update after a
// carriage return: the pieces are gathered until a meter line is whole.
class MeterReader {
 public:
  // Adds output; true when it completed a meter line, which is then in fields.
  bool Add(const QByteArray& output);
  QStringList fields;  // the line, blanks collapsed and trimmed, split at blanks
  QByteArray pending;  // the start of a line still being written

  // A meter line with its runs of blanks collapsed.
  static QString Filter(QString text);
};

}  // namespace zol
