#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace zol::art {

// One picture of an icon family and the four-letter type that names its size.
struct IcnsEntry {
  QByteArray type;
  int size = 0;
};

// The entry types written for the sizes a file manager asks for, smallest first.
const QList<IcnsEntry>& icnsEntryTypes();

// Packs PNG encodings of the given pictures (one per entry of icnsEntryTypes(), same order)
// into an icon family file with a table of contents.
QByteArray buildIcns(const QList<QImage>& pictures);

}  // namespace zol::art
