#pragma once

#include <QString>

class QLineEdit;

namespace zol {

// Whether the character ends a line: LF, CR, vertical tab, form feed, NEL and the Unicode line
// and paragraph separators.
bool isLineBreak(QChar c);

// The text with every line break removed (not made a blank).
QString withoutLineBreaks(QString text);

// Keeps a one-line field one line: whatever comes into it, typed, pasted, dropped or set, comes
// without its line breaks, which the field would otherwise only hide from view and keep; its
// length limit counts what stays. A field that already has a validator of its own keeps that
// one. The window builder does this for every one-line field it makes.
void keepOneLine(QLineEdit* field);

}  // namespace zol
