#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

namespace zol::Additions {

// The plain alert: a beep, then the value as text in a modal box with one OK button.
// Carriage returns start new lines.
void Alert(const QVariant& value);

// A picture from the resources' "Images" folder, read at every call; a missing or broken
// file gives the 16 by 16 question-mark picture.
QImage DrawPNG(const QString& name);
QImage Placeholder();

}  // namespace zol::Additions
