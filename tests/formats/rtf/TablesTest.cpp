/*
 * Checks how the RTF font table, colour table and style sheet are read, queried and written back.
 * Font and colour tables are parsed from a stream that begins just after their opening word, so
 * each sample starts in the middle of a group and its last brace closes the table. Style sheets go
 * through a whole RtfParser instead, and a recording target collects the states that applying a
 * style hands over. The installed fonts come from a function shared by all RtfFont objects, which
 * the font tests replace as they go.
 */
#include "formats/rtf/RtfColor.h"
#include "formats/rtf/RtfFont.h"
#include "formats/rtf/RtfParser.h"
#include "tests/formats/rtf/RecordingTarget.h"

#include <gtest/gtest.h>

using namespace zol;

namespace {

// The font list is set through a static call and outlives a test, so TearDown puts the empty one
// back; otherwise the fonts of one test would decide the substitutions in the next.
class RtfFontTable : public ::testing::Test {
 protected:
  void TearDown() override { RtfFont::SetFontList({}); }
  void Installed(const QStringList& fonts) {
    // The lambda holds its own copy of the list, because it is called long after the argument,
    // often a temporary, is gone.
    RtfFont::SetFontList([fonts] { return fonts; });
  }
};

const QColor kBlack(0, 0, 0), kRed(255, 0, 0), kBlue(0, 0, 255);

}  // namespace

TEST_F(RtfFontTable, ReadsEntryGroupsAndLeavesTheStreamAfterTheTable) {
  const QByteArray text = "{\\f0\\froman Times New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}}rest";
  BinaryStream in(text);
  RtfFont table;
  ASSERT_TRUE(table.parse(in));
  // The third closing brace belongs to the table and is consumed too, so the caller goes on
  // directly with the text behind it.
  EXPECT_EQ(in.Position(), text.indexOf("rest"));
  ASSERT_EQ(table.count(), 2);
  // Entries count from 1 in these arrays, while the font numbers in them are whatever the file
  // says: slot 1 holds font 0.
  EXPECT_EQ(table.id[1], 0);
  EXPECT_EQ(table.family[1], "froman");
  EXPECT_EQ(table.name[1], "Times New Roman");
  // -1 records that the entry named no character set, which differs from the explicit 0 of the
  // second font.
  EXPECT_EQ(table.charset[1], -1);
  EXPECT_EQ(table.id[2], 1);
  EXPECT_EQ(table.family[2], "fswiss");
  EXPECT_EQ(table.name[2], "Arial");
  EXPECT_EQ(table.charset[2], 0);

  // The table is not parsed again between these calls: getfont consults the current list each
  // time. It prefers the font's own name, then the substitute for its family, compared without
  // regard to case, then "System".
  Installed({"Times New Roman", "Times"});
  EXPECT_EQ(table.getfont(0), "Times New Roman");
  Installed({"Geneva", "times"});
  EXPECT_EQ(table.getfont(0), "Times");
  Installed({"DejaVu Sans"});
  EXPECT_EQ(table.getfont(0), "System");
  EXPECT_EQ(table.getfont(7), "System");
  EXPECT_EQ(table.getcharset(0), -1);
  EXPECT_EQ(table.getcharset(1), 0);
  // An unknown number gives character set 0, not the -1 of a known font without one.
  EXPECT_EQ(table.getcharset(7), 0);
  EXPECT_EQ(table.getid("arial"), 1);
  EXPECT_EQ(table.getid("Courier"), 0);
}

