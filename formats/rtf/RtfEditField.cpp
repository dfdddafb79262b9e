#include "formats/rtf/RtfEditField.h"

#include "formats/rtf/RtfModule.h"
#include "platform/Fonts.h"

#include <QPen>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <climits>

namespace zol {

namespace {

// The selection style as the field keeps it in each character's format. The font name and
// the size are kept as given, apart from what is drawn, so that they read back unchanged.
enum Property : int {
  kFontName = QTextFormat::UserProperty + 1,
  kTextSize,
  kTextColor,
  kOutline,
  kShadow,
  kExtend,
  kCondense,
};

constexpr int kDefaultSize = 12;

// What the field draws for the selection style of a format. Outlined text is drawn hollow;
// a shadow is kept but not drawn, as the text field has no shadowed type.
void drawnStyle(QTextCharFormat& format) {
  if (format.hasProperty(kFontName))
    format.setFontFamilies(QStringList{platform::fontFamily(format.stringProperty(kFontName))});
  if (format.hasProperty(kTextSize))
    format.setProperty(QTextFormat::FontPixelSize,
                       std::clamp(format.intProperty(kTextSize), 1, RtfEditField::kMaxShownSize));
  const QColor color = format.hasProperty(kTextColor) ? format.colorProperty(kTextColor) : QColor(Qt::black);
  if (format.boolProperty(kOutline)) {
    format.setTextOutline(QPen(color, 1));
    format.setForeground(QBrush(Qt::transparent));
  } else {
    format.clearProperty(QTextFormat::TextOutline);
    if (format.hasProperty(kTextColor)) format.setForeground(QBrush(color));
  }
  const bool extend = format.boolProperty(kExtend);
  const bool condense = format.boolProperty(kCondense);
  if (extend || condense) {
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(extend ? 1.0 : -1.0);
  } else {
    format.clearProperty(QTextFormat::FontLetterSpacingType);
    format.clearProperty(QTextFormat::FontLetterSpacing);
  }
}

bool isParagraphBreak(QChar c) {
  // The characters a text document turns into a paragraph end.
  return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c.unicode() == 0xFDD0 ||
         c.unicode() == 0xFDD1;
}

}  // namespace

RtfEditField::RtfEditField(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  QFont systemFont(platform::fontFamily(QStringLiteral("System")));
  systemFont.setPixelSize(kDefaultSize);
  setFont(systemFont);
  document()->setDefaultFont(systemFont);
  // Filled by the reader, never edited: no undo history for every run and state.
  document()->setUndoRedoEnabled(false);
}

QTextCursor& RtfEditField::Cursor() {
  if (cursor_.isNull() || cursor_.document() != document()) {
    cursor_ = QTextCursor(document());
    cursor_.movePosition(QTextCursor::End);
  }
  return cursor_;
}

// --- The output target -------------------------------------------------------------------

void RtfEditField::SetState(const RtfState& state) {
  WriteBuffer();
  currentstate = state;
  // The whole selection style at once: the reader hands over a state after every control
  // word, so this is the field's busiest path.
  typing_.setProperty(kFontName, state.font);
  typing_.setProperty(kTextSize, int(std::clamp(state.textsize, double(INT_MIN), double(INT_MAX))));
  typing_.setProperty(kTextColor, state.foregroundcolor);
  typing_.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
  typing_.setFontItalic(state.italic);
  typing_.setFontUnderline(state.underline);
  typing_.setProperty(kOutline, state.outline);
  typing_.setProperty(kShadow, state.shadow);
  typing_.setProperty(kExtend, state.expanded > 0);
  typing_.setProperty(kCondense, state.expanded < 0);
  drawnStyle(typing_);
  SetSelAlignment(state.alignment < 4 ? state.alignment : 1);
}

void RtfEditField::Write(const QString& text) { buffer += text; }

void RtfEditField::WriteBuffer() {
  if (buffer.isEmpty()) return;
  if (currentstate.smallcapitals) {
    for (const QChar c : buffer) {
      const QChar upper = c.toUpper();
      if (upper == c) {
        SetSelText(QString(c));
      } else {
        const int size = SelTextSize();
        // The smallest whole size not below four fifths of the size.
        const qint64 reduced = size > 0 ? (qint64(size) * 4 + 4) / 5 : qint64(size) * 4 / 5;
        SetSelTextSize(int(reduced));
        SetSelText(QString(upper));
        SetSelTextSize(size);
      }
      RtfModule::Yield();
    }
  } else if (currentstate.capitals) {
    QString upper = buffer;
    for (QChar& c : upper) c = c.toUpper();
    SetSelText(upper);
  } else {
    SetSelText(buffer);
  }
  buffer.clear();
}

bool RtfEditField::Preprocess() {
  oldtop = y();
  // Out of sight while it is filled; a field that is a window of its own stays put.
  if (!isWindow()) move(x(), window()->height() + 1);
  EndFill();
  clear();
  fill_ = QTextCursor(document());
  fill_.beginEditBlock();
  cursor_ = QTextCursor(document());
  typing_ = QTextCharFormat();
  buffer.clear();
  currentstate = RtfState();
  return true;
}

bool RtfEditField::Postprocess() {
  WriteBuffer();
  EndFill();
  if (!isWindow()) move(x(), oldtop);
  return true;
}

void RtfEditField::EndFill() {
  if (fill_.isNull()) return;
  if (fill_.document() == document()) fill_.endEditBlock();
  fill_ = QTextCursor();
}

// --- Export ------------------------------------------------------------------------------

RtfState RtfEditField::GetState() {
  RtfState state;
  state.font = SelTextFont();
  state.textsize = SelTextSize();
  state.foregroundcolor = SelTextColor();
  state.bold = SelBold();
  state.italic = SelItalic();
  state.underline = SelUnderline();
  state.outline = SelOutline();
  state.shadow = SelShadow();
  state.expanded = SelExtend() ? 3.0 : SelCondense() ? -3.0 : 0;
  state.alignment = SelAlignment();
  return state;
}

bool RtfEditField::StyleChanged(const RtfState& state) {
  if (SelTextFont() != state.font) return true;
  if (state.textsize != SelTextSize()) return true;
  if (state.foregroundcolor != SelTextColor()) return true;
  if (state.bold != SelBold() || state.italic != SelItalic() || state.underline != SelUnderline() ||
      state.outline != SelOutline() || state.shadow != SelShadow())
    return true;
  switch (int(state.expanded)) {
    case 3:
      if (!SelExtend()) return true;
      break;
    case 0:
      if (SelExtend() || SelCondense()) return true;
      break;
    case -3:
      if (!SelCondense()) return true;
      break;
    default:
      break;
  }
  if (state.alignment == 4) return SelAlignment() != 1;
  return SelAlignment() != state.alignment;
}

void RtfEditField::Export(RtfTarget& target) {
  if (progress) progress->setMaximum(100);
  if (!target.Preprocess()) return;
  // Read once: a target that writes into this same field must not change what is read.
  const QString text = Text();
  SetSelStart(1);
  RtfState last = GetState();
  target.SetState(last);
  target.Write(text.left(1));
  for (qsizetype i = 2; i <= text.size() && !UserCancelled(); ++i) {
    if (progress && i % 100 == 0) progress->setValue(int(i * 100 / text.size()));
    SetSelStart(int(i));
    if (StyleChanged(last)) {
      last = GetState();
      target.SetState(last);
    }
    target.Write(QString(text[i - 1]));
    RtfModule::Yield();
  }
  target.Postprocess();
  setTextCursor(Cursor());
}

// --- The styled edit field ---------------------------------------------------------------

QString RtfEditField::Text() const {
  QString text;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    if (block != document()->begin()) text += QLatin1Char('\r');
    text += block.text();
  }
  return text;
}

