#pragma once

class QAbstractButton;

namespace zol {

// Makes a check box or radio button take presses only on its mark and the words of its text:
// the rest of its rectangle, and the runs of blanks left in its text for fields, let them
// through to the controls that lie under it, as laid out.
void pressOnlyOnMarkAndText(QAbstractButton* button);

}  // namespace zol
