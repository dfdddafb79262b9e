#include "formats/rtf/RtfParser.h"
#include "platform/Fiber.h"
#include "tests/formats/rtf/RecordingTarget.h"
#include "tests/support/Spin.h"

#include <QBuffer>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zol;
using zol::test::RecordingTarget;

namespace {

// Reads text into a recording target; the parser stays for a look at its fields.
struct Read {
  explicit Read(const QByteArray& text) { parser.Parse(text, target); }
  RecordingTarget target;
  RtfParser parser;
};

// The state in force for the character at index i of what was written.
RtfState StateAt(const RecordingTarget& t, qsizetype index) {
  RtfState state;
  qsizetype written = 0;
  size_t states = 0;
  for (const QString& call : t.calls) {
    if (call == QLatin1String("state")) {
      state = t.states[states++];
    } else if (call.startsWith(QLatin1String("write "))) {
      written += call.size() - 6;
      if (written > index) return state;
    }
  }
  ADD_FAILURE() << "no character " << index;
  return state;
}

}  // namespace

TEST(RtfReader, AnEmptyStreamIsPreparedAndFinished) {
  Read r("");
  EXPECT_EQ(r.target.calls, (QStringList{"pre", "post"}));
}

TEST(RtfReader, TextComesByteByByte) {
  Read r("{\\rtf1 Hello}");
  EXPECT_EQ(r.parser.rtfversion, 1);
  EXPECT_EQ(r.target.calls, (QStringList{"pre", "state", "write H", "write e", "write l", "write l", "write o",
                                         "state", "post"}));
}