int RtfEditField::SelStart() const { return cursor_.isNull() ? 0 : cursor_.position(); }

QTextCharFormat RtfEditField::FormatAt(int position) {
  const int last = document()->characterCount() - 1;
  position = std::clamp(position, 0, std::max(0, last));
  const QTextBlock block = document()->findBlock(position);
  // A paragraph end carries the format its paragraph break was inserted with, which is
  // the format of the paragraph after it.
  if (position < last && position == block.position() + block.length() - 1) return block.next().charFormat();
  QTextCursor reader(document());
  reader.setPosition(std::min(position + 1, last));
  return reader.charFormat();
}

void RtfEditField::SetSelStart(int position) {
  QTextCursor& c = Cursor();
  const int last = document()->characterCount() - 1;
  c.setPosition(std::clamp(position, 0, std::max(0, last)));
  typing_ = c.position() > 0 ? FormatAt(c.position() - 1) : QTextCharFormat();
}

void RtfEditField::SetSelText(const QString& text) {
  QTextCursor& c = Cursor();
  QString run;
  const auto flush = [&] {
    if (!run.isEmpty()) c.insertText(run, typing_);
    run.clear();
  };
  // One paragraph end for each break character, a carriage return and a line feed alike.
  for (const QChar ch : text) {
    if (isParagraphBreak(ch)) {
      flush();
      c.insertBlock(c.blockFormat(), typing_);
    } else {
      run += ch;
    }
  }
  flush();
}

