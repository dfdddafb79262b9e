/*
 * Provides the byte-level steps that the RTF readers share. The scanning functions start at the
 * stream's current position and leave it at the next byte the caller has to handle, so a byte read
 * too far is put back. Input that ends early is not reported: they return what they have, and the
 * caller tests for the end.
 */
#include "formats/rtf/RtfModule.h"

#include "platform/Fiber.h"

#include <limits>

namespace zol::RtfModule {

namespace {

bool isDigit(int c) { return c >= '0' && c <= '9'; }

int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A decimal number at the start of text: an optional "-", then digits up to the first byte
// that cannot continue it. Values beyond 32 bits stay at the nearest limit.
qint32 decimalValue(const QByteArray& text) {
  qsizetype i = 0;
  const bool negative = !text.isEmpty() && text[0] == '-';
  if (negative) ++i;
  qint64 value = 0;
  // One above the largest qint32, so that -2147483648 still fits. Clamping inside the loop keeps
  // the multiplication by 10 within 64 bits however many digits come; a positive result is lowered
  // to 2147483647 at the end.
  constexpr qint64 kLimit = qint64(std::numeric_limits<qint32>::max()) + 1;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<qint32>::max()) value = std::numeric_limits<qint32>::max();
  return static_cast<qint32>(value);
}

}  // namespace

bool RtfIsAlpha(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool RtfIsNumeric(int c) { return isDigit(c) || c == '-'; }

void RtfParseCommand(BinaryStream& stream, QByteArray& word, qint32& param) {
  word.clear();
  if (stream.EndOfFile()) {
    param = 1;
    return;
  }
  int c = stream.Read();
  if (c == '\'') {
    word = "'";
    int value = 0;
    bool valid = true;
    // Both bytes are consumed even when they are no digits. "e9" gives 14 * 16 + 9 = 233; "4g"
    // keeps the 4.
    for (int i = 0; i < 2 && !stream.EndOfFile(); ++i) {
      const int digit = hexValue(stream.Read());
      if (digit < 0) valid = false;
      if (valid) value = value * 16 + digit;
    }
    param = value;
    return;
  }
  if (!RtfIsAlpha(c)) {
    word = QByteArray(1, char(c));
    return;
  }
  word.append(char(c));
  // True while c holds a byte that was read but belongs to neither word nor number. After "fs24" a
  // backslash is such a byte and goes back for the caller; when the input ends first, nothing is
  // put back.
  bool inHand = false;
  while (!stream.EndOfFile()) {
    c = stream.Read();
    if (!RtfIsAlpha(c)) {
      inHand = true;
      break;
    }
    word.append(char(c));
  }
  QByteArray number;
  if (inHand && RtfIsNumeric(c)) {
    number.append(char(c));
    inHand = false;
    while (!stream.EndOfFile()) {
      c = stream.Read();
      if (!RtfIsNumeric(c)) {
        inHand = true;
        break;
      }
      number.append(char(c));
    }
  }
  param = number.isEmpty() ? 1 : decimalValue(number);
  if (inHand && c != ' ') stream.SetPosition(stream.Position() - 1);
}

QByteArray RtfParseLabel(BinaryStream& stream) {
  QByteArray name;
  while (!stream.EndOfFile()) {
    const int c = stream.Read();
    if (c == ';') return name;
    if (c == '\\' || c == '{' || c == '}') {
      // The caller must see these bytes itself to keep its brace count right.
      stream.SetPosition(stream.Position() - 1);
      return name;
    }
    name.append(char(c));
  }
  return name;
}

void RtfIgnoreGroup(BinaryStream& stream) {
  int depth = 1;
  QByteArray word;
  qint32 param = 0;
  while (!stream.EndOfFile()) {
    const int c = stream.Read();
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (c == '\\') {
      // Reading the whole command keeps an escaped brace from counting as the start or end of a
      // group.
      RtfParseCommand(stream, word, param);
      if (SameWord(word, "bin")) SkipBinary(stream, param);
    }
    if (depth == 0) return;
    Yield();
  }
}

QString Hex2(qint32 n) {
  const QString digits = QString::number(quint32(n), 16).toUpper();
  return n < 16 ? QLatin1Char('0') + digits : digits;
}

bool SameWord(const QByteArray& word, const char* other) {
  return word.compare(other, Qt::CaseInsensitive) == 0;
}

void SkipBinary(BinaryStream& stream, qint32 count) {
  // The blank after the word is already consumed, so the data starts here. A "bin" without a
  // number has count 1 and skips one byte.
  if (count > 0) stream.SetPosition(stream.Position() + count);
}

void Yield() { Fiber::pauseInFiber(); }

}  // namespace zol::RtfModule
