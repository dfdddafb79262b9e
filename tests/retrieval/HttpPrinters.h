#pragma once

#include "tests/support/Printers.h"

#include <QByteArray>

#include <ostream>

// Bytes shown as text in failure messages, control characters escaped.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
  *os << '"';
  for (char c : bytes.left(400)) {
    if (c == '\r') *os << "\\r";
    else if (c == '\n') *os << "\\n";
    else if ((unsigned char)c < 0x20) *os << "\\x" << std::hex << int((unsigned char)c) << std::dec;
    else *os << c;
  }
  if (bytes.size() > 400) *os << "...(" << bytes.size() << " bytes)";
  *os << '"';
}
