#include "downloads/MeterReader.h"

namespace zol {

QString MeterReader::Filter(QString text) {
  text.replace("   ", " ");
  text.replace("  ", " ");
  text.replace("  ", " ");
  return text;
}

namespace {
bool meterLine(const QString& line) { return !line.isEmpty() && line[0].isDigit(); }
}  // namespace

bool MeterReader::Add(const QByteArray& output) {
  // The column heads and curl's closing message are lines of their own that start with no
  // number; a meter line starts with its percentage.
  const QByteArray text = pending + output;
  qsizetype last = text.size() - 1;
  while (last >= 0 && text[last] != '\r' && text[last] != '\n') --last;
  const QByteArray open = text.mid(last + 1);
  const auto take = [this](const QString& found, const QByteArray& rest) {
    fields = found.split(' ');
    pending = rest;
    return true;
  };
  const QString openLine = Filter(QString::fromLocal8Bit(open)).trimmed();
  if (meterLine(openLine) && openLine.count(' ') >= 11) return take(openLine, {});
  qsizetype end = last;
  while (end >= 0) {
    qsizetype start = end - 1;
    while (start >= 0 && text[start] != '\r' && text[start] != '\n') --start;
    const QString piece = Filter(QString::fromLocal8Bit(text.mid(start + 1, end - start - 1))).trimmed();
    if (meterLine(piece)) return take(piece, open);
    end = start;
  }
  pending = open.right(4096);
  return false;
}

}  // namespace zol
