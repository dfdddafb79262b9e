#pragma once

#include <QString>

class QWidget;

namespace zol::test {

// What a screen reader says a control is called.
QString spokenName(QWidget* w);

// The caption a control shows as a person reads it: a label's text, a button's or a group
// box's without its mnemonic marks; empty for a control that shows none.
QString shownCaption(const QWidget* w);

}  // namespace zol::test
