/*
 * Exercises a rich text field both as a receiver and as a source of formatted text. Most cases
 * fill it with Preprocess, then SetState and Write, then Postprocess, and read it back character
 * by character through SetSelStart and GetState. The export cases replay its contents into a
 * recording target or a second field and compare the two sides. Preprocess empties the field, so
 * one field can be refilled within a test. Text written after the last state reaches the document
 * only with WriteBuffer or Postprocess, so a test must call one of them before it looks.
 */
#include "formats/rtf/RtfEditField.h"
#include "formats/rtf/RtfParser.h"
#include "tests/formats/rtf/RecordingTarget.h"

#include <QProgressBar>
#include <QTextBlock>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zol;
using zol::test::RecordingTarget;

namespace {

// A field in a window, as the preferences window holds it.
class RtfField : public ::testing::Test {
 protected:
  RtfField() {
    window.resize(500, 350);
    field = new RtfEditField(&window);
    field->setGeometry(16, 37, 470, 223);
  }

  // The formatting of character i, counting from 1, as the field reports it.
  RtfState At(int i) {
    // Moves the selection as a side effect, so a check of SelStart has to come before any call to
    // this.
    field->SetSelStart(i);
    return field->GetState();
  }

  static RtfState Bold() {
    RtfState s;
    s.bold = true;
    return s;
  }

  QWidget window;
  RtfEditField* field;
};

}  // namespace

TEST_F(RtfField, LiesBelowItsWindowWhileItIsFilled) {
  field->setPlainText("old text");
  ASSERT_TRUE(field->Preprocess());
  EXPECT_EQ(field->Text(), "");
  // One pixel past the window's height of 350, so nothing of the field shows until Postprocess
  // puts it back at 37.
  EXPECT_EQ(field->y(), 351);
  field->Write("new");
  ASSERT_TRUE(field->Postprocess());
  EXPECT_EQ(field->y(), 37);
  EXPECT_EQ(field->Text(), "new");
}

TEST_F(RtfField, ARunIsInsertedOnceTheNextStateArrives) {
  field->Preprocess();
  field->SetState(Bold());
  field->Write("a");
  field->Write("b");
  // Both writes are held back under the bold state; the next SetState inserts them together as one
  // run, before the new state applies.
  EXPECT_EQ(field->Text(), "");
  field->SetState(RtfState());
  EXPECT_EQ(field->Text(), "ab");
  field->Write("c");
  EXPECT_EQ(field->Text(), "ab");
  field->WriteBuffer();
  // The second call finds nothing pending and must not insert "c" again.
  field->WriteBuffer();
  EXPECT_EQ(field->Text(), "abc");
  EXPECT_TRUE(At(1).bold);
  EXPECT_TRUE(At(2).bold);
  EXPECT_FALSE(At(3).bold);
}

TEST_F(RtfField, CapitalsAndSmallCapitals) {
  // The input is "AbB1", so only its second character is a small letter. Small capitals raise it
  // to "B" and shrink it, 12 to 10, 10 to 8 and 24 to 20, which fits five sixths cut to a whole
  // number. Capitals alone keep the size, and with both flags set the small capitals decide.
  const struct {
    bool capitals, smallcapitals;
    double size;
    QString text;
    QList<int> sizes;
  } cases[] = {
      {false, true, 12, "ABB1", {12, 10, 12, 12}},
      {false, true, 10, "ABB1", {10, 8, 10, 10}},
      {false, true, 24, "ABB1", {24, 20, 24, 24}},
      {true, false, 12, "ABB1", {12, 12, 12, 12}},
      {true, true, 12, "ABB1", {12, 10, 12, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.size));
    field->Preprocess();
    RtfState s;
    s.capitals = c.capitals;
    s.smallcapitals = c.smallcapitals;
    s.textsize = c.size;
    field->SetState(s);
    field->Write("AbB1");
    field->Postprocess();
    EXPECT_EQ(field->Text(), c.text);
    for (int i = 0; i < c.sizes.size(); ++i) EXPECT_EQ(At(i + 1).textsize, c.sizes[i]) << i;
  }
}