TEST_F(RtfFontTable, OddlyWrittenTables) {
  Installed({"Geneva"});
  const struct {
    const char* text;  // after "\fonttbl"
    bool complete;
    QList<qint32> ids;
    QList<QByteArray> names;
  } cases[] = {
      // One group for the whole table.
      {"\\f0\\fswiss Helvetica;\\f1\\froman Times;}", true, {0, 1}, {"Helvetica", "Times"}},
      // A group inside an entry is skipped whole.
      {"{\\f0\\fswiss{\\*\\falt Arial}Helvetica;}}", true, {0}, {"Helvetica"}},
      {"{\\f0{\\*\\panose 02020603050405020304}Times;}}", true, {0}, {"Times"}},
      // A hexadecimal character cuts the name; the run after it is the name.
      {"{\\f2\\fnil Caf\\'e9 Sans;}}", true, {2}, {" Sans"}},
      {"{\\f3\\fnil Caf\\'e9;}}", true, {3}, {""}},
      // "f" without digits is font 1.
      {"{\\f\\fnil X;}}", true, {1}, {"X"}},
      // The input ends inside the table: what was read stays.
      {"{\\f0 A;}{\\f1 B", false, {0, 1}, {"A", "B"}},
      {"{\\f0 A;}{\\f1\\", false, {0, 1}, {"A", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    BinaryStream in{QByteArray(c.text)};
    RtfFont table;
    EXPECT_EQ(table.parse(in), c.complete);
    // Must stop the case on a mismatch, since the loop below indexes the arrays by the expected
    // size.
    ASSERT_EQ(table.count(), c.ids.size());
    for (qsizetype i = 0; i < c.ids.size(); ++i) {
      EXPECT_EQ(table.id[size_t(i) + 1], c.ids[i]);
      EXPECT_EQ(table.name[size_t(i) + 1], c.names[i]);
    }
  }
}

TEST_F(RtfFontTable, SubstitutesByFamilyAndAnswersFromTheFirstOfTwoEqualIds) {
  BinaryStream in(QByteArray("{\\f0 Unknown Face;}{\\f0\\fmodern Other;}{\\f1\\fmodern Missing;}}"));
  RtfFont table;
  ASSERT_TRUE(table.parse(in));
  Installed({"Geneva", "Courier"});
  // The first entry has no family and falls to "Geneva". Had the second entry with number 0
  // answered, its \fmodern would have given "Courier", which is installed.
  EXPECT_EQ(table.getfont(0), "Geneva");
  EXPECT_EQ(table.getfont(1), "Courier");
  Installed({});
  EXPECT_EQ(table.getfont(0), "System");
}

TEST_F(RtfFontTable, WritesItselfBackAsRtf) {
  RtfFont table;
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.getstring(), "{\\fonttbl}");
  table.addfont("Helvetica");
  // A font added by name gets the next number, here 1, and a family that suits the name. Its
  // character set 0 is left out of the written text.
  EXPECT_EQ(table.id[1], 1);
  EXPECT_EQ(table.family[1], "fswiss");
  EXPECT_EQ(table.charset[1], 0);
  EXPECT_EQ(table.getstring(), "{\\fonttbl{\\f1\\fswiss Helvetica;}}");

  const QByteArray text = "{\\fonttbl{\\f0\\froman Times;}{\\f1\\fcharset77\\fswiss Helvetica;}}";
  // Skips the nine characters of "{\fonttbl", since parse expects to start behind them.
  BinaryStream in(text.mid(9));
  RtfFont read;
  ASSERT_TRUE(read.parse(in));
  // Equality holds because the sample has the writer's own order, \fcharset before the family, and
  // because a character set of -1 is not written.
  EXPECT_EQ(read.getstring(), text);
  EXPECT_EQ(read.charset[1], -1);
  EXPECT_EQ(read.charset[2], 77);
}

TEST(RtfColorTable, ReadsEntriesWithTheRepeatOfTheClosingBrace) {
  const QByteArray text = ";\\red255\\green0\\blue0;\\red0\\green0\\blue255;}rest";
  BinaryStream in(text);
  RtfColor table;
  ASSERT_TRUE(table.parse(in));
  EXPECT_EQ(in.Position(), text.indexOf("rest"));
  // The vector has four colours but count() gives 3, the highest index. The closing brace ends an
  // entry as a semicolon does, so the last colour is stored twice.
  ASSERT_EQ(table.count(), 3);
  EXPECT_EQ(table.c, (std::vector<QColor>{kBlack, kRed, kBlue, kBlue}));
  EXPECT_EQ(table.getcolor(0), kBlack);
  EXPECT_EQ(table.getcolor(1), kRed);
  EXPECT_EQ(table.getcolor(2), kBlue);
  EXPECT_EQ(table.getcolor(3), kBlue);
  EXPECT_EQ(table.getcolor(4), kBlack);
  EXPECT_EQ(table.getcolor(-1), kBlack);
  // Blue stands at 2 and 3 and the lower index is given. A colour that is not in the table gives
  // 0.
  EXPECT_EQ(table.getid(kBlue), 2);
  EXPECT_EQ(table.getid(QColor(0, 255, 0)), 0);

  const QByteArray written = table.getstring();
  // Entry 0 is written as the bare semicolon, then entries 1 to 3 follow, the repeated blue among
  // them.
  EXPECT_EQ(written, "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green0\\blue255;}");
  BinaryStream again(written.mid(10));
  RtfColor reread;
  reread.parse(again);
  // Reading adds the repeat of the brace again, so the count grows from 3 to 4 with one round of
  // writing and reading.
  EXPECT_EQ(reread.count(), 4);
}

TEST(RtfColorTable, OddlyWrittenTables) {
  const struct {
    const char* text;  // after "\colortbl"
    std::vector<QColor> colors;
  } cases[] = {
      // No empty first entry: index 0 is red, yet asked for it gives black.
      {"\\red255\\green0\\blue0;}", {kRed, kRed}},
      // Components carry over from the entry before.
      {";\\red255;\\green128;}", {kBlack, kRed, QColor(255, 128, 0), QColor(255, 128, 0)}},
      // A nested group is skipped with its words.
      {";{\\red9}\\blue255;}", {kBlack, kBlue, kBlue}},
      // Components out of range stay within 0 to 255; a word without digits is 1.
      {";\\red300\\green-4\\blue;}", {kBlack, QColor(255, 0, 1), QColor(255, 0, 1)}},
      // The input ends: a colour begun but not ended is not added.
      {";\\red255;\\blue9", {kBlack, kRed}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    BinaryStream in{QByteArray(c.text)};
    RtfColor table;
    // Unlike the font table, this one reports success even when the input ends before the closing
    // brace.
    EXPECT_TRUE(table.parse(in));
    EXPECT_EQ(table.c, c.colors);
    EXPECT_EQ(table.getcolor(0), kBlack);
  }
}

TEST(RtfColorTable, ANewTable) {
  RtfColor table;
  EXPECT_EQ(table.count(), 0);
  EXPECT_EQ(table.getcolor(0), kBlack);
  EXPECT_EQ(table.getcolor(1), kBlack);
  EXPECT_EQ(table.getstring(), "{\\colortbl;}");
  // The first added colour lands at index 1, as index 0 stays the black default.
  table.addcolor(kRed);
  EXPECT_EQ(table.getcolor(1), kRed);
  EXPECT_EQ(table.getstring(), "{\\colortbl;\\red255\\green0\\blue0;}");
}

namespace {

// A reader that has read the style sheet of text, with a target that records the states.
struct StyleReader {
  explicit StyleReader(const QByteArray& sheet) { parser.Parse("{\\stylesheet" + sheet + "}", target); }
  // The states that applying a style hands over.
  std::vector<RtfState> Apply(qint32 id) {
    // Drops what parsing or an earlier call recorded, so the result belongs to this style alone.
    target.states.clear();
    parser.ApplyStyle(id);
    return target.states;
  }
  // ApplyStyle takes no target and reports to the one given to Parse. Declared before the parser,
  // it is destroyed after it.
  test::RecordingTarget target;
  RtfParser parser;
};

}  // namespace

TEST(RtfStyleSheet, ReadsEntriesWithTheirWords) {
  StyleReader r("{\\s0\\fs24 Normal;}{\\s1\\sbasedon0\\snext0\\b\\fs32 heading 1;}");
  ASSERT_EQ(r.parser.stylesheets.size(), 2u);
  const RtfStylesheet& normal = r.parser.stylesheets[0];
  EXPECT_EQ(normal.id, 0);
  // 222 stands for no base and -1 for no next style. The words \s, \sbasedon and \snext fill
  // fields of their own and do not appear among the commands.
  EXPECT_EQ(normal.sbasedon, 222);
  EXPECT_EQ(normal.snext, -1);
  EXPECT_EQ(normal.commands, (std::vector<QByteArray>{"fs"}));
  EXPECT_EQ(normal.parameters, (std::vector<qint32>{24}));
  EXPECT_EQ(normal.label, "Normal");
  const RtfStylesheet& heading = r.parser.stylesheets[1];
  EXPECT_EQ(heading.id, 1);
  EXPECT_EQ(heading.sbasedon, 0);
  EXPECT_EQ(heading.snext, 0);
  EXPECT_EQ(heading.commands, (std::vector<QByteArray>{"b", "fs"}));
  EXPECT_EQ(heading.parameters, (std::vector<qint32>{1, 32}));
  EXPECT_EQ(heading.label, "heading 1");

  // The base first, then the style's own words, each handing over a state.
  const std::vector<RtfState> states = r.Apply(1);
  // One state for the base's \fs24 and two for the heading's \b and \fs32. Font sizes are in half
  // points, so 24 becomes 12 and 32 becomes 16.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0].textsize, 12);
  EXPECT_FALSE(states[0].bold);
  EXPECT_TRUE(states[1].bold);
  EXPECT_EQ(states[2].textsize, 16);
  EXPECT_TRUE(r.Apply(5).empty());
}

TEST(RtfStyleSheet, OddEntries) {
  StyleReader r(
      "{\\*\\cs10 \\additive Default Paragraph Font;}"
      "{\\fs20 Plain;}"
      "{\\s2\\sbasedon2\\i Emphasis;}"
      "{\\s4\\sbasedon9\\ul Note;}"
      "{\\s5\\sbasedon1\\snext6\\qc Centred;}"
      "{\\s3\\'c9tiquette;}"
      "{\\s6{\\*\\foo bar}\\b Bold}");
  const auto& s = r.parser.stylesheets;
  ASSERT_EQ(s.size(), 7u);
  // The indices are places in the sheet, not style numbers. The \* entry is skipped, yet keeps a
  // place with default values.
  EXPECT_EQ(s[0].id, 222);
  EXPECT_EQ(s[0].sbasedon, 222);
  EXPECT_TRUE(s[0].commands.empty());
  EXPECT_EQ(s[0].label, "");
  EXPECT_EQ(s[1].id, 222);
  EXPECT_EQ(s[4].sbasedon, 1);
  EXPECT_EQ(s[4].snext, 6);
  EXPECT_EQ(s[5].commands, (std::vector<QByteArray>{"'"}));
  // 0xC9 is 12 * 16 + 9 = 201; the character is kept as a command and is missing from the label.
  EXPECT_EQ(s[5].parameters, (std::vector<qint32>{201}));
  EXPECT_EQ(s[5].label, "tiquette");
  EXPECT_EQ(s[6].commands, (std::vector<QByteArray>{"b"}));
  EXPECT_EQ(s[6].label, "Bold");

  EXPECT_TRUE(r.Apply(0).empty()) << "the plain entry has no number";
  // Style 2 names itself as its base and is still applied just once. Style 4 names a base that
  // does not exist and applies its own word alone.
  auto states = r.Apply(2);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_TRUE(states[0].italic);
  states = r.Apply(4);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_TRUE(states[0].underline);
}

TEST(RtfStyleSheet, ACycleOfBasesIsAppliedOnceRound) {
  StyleReader r("{\\s7\\sbasedon8\\b A;}{\\s8\\sbasedon9\\i B;}{\\s9\\sbasedon7\\ul C;}");
  const std::vector<RtfState> states = r.Apply(7);
  // The walk goes 7, 8, 9 and stops on meeting 7 again. Applying starts at the far end, so
  // underline comes first, then italic, then bold.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_TRUE(states[0].underline && !states[0].italic);
  EXPECT_TRUE(states[1].italic);
  EXPECT_TRUE(states[2].bold);
}

TEST(RtfStyleSheet, ALongChainOfBasesNeedsNoDeepStack) {
  // Numbered from 1000 on, clear of 222, which stands for no base.
  constexpr int kStyles = 100000, kFirst = 1000;
  QByteArray sheet = "{\\s1000\\b Root;}";
  for (int i = kFirst + 1; i < kFirst + kStyles; ++i)
    sheet += "{\\s" + QByteArray::number(i) + "\\sbasedon" + QByteArray::number(i - 1) + "\\fs2 S;}";
  StyleReader r(sheet);
  ASSERT_EQ(r.parser.stylesheets.size(), size_t(kStyles));
  // Asks for style 100999, whose chain reaches back through all 100000 entries; a call nested for
  // each base would go that deep. The root's bold must survive to the last state.
  const std::vector<RtfState> states = r.Apply(kFirst + kStyles - 1);
  ASSERT_EQ(states.size(), size_t(kStyles));
  EXPECT_TRUE(states.back().bold);
}
