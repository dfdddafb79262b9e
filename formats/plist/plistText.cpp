/*
 * Splits property-list bytes into lines, writes lines back, yields to other fibers and recognises
 * the keys of array items; AtEnd must be asked before ReadLine, since an empty line and the end
 * both give an empty string.
 */
#include "formats/plist/plistText.h"

#include "platform/Fiber.h"

#include <QIODevice>

#include <cstdint>

namespace zol {

QString plistTextInput::ReadLine() {
  const qsizetype size = bytes_.size();
  const char* data = bytes_.constData();
  qsizetype end = pos_;
  while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
  const QString line = QString::fromUtf8(data + pos_, end - pos_);
  pos_ = end;
  if (pos_ < size) {
    // Takes both bytes of CR LF at once, so that "a\r\nb" gives two lines without an empty one
    // between.
    if (data[pos_] == '\r' && pos_ + 1 < size && data[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }
  return line;
}

void plistTextOutput::WriteLine(const QString& line) {
  if (!ok_) return;
  QByteArray bytes = line.toUtf8();
  bytes.append('\n');
  if (device_.write(bytes) != bytes.size()) ok_ = false;
}

void plistPause() { Fiber::pauseInFiber(); }

bool plistIsItemKey(const QString& text, qint64* number) {
  const qsizetype n = text.size();
  // Eleven characters hold "-2147483648", the longest Int32, so the sum below cannot overflow 64
  // bits.
  if (n == 0 || n > 11) return false;
  qsizetype i = text.at(0) == u'-' ? 1 : 0;
  if (i == n) return false;
  if (text.at(i) == u'0' && (n - i > 1 || i == 1)) return false;  // "03", "-0"
  qint64 value = 0;
  for (; i < n; ++i) {
    const char16_t c = text.at(i).unicode();
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  if (text.at(0) == u'-') value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  if (number) *number = value;
  return true;
}

}  // namespace zol