TEST_F(RtfField, StateValuesAsTheFieldShowsThem) {
  // Each case changes a default state and checks what comes back, which may differ from what went
  // in. Alignment 4 returns as 1, spacing keeps only its sign as 3, 0 or -3, and sizes lose their
  // fraction, so 10.5 gives 10 and 0.5 gives 0.
  const struct {
    std::function<void(RtfState&)> set;
    std::function<bool(const RtfState&)> shown;
  } cases[] = {
      {[](RtfState& s) { s.alignment = 4; }, [](const RtfState& s) { return s.alignment == 1; }},
      {[](RtfState& s) { s.alignment = 3; }, [](const RtfState& s) { return s.alignment == 3; }},
      {[](RtfState& s) { s.alignment = 2; }, [](const RtfState& s) { return s.alignment == 2; }},
      {[](RtfState& s) { s.expanded = 0.25; }, [](const RtfState& s) { return s.expanded == 3; }},
      {[](RtfState& s) { s.expanded = -0.5; }, [](const RtfState& s) { return s.expanded == -3; }},
      {[](RtfState& s) { s.expanded = 0; }, [](const RtfState& s) { return s.expanded == 0; }},
      {[](RtfState& s) { s.textsize = 10.5; }, [](const RtfState& s) { return s.textsize == 10; }},
      {[](RtfState& s) { s.textsize = 0.5; }, [](const RtfState& s) { return s.textsize == 0; }},
      {[](RtfState& s) { s.textsize = 1e9; }, [](const RtfState& s) { return s.textsize == 1e9; }},
      {[](RtfState& s) { s.font = "Geneva"; }, [](const RtfState& s) { return s.font == "Geneva"; }},
      {[](RtfState& s) { s.foregroundcolor = QColor(1, 2, 3); },
       [](const RtfState& s) { return s.foregroundcolor == QColor(1, 2, 3); }},
      {[](RtfState& s) { s.outline = s.shadow = s.underline = s.italic = true; },
       [](const RtfState& s) { return s.outline && s.shadow && s.underline && s.italic && !s.bold; }},
      // Not shown by the field.
      {[](RtfState& s) { s.backgroundcolor = QColor(9, 9, 9); },
       [](const RtfState& s) { return s.backgroundcolor == QColor(0, 0, 0); }},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    field->Preprocess();
    RtfState s;
    cases[i].set(s);
    field->SetState(s);
    field->Write("x");
    field->Postprocess();
    EXPECT_TRUE(cases[i].shown(At(1)));
  }
}

TEST_F(RtfField, WhatItDraws) {
  field->Preprocess();
  RtfState s;
  s.font = "System";
  s.textsize = 9000;
  s.expanded = 1;
  field->SetState(s);
  field->Write("x");
  field->Postprocess();
  // Looks at the format stored in the document, since GetState reports the requested values
  // instead: a size of 1e9 is reported unchanged above, while 9000 is drawn here at the maximum.
  const QTextCharFormat format = field->document()->begin().begin().fragment().charFormat();
  EXPECT_EQ(format.font().family(), "Liberation Sans");
  EXPECT_EQ(format.font().pixelSize(), RtfEditField::kMaxShownSize);
  EXPECT_GT(format.fontLetterSpacing(), 0);
}

TEST_F(RtfField, ExportReplaysTextAndStateChanges) {
  const auto exported = [this] {
    RecordingTarget t;
    field->Export(t);
    return t.calls;
  };
  field->Preprocess();
  field->Postprocess();
  // Even an empty field hands over one state and one empty write, so a target receives formatting
  // when there is no text.
  EXPECT_EQ(exported(), (QStringList{"pre", "state", "write ", "post"}));

  field->Preprocess();
  field->Write("abc");
  field->Postprocess();
  // Text goes out one character per write, with a state only at the start and where the formatting
  // changes.
  EXPECT_EQ(exported(), (QStringList{"pre", "state", "write a", "write b", "write c", "post"}));

  field->Preprocess();
  field->SetState(RtfState());
  field->Write("ab");
  field->SetState(Bold());
  field->Write("cd");
  field->Postprocess();
  RecordingTarget t;
  field->Export(t);
  EXPECT_EQ(t.calls, (QStringList{"pre", "state", "write a", "write b", "state", "write c", "write d", "post"}));
  EXPECT_FALSE(t.states[0].bold);
  EXPECT_TRUE(t.states[1].bold);
  // Four characters were written, and the export has to leave the selection at their end although
  // it visits each of them.
  EXPECT_EQ(field->SelStart(), 4);

  RecordingTarget refusing;
  refusing.accept = false;
  field->Export(refusing);
  // A target that returns false from Preprocess gets no state, no text and no Postprocess.
  EXPECT_EQ(refusing.calls, QStringList{"pre"});
}