TEST(RtfReader, WhatItWrites) {
  const struct {
    const char* input;
    QString text;
  } cases[] = {
      // A closing brace without its group ends the document.
      {"{\\rtf1 a}}b", "a"},
      // Line ends and byte 3 are dropped; other bytes are Mac OS Roman characters.
      {"a\r\nb\x03" "c\xe9", QStringLiteral("abc\u00C8")},
      // Raw data after "bin" is skipped; a negative count skips nothing.
      {"\\bin4 ab{}c", "c"},
      {"\\bin-4 ab", "ab"},
      {"\\bin999999999 ab", ""},
      {"a\\par b\\line c\\tab d", "a\rb\rc d"},
      {"a\\cell b\\row c\\sect d\\page e\\~f\\-g\\_h\\:i", "abcdefghi"},
      {"\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote",
       QStringLiteral("\u2014\u2013\u2022\u2018\u2019\u201C\u201D")},
      {"\\{\\}\\\\", "{}\\"},
      {"a\\\nb\\\rc", "a\rb\rc"},
      {"\\'e9\\ansi\\'e9\\mac\\'e9", QStringLiteral("\u00C8\u00E9\u00C8")},
      {"\\ansi\\ansicpg1251 \\'c0", QStringLiteral("\u0410")},
      // A Unicode character and its fallback.
      {"\\u8212\\'97x", QStringLiteral("\u2014x")},
      {"\\u8212?x", QStringLiteral("\u2014x")},
      // A "-" continues the number wherever it stands.
      {"\\u8212-xy", QStringLiteral("\u2014y")},
      {"\\u8212\\par x", QStringLiteral("\u2014x")},
      {"\\u8212 ", QStringLiteral("\u2014")},
      {"\\u-10179\\'3f\\u-8704\\'3f", QString::fromUtf8("\xF0\x9F\x98\x80")},
      // Destinations that never reach the text.
      {"a{\\info{\\title T}{\\author A}}b", "ab"},
      {"a{\\*\\generator Writer;}b", "ab"},
      {"a{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}b", "ab"},
      {"a{\\header H}{\\footer F}{\\footnote N}b", "aNb"},
      {"a{\\pict\\wmetafile8\\picw10 0102}b", "ab"},
      {"a{\\pict\\pngblip\\picw10 89504e47}b", "ab"},
      {"a{\\object\\objemb{\\*\\objdata 01}{\\result r}}b", "ab"},
      // Hidden text is shown.
      {"a{\\v hidden}b", "ahiddenb"},
      {"\\unknown\\zz9 a\\foo-3 b", "ab"},
      {"a\\", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Read r(c.input);
    EXPECT_EQ(r.target.written, c.text);
    EXPECT_EQ(r.target.calls.last(), "post");
  }
}

TEST(RtfReader, AUnicodeCharacterSkipsTheFallbackThatUcCounts) {
  const struct {
    const char* input;
    QString text;
  } cases[] = {
      // Without "uc" one character of fallback follows.
      {"\\u228?b", QStringLiteral("\u00E4b")},
      {"\\u228\\'8ab", QStringLiteral("\u00E4b")},
      // "uc0": nothing to skip, so a word or character right after belongs to the text.
      {"\\uc0\\u228\\u246\\u252 ", QStringLiteral("\u00E4\u00F6\u00FC")},
      {"\\uc0\\u228 b\\u246\\par c", QStringLiteral("\u00E4b\u00F6\rc")},
      {"\\uc0 \\u-10179\\u-8704 x", QString::fromUtf8("\xF0\x9F\x98\x80x")},
      // Two bytes of a double-byte fallback, as hex escapes or plain bytes.
      {"\\uc2\\u12354\\'82\\'a0x", QStringLiteral("\u3042x")},
      {"\\uc2\\u12354??x", QStringLiteral("\u3042x")},
      {"\\uc2\\u12354?xy", QStringLiteral("\u3042y")},
      // A control word, a control symbol and a group each count as one.
      {"\\uc2\\u228\\b\\~x", QStringLiteral("\u00E4x")},
      {"\\uc1\\u228{\\b ab}x", QStringLiteral("\u00E4x")},
      {"\\u228\\bin2 abx", QStringLiteral("\u00E4x")},
      // Line ends are no fallback; the fallback ends with its group.
      {"\\u228\r\n?x", QStringLiteral("\u00E4x")},
      {"{\\uc3\\u228?}x", QStringLiteral("\u00E4x")},
      // "uc" belongs to its group.
      {"{\\uc0\\u228}\\u246?x", QStringLiteral("\u00E4\u00F6x")},
      {"\\uc0{\\uc1\\u228?}\\u246x", QStringLiteral("\u00E4\u00F6x")},
      // A negative count skips nothing; the fallback may end the document.
      {"\\uc-1\\u228?", QStringLiteral("\u00E4?")},
      {"\\uc5\\u228ab", QStringLiteral("\u00E4")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Read r(c.input);
    EXPECT_EQ(r.target.written, c.text);
  }
}

TEST(RtfReader, EveryControlWordHandsOverTheState) {
  Read r("\\zzz\\deftab720 x\\");
  EXPECT_EQ(r.target.calls, (QStringList{"pre", "state", "state", "write x", "state", "post"}));
}

TEST(RtfReader, AGroupEndRestoresTheEnclosingState) {
  Read r("{\\rtf1 {\\b x}y}");
  EXPECT_TRUE(StateAt(r.target, 0).bold);
  EXPECT_FALSE(StateAt(r.target, 1).bold);
}

TEST(RtfReader, ASkippedDestinationLeavesItsGroupsStateCurrent) {
  // The skipped group's brace is read by the skip, so the next brace closes that group's
  // own state and the bold one stays until the brace after it.
  Read r("{\\rtf1{\\b x{\\*\\foo y}z}w}v");
  EXPECT_EQ(r.target.written, "xzwv");
  EXPECT_TRUE(StateAt(r.target, 1).bold);
  EXPECT_TRUE(StateAt(r.target, 2).bold);
  EXPECT_FALSE(StateAt(r.target, 3).bold);
}

TEST(RtfReader, OnOffWordsTurnOnOnlyForOne) {
  const struct {
    const char* word;
    bool RtfState::*flag;
  } words[] = {{"b", &RtfState::bold},       {"i", &RtfState::italic},  {"ul", &RtfState::underline},
               {"outl", &RtfState::outline}, {"shad", &RtfState::shadow}, {"caps", &RtfState::capitals},
               {"smcaps", &RtfState::smallcapitals}};
  const struct {
    const char* param;
    bool on;
  } params[] = {{"", true}, {"1", true}, {"0", false}, {"2", false}, {"-1", false}};
  for (const auto& w : words) {
    for (const auto& p : params) {
      const QByteArray text = QByteArray("\\") + w.word + p.param + " x";
      SCOPED_TRACE(text.constData());
      Read r(text);
      EXPECT_EQ(StateAt(r.target, 0).*w.flag, p.on);
    }
  }
}

TEST(RtfReader, CharacterAndParagraphWords) {
  const struct {
    const char* input;  // followed by the letter x whose state is checked
    std::function<bool(const RtfState&)> check;
  } cases[] = {
      {"\\fs25 ", [](const RtfState& s) { return s.textsize == 12.5; }},
      {"\\fs ", [](const RtfState& s) { return s.textsize == 0.5; }},
      {"\\expnd-2 ", [](const RtfState& s) { return s.expanded == -0.5; }},
      {"\\uld0 ", [](const RtfState& s) { return s.underline; }},
      {"\\uldb0 ", [](const RtfState& s) { return s.underline; }},
      {"\\ulw0 ", [](const RtfState& s) { return s.underline; }},
      {"\\ul\\ulnone ", [](const RtfState& s) { return !s.underline; }},
      {"\\ul\\ul0 ", [](const RtfState& s) { return !s.underline; }},
      {"\\qc ", [](const RtfState& s) { return s.alignment == 2; }},
      {"\\qr ", [](const RtfState& s) { return s.alignment == 3; }},
      {"\\qj ", [](const RtfState& s) { return s.alignment == 4; }},
      {"\\b\\i\\fs30\\qr\\plain ",
       [](const RtfState& s) { return !s.bold && !s.italic && s.textsize == 15 && s.alignment == 3; }},
      {"{\\colortbl;\\red255\\green0\\blue0;}\\b\\fs30\\cf1\\qc\\pard ",
       [](const RtfState& s) {
         return s.bold && s.textsize == 15 && s.foregroundcolor == QColor(255, 0, 0) && s.alignment == 1;
       }},
      // Without a colour table "cf" and "cb" change nothing.
      {"\\cf1\\cb2 ", [](const RtfState& s) { return s.foregroundcolor == QColor(0, 0, 0); }},
      {"{\\colortbl;\\red0\\green0\\blue255;}\\cf1\\cb1\\cf9 ",
       [](const RtfState& s) { return s.foregroundcolor == QColor(0, 0, 0) && s.backgroundcolor == QColor(0, 0, 255); }},
      {"{\\colortbl;\\red0\\green0\\blue255;}\\cf-1 ", [](const RtfState& s) { return s.foregroundcolor == QColor(0, 0, 0); }},
      // Styles apply their words.
      {"{\\stylesheet{\\s1\\b Strong;}}\\s1 ", [](const RtfState& s) { return s.bold; }},
      {"{\\stylesheet{\\s1\\b Strong;}}\\s7 ", [](const RtfState& s) { return !s.bold; }},
      {"\\pc ", [](const RtfState& s) { return s.encoding == RtfState::kWindowsLatin1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Read r(QByteArray(c.input) + "x");
    ASSERT_EQ(r.target.written.right(1), "x");
    EXPECT_TRUE(c.check(StateAt(r.target, r.target.written.size() - 1)));
  }
}

TEST(RtfReader, FontWordsUseTheFontTable) {
  RtfFont::SetFontList([] { return QStringList{"Geneva", "Courier"}; });
  // The default font is set on the table's group state, which stays current after it.
  Read r("{\\rtf1\\deff1{\\fonttbl{\\f0\\fnil\\fcharset77 Mac;}{\\f1\\fmodern Cour;}}a\\deff0 b\\f0 c\\f9 d}");
  RtfFont::SetFontList({});
  EXPECT_EQ(r.parser.defaultfontid, 0);
  EXPECT_EQ(StateAt(r.target, 0).font, "Courier");
  EXPECT_EQ(StateAt(r.target, 1).font, "Courier");
  EXPECT_EQ(StateAt(r.target, 2).font, "Geneva");
  EXPECT_EQ(StateAt(r.target, 2).encoding, RtfState::kMacRoman);
  EXPECT_EQ(StateAt(r.target, 3).font, "System");

  // A table cut short is dropped: "f" then changes nothing.
  Read cut("{\\rtf1{\\fonttbl{\\f0 A;}");
  EXPECT_EQ(cut.parser.fonttable, nullptr);
  EXPECT_EQ(cut.target.calls.last(), "post");
  Read none("\\f0 x");
  EXPECT_EQ(StateAt(none.target, 0).font, "System");
}

TEST(RtfReader, DateAndTimeWordsWriteText) {
  Read r("\\chdate|\\chdpa|\\chtime");
  const QStringList parts = r.target.written.split('|');
  ASSERT_EQ(parts.size(), 3);
  for (const QString& part : parts) EXPECT_FALSE(part.isEmpty());
}

TEST(RtfReader, ARefusingTargetGetsNothingMore) {
  RecordingTarget target;
  target.accept = false;
  RtfParser parser;
  parser.Parse(QByteArray("{\\rtf1 x}"), target);
  EXPECT_EQ(target.calls, QStringList{"pre"});
}

TEST(RtfReader, ACancelEndsTheReadingAndFinishesTheTarget) {
  RecordingTarget target;
  RtfParser parser;
  int asked = 0;
  parser.SetCancelTest([&] { return ++asked > 3; });
  parser.Parse(QByteArray("abcdef"), target);
  EXPECT_EQ(target.written, "abc");
  EXPECT_EQ(target.calls.last(), "post");
}

TEST(RtfReader, ProgressRunsToOneHundred) {
  QProgressBar bar;
  QList<int> values;
  QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) { values << v; });
  RecordingTarget target;
  RtfParser parser;
  parser.SetProgressBar(&bar);
  parser.Parse(QByteArray(1000, 'a'), target);
  EXPECT_EQ(bar.maximum(), 100);
  QList<int> expected;
  for (int i = 1; i <= 100; ++i) expected << i;
  EXPECT_EQ(values, expected);

  values.clear();
  bar.reset();
  RtfParser small;
  small.SetProgressBar(&bar);
  small.Parse(QByteArray(99, 'a'), target);
  EXPECT_TRUE(values.isEmpty());
}

TEST(RtfReader, FromADeviceAndFromAFile) {
  QByteArray text = "{\\rtf1 From a device}";
  QBuffer buffer(&text);
  buffer.open(QIODevice::ReadOnly);
  RecordingTarget fromDevice;
  RtfParser().Parse(buffer, fromDevice);
  EXPECT_EQ(fromDevice.written, "From a device");

  RecordingTarget fromFile;
  EXPECT_FALSE(RtfParser().ParseFile(QStringLiteral(ZOL_RTF_FIXTURES "/no such file.rtf"), fromFile));
  EXPECT_TRUE(fromFile.calls.isEmpty());
  EXPECT_TRUE(RtfParser().ParseFile(QStringLiteral(ZOL_RTF_FIXTURES "/paragraphs.rtf"), fromFile));
  EXPECT_TRUE(fromFile.written.startsWith("First paragraph"));
}

namespace {

// Counts what it is given; for documents too long to record call by call.
class CountingTarget : public RtfTarget {
 public:
  void SetState(const RtfState&) override { ++states; }
  void Write(const QString& text) override { written += text.size(); }
  bool Preprocess() override { return true; }
  bool Postprocess() override {
    finished = true;
    return true;
  }
  void Export(RtfTarget&) override {}
  qsizetype states = 0, written = 0;
  bool finished = false;
};

const QByteArray kLongDocument = "{\\rtf1 " + QByteArray(4000000, 'a') + "}";

}  // namespace

// On the main stack the reader runs no event under its caller, which would let a handler run
// inside itself; a long document is read in a fiber (below).
TEST(RtfReader, OnTheMainStackALongDocumentRunsNoEventUnderItsCaller) {
  QObject context;
  bool fired = false;
  QTimer::singleShot(0, &context, [&] { fired = true; });
  CountingTarget target;
  RtfParser().Parse(kLongDocument, target);
  EXPECT_EQ(target.written, 4000000);
  EXPECT_FALSE(fired) << "pending events ran while the document was read";
}

TEST(RtfReader, InAFiberOtherFibersRunWhileItReads) {
  CountingTarget target;
  int turnsWhileReading = 0;
  Fiber reader([&] { RtfParser().Parse(kLongDocument, target); });
  Fiber other([&] {
    while (!target.finished) {
      if (target.written > 0) ++turnsWhileReading;
      Fiber::yield();
    }
  });
  reader.run();
  other.run();
  ASSERT_TRUE(zol::test::spinUntil([&] { return target.finished && !other.isRunning(); }, 60000));
  EXPECT_EQ(target.written, 4000000);
  EXPECT_GT(turnsWhileReading, 0);
}
