/*
 * Reads an RTF colour table into a list, answers lookups by index and by colour, and writes the
 * table back as text. parse expects the input just after the table's opening word and stops after
 * the closing brace or at the end of the input. Entry 0 is the automatic colour, so lookups and
 * output start at 1.
 */
#include "formats/rtf/RtfColor.h"

#include "formats/rtf/RtfModule.h"

#include <algorithm>

namespace zol {

RtfColor::RtfColor() { c.push_back(RGB(0, 0, 0)); }

QColor RtfColor::RGB(qint32 red, qint32 green, qint32 blue) {
  return QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

QColor RtfColor::getcolor(qint32 index) const {
  if (index > 0 && index <= count()) return c[size_t(index)];
  return RGB(0, 0, 0);
}

bool RtfColor::parse(BinaryStream& input) {
  c.clear();
  // The components carry over from one entry to the next: an entry that leaves one out
  // repeats it, and an empty entry repeats the whole colour.
  qint32 red = 0, green = 0, blue = 0;
  QByteArray word;
  while (!input.EndOfFile()) {
    const int ch = input.Read();
    if (ch == '{') {
      RtfModule::RtfIgnoreGroup(input);
    } else if (ch == '}') {
      // The brace also ends an entry: after ";\red255;}" the list holds black, red and red again,
      // so count() gives 2.
      c.push_back(RGB(red, green, blue));
      return true;
    } else if (ch == ';') {
      c.push_back(RGB(red, green, blue));
    } else if (ch == '\\') {
      qint32 param = 0;
      RtfModule::RtfParseCommand(input, word, param);
      if (RtfModule::SameWord(word, "red")) red = param;
      else if (RtfModule::SameWord(word, "green")) green = param;
      else if (RtfModule::SameWord(word, "blue")) blue = param;
    }
    RtfModule::Yield();
  }
  return true;
}

qint32 RtfColor::getid(const QColor& color) const {
  for (qint32 i = 1; i <= count(); ++i) {
    const bool same = c[size_t(i)] == color;
    RtfModule::Yield();
    if (same) return i;
  }
  return 0;
}

void RtfColor::addcolor(const QColor& color) { c.push_back(color); }

QByteArray RtfColor::getstring() const {
  QByteArray text = "{\\colortbl;";
  for (qint32 i = 1; i <= count(); ++i) {
    // The mask drops the alpha byte, leaving for example 0xFF8000 to split into 255, 128 and 0.
    const QRgb rgb = c[size_t(i)].rgb() & 0xFFFFFF;
    text += "\\red" + QByteArray::number((rgb / 65536) % 256) + "\\green" + QByteArray::number((rgb / 256) % 256) +
            "\\blue" + QByteArray::number(rgb % 256) + ";";
    RtfModule::Yield();
  }
  return text + "}";
}

}  // namespace zol
