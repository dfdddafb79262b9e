/*
 * Checks the formatting state on its own, without a parser or a target. The encoding links most
 * cases: SetEncoding picks it from a control word and its number, and Decode reads single bytes
 * through it, while DecodeUnicode gives the same character with or without one. Input that has no
 * character yields an empty string.
 */
#include "formats/rtf/RtfState.h"

#include <gtest/gtest.h>

using namespace zol;

TEST(RtfState, ANewStateIsPlainTwelvePointBlackSystemText) {
  const RtfState s;
  EXPECT_EQ(s.font, "System");
  EXPECT_EQ(s.textsize, 12.0);
  EXPECT_EQ(s.foregroundcolor, QColor(0, 0, 0));
  EXPECT_EQ(s.backgroundcolor, QColor(0, 0, 0));
  EXPECT_EQ(s.alignment, 1);
  EXPECT_EQ(s.encoding, 0);
  EXPECT_EQ(s.nativeencoding, 0);
  EXPECT_EQ(s.expanded, 0);
  EXPECT_FALSE(s.bold || s.italic || s.underline || s.outline || s.shadow || s.capitals || s.smallcapitals);
}

TEST(RtfState, SetPlainKeepsFontSizeAlignmentAndEncoding) {
  RtfState s;
  s.font = "Geneva";
  // Size and alignment differ from the defaults of 12 and 1, so a value that is kept can be told
  // from one that was reset.
  s.textsize = 9;
  s.alignment = 2;
  s.encoding = RtfState::kWindowsLatin1;
  s.bold = s.italic = s.underline = s.outline = s.shadow = s.capitals = s.smallcapitals = true;
  s.expanded = 2;
  s.SetPlain();
  EXPECT_EQ(s.font, "Geneva");
  EXPECT_EQ(s.textsize, 9);
  EXPECT_EQ(s.alignment, 2);
  EXPECT_EQ(s.encoding, RtfState::kWindowsLatin1);
  EXPECT_FALSE(s.bold || s.italic || s.underline || s.outline || s.shadow || s.capitals || s.smallcapitals);
  EXPECT_EQ(s.expanded, 0);
}

TEST(RtfState, CharacterSetWordsChooseTheEncoding) {
  // Where before and after are equal, the word must leave the encoding alone, as code page 437
  // does with Greek already set. The words "mac" and "ansi" choose by name and ignore their
  // number, here 5.
  const struct {
    const char* keyword;
    qint32 value;
    qint32 before;
    qint32 after;
  } cases[] = {
      {"mac", 5, RtfState::kWindowsLatin1, RtfState::kMacRoman},
      {"ansi", 5, 0, RtfState::kWindowsLatin1},
      {"pc", 0, 0, RtfState::kWindowsLatin1},
      {"pca", -1, 0, RtfState::kWindowsLatin1},
      {"deflang", 1252, 0, 0},
      {"ansicp", 1252, 0, RtfState::kWindowsLatin1},
      {"ansicp", 1250, 0, RtfState::kWindowsLatin2},
      {"ansicp", 1251, 0, RtfState::kWindowsCyrillic},
      {"ansicp", 866, 0, RtfState::kDosRussian},
      {"ansicp", 1361, 0, RtfState::kWindowsKoreanJohab},
      {"ansicp", 437, RtfState::kWindowsGreek, RtfState::kWindowsGreek},
      {"ansicp", 850, 0, 0},
      {"ansicp", 1200, 0, 0},
      {"fcharset", 0, 0, RtfState::kWindowsLatin1},
      {"fcharset", 77, RtfState::kWindowsLatin1, RtfState::kMacRoman},
      {"fcharset", 136, 0, RtfState::kBig5},
      {"fcharset", 128, RtfState::kWindowsLatin1, RtfState::kWindowsLatin1},
      {"fcharset", 238, 0, 0},
      {"fcharset", -1, RtfState::kWindowsLatin1, RtfState::kWindowsLatin1},
      {"utf8", 0, RtfState::kWindowsLatin1, RtfState::kWindowsLatin1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " " + std::to_string(c.value));
    RtfState s;
    s.encoding = c.before;
    s.SetEncoding(c.keyword, c.value);
    EXPECT_EQ(s.encoding, c.after);
  }
}

TEST(RtfState, DecodeReadsTheByteInTheDocumentsEncoding) {
  RtfState s;
  // No encoding: the byte is taken as Mac OS Roman already.
  EXPECT_EQ(s.Decode(0xE9), QString(QChar(0x00C8)));
  // The same é is byte 0x8E here and byte 0xE9 in Windows Latin 1 below, so mixing up the two
  // tables shows at once.
  EXPECT_EQ(s.Decode(0x8E), QString(QChar(0x00E9)));
  s.encoding = RtfState::kWindowsLatin1;
  EXPECT_EQ(s.Decode(0xE9), QString(QChar(0x00E9)));
  // Windows Latin 1 has an em dash at 0x97, where ISO 8859-1 has a control character.
  EXPECT_EQ(s.Decode(0x97), QString(QChar(0x2014)));
  s.encoding = RtfState::kWindowsCyrillic;
  EXPECT_EQ(s.Decode(0xC0), QString(QChar(0x0410)));
  s.encoding = RtfState::kWindowsVietnamese;
  EXPECT_EQ(s.Decode('a'), "a");
  // A lead byte of a two-byte code page is no character on its own.
  s.encoding = RtfState::kDosJapanese;
  EXPECT_EQ(s.Decode(0x82), "");
  // An encoding the system cannot convert drops the character.
  s.encoding = 0x7777;
  EXPECT_EQ(s.Decode(0x41), "");
}

TEST(RtfState, DecodeUnicodeGivesTheCodePoint) {
  RtfState s;
  EXPECT_EQ(s.DecodeUnicode(8212), QString(QChar(0x2014)));
  s.encoding = RtfState::kWindowsLatin1;
  EXPECT_EQ(s.DecodeUnicode(8212), QString(QChar(0x2014)));
  // Numbers up to 255 are code points too and do not pass through the byte encoding.
  EXPECT_EQ(s.DecodeUnicode(233), QString(QChar(0x00E9)));
  // Above 32767 RTF counts down from 65536.
  EXPECT_EQ(s.DecodeUnicode(-4064), QString(QChar(0xF020)));
  // A code point above 0xFFFF becomes a surrogate pair, so this one character takes two QChar
  // units.
  EXPECT_EQ(s.DecodeUnicode(0x1F600), QString::fromUtf8("\xF0\x9F\x98\x80"));
  // Adding 65536 would give 25536, a valid code point, but -40000 lies below the signed 16-bit
  // range and yields nothing. The next value is one past the last Unicode code point, 0x10FFFF.
  EXPECT_EQ(s.DecodeUnicode(-40000), "");
  EXPECT_EQ(s.DecodeUnicode(0x110000), "");
}
