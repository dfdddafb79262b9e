/*
 * Checks the helpers that cut RTF input into commands, labels and skipped groups, and the stream
 * they read from. Nearly every case pins the position left behind as well as the result, because
 * the next reader starts exactly there.
 */
#include "formats/rtf/RtfModule.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zol;
using namespace zol::RtfModule;

namespace {

struct CommandCase {
  const char* input;  // what follows the backslash
  const char* word;
  qint32 param;
  qint64 position;  // where the stream is left
};

}  // namespace

// A word without digits gets parameter 1, while a symbol leaves the caller's value alone. One
// space after a word is swallowed, a second is text: "b  x" ends at 2. Numbers too large are held
// at the limits of qint32, and "12-3" is consumed whole but gives 12.
TEST(RtfTokenizer, ParseCommandReadsWordsSymbolsAndHexadecimalCharacters) {
  constexpr qint32 kBefore = 77;  // the caller's parameter before the call
  const CommandCase cases[] = {
      {"", "", 1, 0},
      {"'e9x", "'", 0xE9, 3},
      {"'4z", "'", 4, 3},
      {"'z4", "'", 0, 3},
      {"'e", "'", 14, 2},
      {"{rest", "{", kBefore, 1},
      {"\\", "\\", kBefore, 1},
      {"~", "~", kBefore, 1},
      {"\r\n", "\r", kBefore, 1},
      {"b0 x", "b", 0, 3},
      {"b x", "b", 1, 2},
      {"b  x", "b", 1, 2},
      {"fs24\\b", "fs", 24, 4},
      {"fs-12 x", "fs", -12, 6},
      {"fs12-3x", "fs", 12, 6},
      {"fs-", "fs", 0, 3},
      {"par", "par", 1, 3},
      {"fs24", "fs", 24, 4},
      {"par\r\n", "par", 1, 3},
      {"fs99999999999 ", "fs", std::numeric_limits<qint32>::max(), 14},
      {"fs-99999999999 ", "fs", std::numeric_limits<qint32>::min(), 15},
      {"Par;", "Par", 1, 3},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.input);
    BinaryStream stream(QByteArray(c.input));
    // Starts with a stale word, so that the empty input proves it is cleared.
    QByteArray word = "old";
    qint32 param = kBefore;
    RtfParseCommand(stream, word, param);
    EXPECT_EQ(word, QByteArray(c.word));
    EXPECT_EQ(param, c.param);
    EXPECT_EQ(stream.Position(), c.position);
  }
}

TEST(RtfTokenizer, CharacterClasses) {
  EXPECT_TRUE(RtfIsAlpha('a'));
  EXPECT_TRUE(RtfIsAlpha('Z'));
  EXPECT_FALSE(RtfIsAlpha('0'));
  EXPECT_FALSE(RtfIsAlpha(0xE9));
  EXPECT_TRUE(RtfIsNumeric('7'));
  // The minus counts as numeric because it may open a parameter, as in \fs-12.
  EXPECT_TRUE(RtfIsNumeric('-'));
  EXPECT_FALSE(RtfIsNumeric('+'));
}

// The semicolon is consumed, but a backslash or brace is left for the caller, who needs it to go
// on parsing.
TEST(RtfTokenizer, ParseLabelStopsAtSemicolonOrBeforeAControlCharacter) {
  const struct {
    const char* input;
    const char* name;
    qint64 position;
  } cases[] = {
      {"Times;rest", "Times", 6},
      {" Arial;", " Arial", 7},
      {"Ti\\x", "Ti", 2},
      {"a{", "a", 1},
      {"a}", "a", 1},
      {"abc", "abc", 3},
      {"", "", 0},
      {"two\r\nlines;", "two\r\nlines", 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    BinaryStream stream{QByteArray(c.input)};
    EXPECT_EQ(RtfParseLabel(stream), QByteArray(c.name));
    EXPECT_EQ(stream.Position(), c.position);
  }
}

// Escaped braces and \'7d do not count as nesting. The bytes after \bin are skipped unread: "\bin3
// " takes six characters, its data three, then x and the real brace end at 11. A negative length
// skips nothing, and one past the end stops at the end.
TEST(RtfTokenizer, IgnoreGroupSkipsThroughTheClosingBrace) {
  const struct {
    const char* input;  // from just inside the group to skip
    qint64 position;
  } cases[] = {
      {"a{b}c}d", 6},
      {"\\}x}y", 4},
      {"\\{x}y", 4},
      {"\\'7d}z", 5},
      {"\\bin3 }}}x}y", 11},
      {"\\bin-5 }x", 8},
      {"\\bin99999999 }", 14},
      {"{{", 2},
      {"\\", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    BinaryStream stream{QByteArray(c.input)};
    RtfIgnoreGroup(stream);
    EXPECT_EQ(stream.Position(), c.position);
  }
}

// Two digits are a minimum, not a width: 4096 keeps all four of its digits.
TEST(RtfTokenizer, Hex2GivesAtLeastTwoDigits) {
  EXPECT_EQ(Hex2(0), "00");
  EXPECT_EQ(Hex2(15), "0F");
  EXPECT_EQ(Hex2(16), "10");
  EXPECT_EQ(Hex2(255), "FF");
  EXPECT_EQ(Hex2(4096), "1000");
}

TEST(RtfTokenizer, StreamPositionStaysInsideTheInput) {
  BinaryStream stream(QByteArray("abc"));
  stream.SetPosition(-4);
  EXPECT_EQ(stream.Position(), 0);
  stream.SetPosition(1000);
  EXPECT_EQ(stream.Position(), 3);
  EXPECT_TRUE(stream.EndOfFile());
  EXPECT_EQ(stream.Read(), -1);
}
