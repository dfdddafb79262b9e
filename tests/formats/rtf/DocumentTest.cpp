/*
 * Tests the RTF reader together with the field that shows its output. RtfParser reads a document
 * into an RtfEditField, and the tests then ask the field for its text, the formatting at a
 * character and the alignment of a paragraph. Where only the written text matters, a
 * RecordingTarget takes the field's place, and Export replays a filled field into another target.
 * The first tests use fixture files, the next ones the program's own About document, and the last
 * ones cut or malformed input that must neither hang nor crash the reader.
 */
#include "formats/rtf/RtfEditField.h"
#include "formats/rtf/RtfParser.h"
#include "platform/Fiber.h"
#include "tests/formats/rtf/RecordingTarget.h"
#include "tests/support/Spin.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zol;

namespace {

// Uses EXPECT because ASSERT cannot return from a function with a result. A missing fixture is
// reported and yields empty bytes.
QByteArray Fixture(const char* name) {
  QFile file(QStringLiteral(ZOL_RTF_FIXTURES "/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

const QString kAboutPath = QStringLiteral(ZOL_BIN_DIR "/Resources/The Others/About.rtf");

// Documents shown in a field of a window, as the preferences window holds it.
class RtfDocument : public ::testing::Test {
 protected:
  // The window is the parent and deletes the field. The top of 37 set here is checked again after
  // the malformed documents.
  RtfDocument() {
    window.resize(500, 350);
    field = new RtfEditField(&window);
    field->setGeometry(16, 37, 470, 223);
    field->setReadOnly(true);
  }
  // The font list is shared by all fields and parsers, so a test that replaces it must not pass
  // its list on to the next one.
  void TearDown() override { RtfFont::SetFontList({}); }

  void Show(const QByteArray& document) { parser.Parse(document, *field); }

  // The formatting of the first character of the first place where text stands.
  RtfState Of(const QString& text) {
    // indexOf counts from 0 and SetSelStart from 1, so text at index 0 is selected as 1. Only the
    // first match is looked at, so the text asked for must not occur earlier in another format. If
    // it is missing, the failure is recorded and the state at 0 is returned.
    const qsizetype at = field->Text().indexOf(text);
    EXPECT_GE(at, 0) << text.toStdString();
    field->SetSelStart(int(at) + 1);
    return field->GetState();
  }
  // The alignment of the paragraph holding text, as the field lays it out.
  Qt::Alignment AlignmentOf(const QString& text) {
    // The mask drops the vertical flags, so the result can be compared with a plain Qt::AlignLeft.
    for (QTextBlock b = field->document()->begin(); b.isValid(); b = b.next())
      if (b.text().contains(text)) return b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    ADD_FAILURE() << text.toStdString();
    return {};
  }

  QWidget window;
  RtfEditField* field;
  RtfParser parser;
};

}  // namespace

TEST_F(RtfDocument, Paragraphs) {
  Show(Fixture("paragraphs.rtf"));
  EXPECT_EQ(field->Text(),
            "First paragraph, left.\rSecond paragraph, centred.\rThird paragraph, right.\r"
            "Fourth paragraph, justified text shown left.\r\rAfter an empty line,\ra line break within the paragraph.");
  EXPECT_EQ(AlignmentOf("First"), Qt::AlignLeft);
  EXPECT_EQ(AlignmentOf("Second"), Qt::AlignHCenter);
  EXPECT_EQ(AlignmentOf("Third"), Qt::AlignRight);
  // Justified text is laid out flush left.
  EXPECT_EQ(AlignmentOf("Fourth"), Qt::AlignLeft);
  EXPECT_EQ(AlignmentOf("After"), Qt::AlignLeft);
  // Six breaks make seven blocks: the line break inside the last paragraph starts a block like a
  // paragraph end does, and the empty line counts too.
  EXPECT_EQ(field->document()->blockCount(), 7);
}

TEST_F(RtfDocument, CharacterFormatting) {
  // A fixed list makes the result independent of the fonts installed. Only the serif text finds
  // its font here; the mono and missing samples come out as System, like text with no special
  // font.
  RtfFont::SetFontList([] { return QStringList{"DejaVu Sans", "DejaVu Serif"}; });
  Show(Fixture("styles.rtf"));
  EXPECT_EQ(field->Text(),
            "Heading\rPlain bold italic underline all back\rsmall large half\rred blue outside auto\r"
            "serif mono missing\rCAPS SMALL CAPS outline shadow wide narrow");
  const RtfState heading = Of("Heading");
  EXPECT_TRUE(heading.bold);
  EXPECT_EQ(heading.textsize, 16);
  const RtfState plain = Of("Plain");
  EXPECT_FALSE(plain.bold || plain.italic || plain.underline);
  EXPECT_EQ(plain.textsize, 12);
  EXPECT_TRUE(Of("bold").bold);
  EXPECT_TRUE(Of("italic").italic);
  EXPECT_TRUE(Of("underline").underline);
  const RtfState all = Of("all");
  EXPECT_TRUE(all.bold && all.italic && all.underline);
  EXPECT_FALSE(Of("back").bold);
  EXPECT_EQ(Of("small").textsize, 8);
  EXPECT_EQ(Of("large").textsize, 24);
  EXPECT_EQ(Of("half").textsize, 12);
  EXPECT_EQ(Of("red").foregroundcolor, QColor(200, 30, 30));
  EXPECT_EQ(Of("blue").foregroundcolor, QColor(30, 90, 200));
  EXPECT_EQ(Of("outside").foregroundcolor, QColor(0, 0, 0));
  EXPECT_EQ(Of("auto").foregroundcolor, QColor(0, 0, 0));
  EXPECT_EQ(Of("serif").font, "DejaVu Serif");
  EXPECT_EQ(Of("mono").font, "System");
  EXPECT_EQ(Of("missing").font, "System");
  EXPECT_EQ(Of("Plain").font, "System");
  EXPECT_EQ(Of("CAPS").textsize, 12);
  EXPECT_EQ(Of("SMALL").textsize, 12);
  // Small capitals: the S keeps size 12 and the letters after it shrink to 10. Of looks at the
  // first character of its match, so leaving out the S tests the second letter.
  EXPECT_EQ(Of("MALL").textsize, 10);
  EXPECT_TRUE(Of("outline").outline);
  EXPECT_TRUE(Of("shadow").shadow);
  EXPECT_EQ(Of("wide").expanded, 3);
  EXPECT_EQ(Of("narrow").expanded, -3);
}

TEST_F(RtfDocument, SpecialCharacters) {
  Show(Fixture("special.rtf"));
  // The emoji lies outside the 16-bit range and takes two units in a QString, so both halves must
  // arrive in order.
  EXPECT_EQ(field->Text(), QStringLiteral("Hex: \u00E9\u00E8\u00FC\u00A9\u20AC.\r"
                                          "Unicode: \u20AC \u03C0") +
                               QString::fromUtf8("\xF0\x9F\x98\x80") +
                               QStringLiteral(".\r"
                                              "Words: \u2014\u2013\u2022\u2018x\u2019 \u201Cy\u201D.\r"
                                              "Symbols: { } \\ a bcde.\r"
                                              "Mac: \u00E9\u2022."));
}

TEST_F(RtfDocument, HiddenDestinations) {
  Show(Fixture("hidden.rtf"));
  // The two spaces after "Before" are the ones on either side of the skipped group; skipping must
  // not swallow them.
  EXPECT_EQ(field->Text(), "Before  after.\rPicture: done.\rBookmark and object.\rHidden text is shown.");
}

TEST_F(RtfDocument, TableReportMatchesByteForByte) {
  const QString expected = QString::fromLatin1(Fixture("report.txt"));
  test::RecordingTarget target;
  parser.Parse(Fixture("report.rtf"), target);
  EXPECT_EQ(target.written, "Text.");
  // The parser keeps its target after Parse, and Test writes its report there. The document's own
  // text is cleared first, so that only the report is compared.
  target.written.clear();
  parser.Test();
  EXPECT_EQ(target.written, expected);

  // Into the field, as a document's text.
  parser.currenttarget = field;
  // Test does not prepare the field by itself, so the calls that open and close a round of writing
  // are made by hand around it.
  field->Preprocess();
  parser.Test();
  field->Postprocess();
  EXPECT_EQ(field->Text(), expected);

  // A reader that met no tables reports the style sheet and the encoding alone; a skipped
  // character style is entry 222 with no label and no words.
  test::RecordingTarget bare;
  RtfParser plain;
  plain.Parse(QByteArray("{\\stylesheet{\\*\\cs10 \\additive Default Paragraph Font;}}"), bare);
  bare.written.clear();
  plain.Test();
  EXPECT_EQ(bare.written, "\r\rStylesheets\r222 -1\r\r\rEncoding ansi");

  // Nothing was parsed, so there is no target. The call only has to return.
  RtfParser noTarget;
  noTarget.Test();
}

TEST_F(RtfDocument, ExportIntoASecondFieldGivesTheSameDocument) {
  for (const char* name : {"paragraphs.rtf", "styles.rtf", "special.rtf", "hidden.rtf"}) {
    SCOPED_TRACE(name);
    // A new reader for each file, so that fonts, colours and styles of one document cannot reach
    // the next.
    RtfParser reader;
    reader.Parse(Fixture(name), *field);
    RtfEditField second(&window);
    field->Export(second);
    // Stops here on a difference, since the loop below compares character by character and needs
    // texts of equal length.
    ASSERT_EQ(second.Text(), field->Text());
    for (int i = 1; i <= field->Text().size(); ++i) {
      field->SetSelStart(i);
      second.SetSelStart(i);
      EXPECT_EQ(second.GetState(), field->GetState()) << i;
    }
  }
}

TEST_F(RtfDocument, TheProgramsAboutDocument) {
  QFile file(kAboutPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kAboutPath.toStdString();
  parser.Parse(file, *field);
  // Back to the top, because the drawing check below looks for the title in the first rows.
  field->verticalScrollBar()->setValue(0);
  const QString text = field->Text();
  EXPECT_TRUE(text.startsWith("Zol Tarnquill\rVersion 0.4\r")) << text.toStdString();
  const RtfState title = Of("Zol Tarnquill");
  EXPECT_TRUE(title.bold);
  EXPECT_EQ(title.textsize, 18);
  EXPECT_EQ(title.font, "System");
  EXPECT_EQ(AlignmentOf("Zol Tarnquill"), Qt::AlignHCenter);
  // The added "is" skips the title, which has the same name and comes first, and reaches the body
  // text.
  const RtfState body = Of("Zol Tarnquill is");
  EXPECT_FALSE(body.bold);
  EXPECT_EQ(body.textsize, 11);
  EXPECT_EQ(AlignmentOf("Zol Tarnquill is"), Qt::AlignLeft);
  const RtfState heading = Of("Getting started");
  EXPECT_TRUE(heading.bold);
  EXPECT_EQ(heading.textsize, 12);
  EXPECT_TRUE(text.contains(QStringLiteral("\u2022 Paste addresses (Edit \u25B8 Paste), drop them")));
  EXPECT_TRUE(text.contains(QStringLiteral("With \u201CAuto retrieval\u201D on")));
  EXPECT_TRUE(text.contains(QStringLiteral("stored at once\u2014under its base address.")));
  EXPECT_FALSE(text.contains("About Zol Tarnquill")) << "the information group is not shown";
  const RtfState thanks = Of("Thank you");
  EXPECT_EQ(thanks.foregroundcolor, QColor(52, 120, 246));
  EXPECT_EQ(AlignmentOf("Thank you"), Qt::AlignHCenter);
  // A stray control character would mean that something other than text was written to the field.
  for (const QChar c : text) EXPECT_TRUE(c.isPrint() || c == QLatin1Char('\r')) << int(c.unicode());

  // Drawn: dark title text near the top, in the field's own font.
  window.show();
  const QImage picture = field->viewport()->grab().toImage();
  // Counts pixels darker than 100 of 255 in the top 30 rows. An empty field, or a title in a pale
  // colour, would stay at or below 50.
  int dark = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 100;
  EXPECT_GT(dark, 50);
  // The state gives the font as System, while the character format holds the family really used
  // for drawing.
  EXPECT_EQ(field->document()->begin().begin().fragment().charFormat().font().family(), "Liberation Sans");

  // Where it names the program's typeface, it names the face its own text is drawn in.
  QString face;
  for (QTextBlock b = field->document()->begin(); b.isValid() && face.isEmpty(); b = b.next()) {
    // QFontInfo tells which face was matched, which may differ from the one requested. If no
    // paragraph starts this way, face stays empty and the next check fails.
    if (b.text().startsWith("Zol Tarnquill is a")) face = QFontInfo(b.begin().fragment().charFormat().font()).family();
  }
  EXPECT_EQ(face, "Liberation Sans");
  EXPECT_TRUE(text.contains("text is set in " + face)) << text.toStdString();
}

TEST_F(RtfDocument, TheAboutDocumentReadOnAFiber) {
  // The program reads it while its start-up thread builds the preferences window.
  ASSERT_TRUE(parser.ParseFile(kAboutPath, *field));
  const QString onTheMainStack = field->Text();
  bool read = false;
  // Reads into the field that already shows the document. Equal text afterwards also proves that a
  // second reading replaces the first and does not add to it.
  Fiber startup([&] { read = RtfParser().ParseFile(kAboutPath, *field); });
  startup.run();
  // run may return before the fiber has finished, so the result is looked at only once it has
  // stopped.
  ASSERT_TRUE(zol::test::spinUntil([&] { return !startup.isRunning(); }));
  EXPECT_TRUE(read);
  EXPECT_EQ(field->Text(), onTheMainStack);
}

TEST_F(RtfDocument, ATruncatedAboutDocumentShowsWhatCouldBeRead) {
  QFile file(kAboutPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray whole = file.readAll();
  RtfParser reader;
  reader.Parse(whole, *field);
  const QString full = field->Text();
  // Tries every cut, from no bytes at all to all but the last one, each with a new reader.
  for (qsizetype n = 0; n < whole.size(); ++n) {
    RtfParser cut;
    cut.Parse(whole.left(n), *field);
    // If nothing is shown, left(-1) returns the whole empty string, and the check below holds.
    const QString shown = field->Text();
    // A control word cut short can change the last character; all before it is the start
    // of the whole document's text.
    ASSERT_TRUE(full.startsWith(shown.left(shown.size() - 1))) << n;
  }
}

TEST_F(RtfDocument, AMissingFileLeavesTheFieldAsItWas) {
  // A file that cannot be opened must be noticed before the field is emptied, so this text has to
  // remain.
  field->setPlainText("before");
  EXPECT_FALSE(parser.ParseFile(QStringLiteral(ZOL_RTF_FIXTURES "/missing.rtf"), *field));
  EXPECT_EQ(field->Text(), "before");
}

TEST_F(RtfDocument, BadInputEndsWithoutHarm) {
  // A reader that called itself for each group would need 100000 nested calls here and could run
  // out of stack.
  QByteArray deep(100000, '{');
  deep += "deep";
  deep += QByteArray(100000, '}');
  // Each text is only a required beginning, so an empty one asks no more than that reading ends. A
  // negative bin length skips nothing, so "b" still appears after \bin-5, while a length beyond
  // the input may swallow all that follows "a". The control bytes case gives its length, 15,
  // because a zero byte would otherwise end the literal early.
  const struct {
    const char* what;
    QByteArray input;
    QString text;  // what must be shown at the least
  } cases[] = {
      {"opening braces only", "{{{{{\\b abc", "abc"},
      {"closing braces first", "}}}abc", ""},
      {"unmatched closing brace", "{\\rtf1 a}}}}b", "a"},
      {"negative bin", "{\\rtf1 a\\bin-5 b}", "ab"},
      {"huge bin", "{\\rtf1 a\\bin2147483647 b}", "a"},
      {"smallest bin", "{\\rtf1 a\\bin-2147483648 b}", "ab"},
      {"bin past the end", "{\\rtf1 a\\bin99999999999999999999 b}", "a"},
      {"odd unicode", "{\\rtf1 a\\u-1 \\u65535 \\u99999999999 \\u-99999999 \\u0 \\u55296 \\u56320 \\u65532 \\u65020 b}", "a"},
      {"unknown words", "{\\rtf1 \\foo\\bar123 \\zzzz- \\xyz-9-9 a}", "a"},
      {"long word", "{\\rtf1 \\" + QByteArray(100000, 'q') + " a}", "a"},
      {"long number", "{\\rtf1 \\fs" + QByteArray(100000, '9') + " a}", "a"},
      {"nested groups", deep, "deep"},
      {"unclosed nested groups", QByteArray(100000, '{') + "x", "x"},
      {"colour index out of range", "{\\rtf1{\\colortbl;\\red1;}\\cf999 a\\cf-1 b\\cb2147483647 c}", "abc"},
      {"font index out of range", "{\\rtf1{\\fonttbl{\\f0 A;}}\\f999 a\\f-5 b\\deff-7 c}", "abc"},
      {"style index out of range", "{\\rtf1{\\stylesheet{\\s1\\sbasedon1 A;}}\\s-1 a\\s1 b}", "ab"},
      {"tables cut short", "{\\rtf1{\\fonttbl{\\f0", ""},
      {"colour table cut short", "{\\rtf1{\\colortbl;\\red", ""},
      {"style sheet cut short", "{\\rtf1{\\stylesheet{\\s1\\b", ""},
      {"backslash at the end", "{\\rtf1 a\\", "a"},
      {"hex cut short", "{\\rtf1 a\\'", "a"},
      {"huge and negative sizes", "{\\rtf1\\fs2147483647 a\\fs-2147483648 b\\fs0 c\\expnd-2147483648 d}", "abcd"},
      {"control bytes", QByteArray("{\\rtf1 a\0\x01\x7f\xff b}", 15), "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RtfParser reader;
    reader.Parse(c.input, *field);
    EXPECT_TRUE(field->Text().startsWith(c.text)) << field->Text().left(80).toStdString();
    // 37 is the top set by the fixture. Broken input must not leave the field moved.
    EXPECT_EQ(field->y(), 37) << "back in its place";
    // What is shown can be replayed as well.
    test::RecordingTarget replay;
    // Export walks what the field holds, so odd formatting taken from bad input must not stop it
    // or change the text.
    field->Export(replay);
    EXPECT_EQ(replay.written, field->Text());
  }
}
