#pragma once

#include "formats/rtf/BinaryStream.h"

#include <QByteArray>
#include <QString>

namespace zol::RtfModule {

// Reads what follows a backslash: a control word with its optional parameter (1 when it has
// no digits), a control symbol (param left as it was), or "'" with the value of the two
// hexadecimal digits after it. A blank that ends a control word is consumed.
void RtfParseCommand(BinaryStream& stream, QByteArray& word, qint32& param);
// One of the 52 ASCII letters.
bool RtfIsAlpha(int c);
// A decimal digit or "-".
bool RtfIsNumeric(int c);
// A table entry's name: the bytes up to ";" (consumed) or up to "\", "{" or "}" (left).
QByteArray RtfParseLabel(BinaryStream& stream);
// Skips the rest of the group the stream is in, through its closing brace, with the raw data
// of every "bin" word in it.
void RtfIgnoreGroup(BinaryStream& stream);
// Upper-case hexadecimal digits, at least two.
QString Hex2(qint32 n);

// Control words as the reader compares them: letter case does not count.
bool SameWord(const QByteArray& word, const char* other);
// Moves the position past the raw data of a "bin" word; a negative count skips nothing.
void SkipBinary(BinaryStream& stream, qint32 count);
// The cooperative yield of every reading loop: inside a fiber, other fibers and events get
// their turn a few times a frame, not at every byte; on the main stack nothing runs (the
// documents read there are small).
void Yield();

}  // namespace zol::RtfModule
