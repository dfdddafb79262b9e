#include "formats/framing/ContentLength.h"

#include <QByteArrayView>

#include <limits>
#include <optional>

namespace zol::framing {

namespace {

// The name is matched whole: "X-Content-Length" is another header.
bool isContentLength(QByteArrayView name) { return name.compare("Content-Length", Qt::CaseInsensitive) == 0; }

// Digits alone within 64 bits, blanks around them aside: no sign, no base, nothing after.
std::optional<qint64> lengthNumber(QByteArrayView text) {
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && (text[from] == ' ' || text[from] == '\t')) ++from;
  while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t')) --to;
  if (from == to) return std::nullopt;
  qint64 value = 0;
  for (qsizetype i = from; i < to; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const int digit = text[i] - '0';
    if (value > (std::numeric_limits<qint64>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

ContentLength ReadContentLength(const QList<QByteArray>& headerLines) {
  ContentLength found;
  for (const QByteArray& line : headerLines) {
    const qsizetype colon = line.indexOf(':');
    if (colon < 0 || !isContentLength(QByteArrayView(line).first(colon))) continue;
    for (const QByteArray& item : line.mid(colon + 1).split(',')) {
      const std::optional<qint64> value = lengthNumber(item);
      if (!value || (found.kind == ContentLength::Kind::Length && found.length != *value)) {
        return {ContentLength::Kind::Broken, 0};
      }
      found = {ContentLength::Kind::Length, *value};
    }
  }
  return found;
}

}  // namespace zol::framing
