#pragma once

// Character sets as the web names them: one table of labels, each naming one encoding, and a
// decoder for every encoding the table names.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zol::http {

// The encoding a label names ("gb2312" names "GBK", "latin5" "windows-1254"): the label is
// looked up exactly, ignoring the letter case of ASCII letters, after its ASCII blanks at both
// ends are trimmed. Empty when the label names none.
QByteArray EncodingOf(QByteArrayView label);

// Bytes read as text in an encoding that EncodingOf names; an empty encoding, or one the
// table does not name, reads nothing and gives a null string.
QString DecodeIn(QByteArrayView encoding, const QByteArray& bytes);

// The value of the charset parameter of a media type ("text/html; level=1; charset=koi8-r"),
// quoted or not, whatever parameters stand beside it; empty when it has none.
QByteArray MediaTypeCharset(QByteArrayView mediaType);

}  // namespace zol::http