void RtfEditField::SetTyping(int property, const QVariant& value) {
  typing_.setProperty(property, value);
  drawnStyle(typing_);
}

bool RtfEditField::TypingFlag(int property) const { return typing_.boolProperty(property); }

QString RtfEditField::SelTextFont() const {
  return typing_.hasProperty(kFontName) ? typing_.stringProperty(kFontName) : QStringLiteral("System");
}

int RtfEditField::SelTextSize() const {
  return typing_.hasProperty(kTextSize) ? typing_.intProperty(kTextSize) : kDefaultSize;
}
void RtfEditField::SetSelTextSize(int size) { SetTyping(kTextSize, size); }

QColor RtfEditField::SelTextColor() const {
  return typing_.hasProperty(kTextColor) ? typing_.colorProperty(kTextColor) : QColor(0, 0, 0);
}

bool RtfEditField::SelBold() const { return typing_.fontWeight() >= QFont::Bold; }

bool RtfEditField::SelItalic() const { return typing_.fontItalic(); }

bool RtfEditField::SelUnderline() const { return typing_.fontUnderline(); }

bool RtfEditField::SelOutline() const { return TypingFlag(kOutline); }

bool RtfEditField::SelShadow() const { return TypingFlag(kShadow); }

bool RtfEditField::SelExtend() const { return TypingFlag(kExtend); }

bool RtfEditField::SelCondense() const { return TypingFlag(kCondense); }

int RtfEditField::SelAlignment() const {
  if (cursor_.isNull()) return 1;
  const QTextBlock block =
      document()->findBlock(cursor_.position() > 0 ? cursor_.position() - 1 : 0);
  const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
  if (a & Qt::AlignHCenter) return 2;
  if (a & Qt::AlignRight) return 3;
  return 1;
}

void RtfEditField::SetSelAlignment(int alignment) {
  const Qt::Alignment wanted = alignment == 2 ? Qt::AlignHCenter : alignment == 3 ? Qt::AlignRight : Qt::AlignLeft;
  QTextCursor& c = Cursor();
  // Every control word hands over a state: change the paragraph only when it differs.
  if ((c.blockFormat().alignment() & Qt::AlignHorizontal_Mask) == wanted) return;
  QTextBlockFormat format;
  format.setAlignment(wanted);
  c.mergeBlockFormat(format);
}

}  // namespace zol
