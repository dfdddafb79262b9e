#include "ui/chrome/OneLine.h"

#include "platform/WindowSystem.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace zol {

namespace {

constexpr int kNoLimit = 32767;  // a line edit's own default length limit
// A list field without a limit of its own holds a paste of many lines, twice as long as one
// address can be; a longer paste keeps its whole lines that fit. The line edit itself cuts what
// comes in before its line ends are marks, which halves CR LF at most: its own limit is one past
// twice that, so that whatever it cuts is still too long and is cut again at a line end. It
// keeps a step to undo for every character it takes, which its limit bounds too.
constexpr int kLongestList = 128 * 1024;

// The text as the field keeps it: its line breaks removed, or each line end made one mark.
QString kept(QStringView text, LineBreaks breaks) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isLineBreak(text[i])) {
      out.append(text[i]);
    } else if (breaks == LineBreaks::Marked && !(text[i] == u'\n' && i > 0 && text[i - 1] == u'\r')) {
      out.append(kLineMark);
    }
  }
  return out;
}

// Every change of the field's text passes here, whichever way it came in; the caret keeps its
// place among the characters that stay.
class OneLine : public QValidator {
 public:
  OneLine(int longest, LineBreaks breaks, QObject* parent) : QValidator(parent), longest_(longest), breaks_(breaks) {}
  State validate(QString& input, int& pos) const override {
    if (std::any_of(input.cbegin(), input.cend(), isLineBreak)) {
      const qsizetype at = qBound(qsizetype(0), qsizetype(pos), input.size());
      // A caret between CR and LF stays after the one mark they make.
      pos = static_cast<int>(kept(QStringView(input).first(at), breaks_).size());
      input = kept(input, breaks_);
    }
    if (input.size() > longest_ && breaks_ == LineBreaks::Marked) {
      // No item of a list is cut into another: it ends at the last line end that fits (an
      // item alone longer than that is too long to be one anyway).
      const qsizetype end = input.lastIndexOf(kLineMark, longest_);
      input.truncate(end > 0 ? end : longest_);
      pos = static_cast<int>(qMin(qsizetype(pos), input.size()));
      platform::beep();
    } else if (input.size() > longest_) {
      // What came in last ends at the caret: its end is cut, as the field's own limit cuts it.
      const qsizetype excess = input.size() - longest_;
      const qsizetype from = qMax(qsizetype(0), qsizetype(pos) - excess);
      input.remove(from, excess);
      pos = static_cast<int>(from);
    }
    return Acceptable;
  }

 private:
  int longest_;
  LineBreaks breaks_;
};

}  // namespace

bool isLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar::LineSeparator ||
         c == QChar::ParagraphSeparator;
}

QString withoutLineBreaks(QString text) {
  text.removeIf(isLineBreak);
  return text;
}

QString linesOf(QString text) { return text.replace(kLineMark, u'\n'); }

void keepOneLine(QLineEdit* field, LineBreaks breaks) {
  if (!field || field->validator()) return;
  // The field's own limit would cut a paste before its line breaks are gone, counting them: the
  // limit moves into the same rule and applies to what stays.
  const bool list = breaks == LineBreaks::Marked;
  const int longest = list && field->maxLength() == kNoLimit ? kLongestList : field->maxLength();
  field->setMaxLength(list ? 2 * longest + 1 : kNoLimit);
  field->setValidator(new OneLine(longest, breaks, field));
  // What the field was given before it kept to one line.
  const QString text = field->text();
  if (std::any_of(text.cbegin(), text.cend(), isLineBreak)) field->setText(kept(text, breaks));
}

}  // namespace zol
