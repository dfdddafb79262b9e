#include "ui/chrome/OneLine.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace zol {

namespace {

constexpr int kNoLimit = 32767;  // a line edit's own default length limit

// Every change of the field's text passes here, whichever way it came in; the caret keeps its
// place among the characters that stay.
class OneLine : public QValidator {
 public:
  OneLine(int longest, QObject* parent) : QValidator(parent), longest_(longest) {}
  State validate(QString& input, int& pos) const override {
    const auto before = input.first(qBound(qsizetype(0), qsizetype(pos), input.size()));
    pos -= static_cast<int>(std::count_if(before.begin(), before.end(), isLineBreak));
    input.removeIf(isLineBreak);
    if (input.size() > longest_) {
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

void keepOneLine(QLineEdit* field) {
  if (!field || field->validator()) return;
  // The field's own limit would cut a paste before its line breaks are gone, counting them: the
  // limit moves into the same rule and applies to what stays.
  const int longest = field->maxLength();
  field->setMaxLength(kNoLimit);
  field->setValidator(new OneLine(longest, field));
  // What the field was given before it kept to one line.
  const QString text = field->text();
  if (std::any_of(text.cbegin(), text.cend(), isLineBreak)) field->setText(withoutLineBreaks(text));
}

}  // namespace zol