TEST_F(RtfField, ExportShowsSpacingAsItsDirectionOnly) {
  field->Preprocess();
  RtfState s;
  // The amounts are lost on the way through the field: -0.25 comes out as -3 and 7 as 3.
  s.expanded = -0.25;
  field->SetState(s);
  field->Write("a");
  s.expanded = 7;
  field->SetState(s);
  field->Write("b");
  field->Postprocess();
  RecordingTarget t;
  field->Export(t);
  ASSERT_EQ(t.states.size(), 2u);
  EXPECT_EQ(t.states[0].expanded, -3);
  EXPECT_EQ(t.states[1].expanded, 3);
}

TEST_F(RtfField, ExportProgressAndCancel) {
  field->Preprocess();
  field->Write(QString(1000, 'a'));
  field->Postprocess();
  QProgressBar bar;
  QList<int> values;
  QObject::connect(&bar, &QProgressBar::valueChanged, [&](int v) { values << v; });
  field->SetProgressBar(&bar);
  RecordingTarget t;
  field->Export(t);
  EXPECT_EQ(values, (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));

  int asked = 0;
  // The fifth question is the first one answered with true, and five characters are out by then,
  // which fits a question asked after each write. A cancelled export still finishes its target
  // with Postprocess.
  field->SetCancelTest([&] { return ++asked > 4; });
  RecordingTarget cancelled;
  field->Export(cancelled);
  EXPECT_EQ(cancelled.written, "aaaaa");
  EXPECT_EQ(cancelled.calls.last(), "post");
}

TEST_F(RtfField, ExportIntoASecondFieldGivesTheSameTextAndFormatting) {
  RtfParser parser;
  parser.Parse(QByteArray("{\\rtf1{\\colortbl;\\red200\\green0\\blue0;}\\qc\\b\\fs36 Title\\b0\\par"
                          "\\pard\\fs20 plain {\\i italic} {\\ul under} {\\cf1 red} {\\outl out} {\\shad sh}"
                          " {\\expnd4 wide} {\\expnd-4 narrow} {\\scaps x}{\\smcaps Small}\\par\\par"
                          "\\qr right\\par\\qj just}"),
               *field);
  // As a local child of the window it is destroyed before the window is, and a Qt child removes
  // itself from its parent then.
  RtfEditField second(&window);
  field->Export(second);
  // Stops the test on a difference, because the loop below uses one length for both fields.
  ASSERT_EQ(second.Text(), field->Text());
  for (int i = 1; i <= field->Text().size(); ++i) {
    SCOPED_TRACE(i);
    field->SetSelStart(i);
    second.SetSelStart(i);
    EXPECT_EQ(second.GetState(), field->GetState());
  }
  // Two paragraph ends in a row leave an empty paragraph, which has no character for the loop
  // above to compare. Its alignment and size can only be seen on the block.
  for (QTextBlock a = field->document()->begin(), b = second.document()->begin(); a.isValid();
       a = a.next(), b = b.next()) {
    ASSERT_TRUE(b.isValid());
    EXPECT_EQ(a.blockFormat().alignment(), b.blockFormat().alignment()) << a.text().toStdString();
    EXPECT_EQ(a.charFormat().intProperty(QTextFormat::FontPixelSize),
              b.charFormat().intProperty(QTextFormat::FontPixelSize));
  }
}

// Every run in a new format used to re-lay its whole paragraph out, so a paragraph of many
// format changes took time with the square of their number.
TEST_F(RtfField, ManyFormatChangesInOneParagraphAreLaidOutOnce) {
  QByteArray rtf = "{\\rtf1\\mac ";
  constexpr int kRuns = 4000;
  // Even runs add a plain "y" and odd runs a bold "x", so character 1 is plain and character 2
  // bold.
  for (int i = 0; i < kRuns; ++i) rtf += i % 2 ? "\\b x" : "\\b0 y";
  rtf += "}";
  int changes = 0;
  QObject::connect(field->document(), &QTextDocument::contentsChange, [&] { ++changes; });
  RtfParser parser;
  parser.Parse(rtf, *field);
  EXPECT_EQ(field->Text().size(), kRuns);
  // The bound is fixed while the paragraph has 4000 runs, so inserting the runs as separate
  // document changes fails here.
  EXPECT_LE(changes, 3);
  field->SetSelStart(2);
  EXPECT_TRUE(field->GetState().bold);
  field->SetSelStart(1);
  EXPECT_FALSE(field->GetState().bold);
}
