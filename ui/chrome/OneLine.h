#pragma once

#include <QString>

#include <functional>

class QLineEdit;

namespace zol {

// Whether the character ends a line: LF, CR, vertical tab, form feed, NEL and the Unicode line
// and paragraph separators.
bool isLineBreak(QChar c);

// The text with every line break removed (not made a blank).
QString withoutLineBreaks(QString text);

// What a one-line field does with a line break that comes into it.
enum class LineBreaks {
  Removed,  // the field holds one value: the lines run together
  Marked    // the field holds a list, one item a line: each break shows as kLineMark
};

// Where a list field's line broke: one mark for each line end (CR LF is one), shown in the field
// in place of the break, which a line edit would only hide from view.
inline constexpr QChar kLineMark{0x21B5};  // ↵

// The text of a list field as lines: each kLineMark is a line end (LF) again.
QString linesOf(QString text);

// Keeps a one-line field one line: whatever comes into it, typed, pasted, dropped or set, comes
// without its line breaks, which the field would otherwise only hide from view and keep; its
// length limit counts what stays. A list field keeps its lines whole: of a paste or a drop it takes
// the whole lines that fit, and a key that does not fit is refused with a beep. A field that
// already has a validator of its own keeps that one. The window builder does this for every one-line field it makes,
// after the row's setup: with the breaks removed, unless the setup kept the field one line its own way. A list field's
// paste that cannot get its memory is refused and left to `outOfMemory` to tell (a beep without one).
void keepOneLine(QLineEdit* field, LineBreaks breaks = LineBreaks::Removed, std::function<void()> outOfMemory = {});

}  // namespace zol
