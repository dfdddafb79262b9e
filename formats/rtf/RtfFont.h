#pragma once

#include "formats/rtf/BinaryStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zol {

// The font table of one RTF document: four parallel arrays, one entry per index. Index 0
// is a placeholder that no lookup reads; the real entries are 1 to count().
class RtfFont {
 public:
  RtfFont();

  // Reads the rest of the table's group, through its closing brace; false when the input
  // ended first (what was read stays).
  bool parse(BinaryStream& input);
  qint32 count() const { return qint32(id.size()) - 1; }
  // The installed font that shows font number fontId: the document's own font, else the
  // substitute for its family, else "System".
  QString getfont(qint32 fontId) const;
  // The entry's character set (-1 when the document gave none); 0 for an unknown number.
  qint32 getcharset(qint32 fontId) const;
  void Version() const {}
  // The number of the first entry with that name; 0 when none.
  qint32 getid(const QByteArray& fontName) const;
  void addfont(const QByteArray& fontName);
  // The table as an RTF font-table group.
  QByteArray getstring() const;

  // The installed font families, read afresh at every lookup. Tests put their own list in
  // place; an empty function restores the platform's.
  static void SetFontList(std::function<QStringList()> list);

  std::vector<QByteArray> name;
  std::vector<qint32> id;
  std::vector<QByteArray> family;
  std::vector<qint32> charset;

 private:
  qsizetype indexOf(qint32 fontId) const;
  void append(qint32 fontId, qint32 fontCharset, const QByteArray& fontFamily, const QByteArray& fontName);
};

}  // namespace zol
