#include "formats/framing/ContentLength.h"

#include <gtest/gtest.h>

namespace zol::framing {
namespace {

using Kind = ContentLength::Kind;

// The header lines of one answer, status line left out, and what their Content-Length lines
// announce: one length, none, or one that cannot be trusted.
TEST(ContentLength, IsOneNonNegativeNumberOrCannotBeTrusted) {
  const struct Case {
    QList<QByteArray> lines;
    Kind kind;
    qint64 length;
  } cases[] = {
      {{"Content-Length: 123", "X: y"}, Kind::Length, 123},
      // The number may follow the colon with or without blanks, and blanks may follow it.
      {{"Content-Length:407"}, Kind::Length, 407},
      {{"Content-Length:\t 58 \t"}, Kind::Length, 58},
      {{"CONTENT-length: 77"}, Kind::Length, 77},
      {{"Content-Length: 0"}, Kind::Length, 0},
      {{"Content-Length: 0042"}, Kind::Length, 42},
      {{"Content-Length: 9223372036854775807"}, Kind::Length, 9223372036854775807},
      {{}, Kind::None, 0},
      {{"Server: x"}, Kind::None, 0},
      // Only the header of that name, matched whole.
      {{"X-Content-Length: 5", "Content-Length: 409"}, Kind::Length, 409},
      {{"Content-Length-Range: 5"}, Kind::None, 0},
      {{"Content-Length : 5"}, Kind::None, 0},
      {{" Content-Length: 5"}, Kind::None, 0},
      {{"X-Note: Content-Length: 5"}, Kind::None, 0},
      // The same length twice is one length, on two lines or listed on one.
      {{"Content-Length: 418", "Content-Length: 418"}, Kind::Length, 418},
      {{"Content-Length: 418, 418"}, Kind::Length, 418},
      {{"Content-Length: 418,418", "Content-Length: 418"}, Kind::Length, 418},
      // Lengths that disagree cannot be trusted, whichever comes first.
      {{"Content-Length: 5", "Content-Length: 418"}, Kind::Broken, 0},
      {{"Content-Length: 418", "Content-Length: 5"}, Kind::Broken, 0},
      {{"Content-Length: 4194304", "Content-Length: 4194204"}, Kind::Broken, 0},
      {{"Content-Length: 5, 418"}, Kind::Broken, 0},
      {{"Content-Length: 418", "X: y", "Content-Length: 418, 5"}, Kind::Broken, 0},
      // Nor can what is not one non-negative number within 64 bits, also beside a good line.
      {{"Content-Length: -5"}, Kind::Broken, 0},
      {{"Content-Length: +5"}, Kind::Broken, 0},
      {{"Content-Length: 0x10"}, Kind::Broken, 0},
      {{"Content-Length: 5 5"}, Kind::Broken, 0},
      {{"Content-Length: 5.0"}, Kind::Broken, 0},
      {{"Content-Length: "}, Kind::Broken, 0},
      {{"Content-Length: 5,"}, Kind::Broken, 0},
      {{"Content-Length: 9223372036854775808"}, Kind::Broken, 0},
      {{"Content-Length: 18446744073709551617"}, Kind::Broken, 0},
      {{"Content-Length: 99999999999999999999999"}, Kind::Broken, 0},
      {{"Content-Length: 406", "Content-Length: abc"}, Kind::Broken, 0},
  };
  for (const Case& c : cases) {
    const QByteArray shown = c.lines.join(" | ");
    const ContentLength read = ReadContentLength(c.lines);
    EXPECT_EQ(read.kind, c.kind) << shown.constData();
    EXPECT_EQ(read.length, c.length) << shown.constData();
  }
}

}  // namespace
}  // namespace zol::framing
