#pragma once

#include <QByteArray>
#include <QList>

namespace zol::framing {

// What the Content-Length lines of one answer say of its body's length.
struct ContentLength {
  enum class Kind {
    None,    // no such line: the body runs to the close
    Length,  // one length, however often it is repeated or listed
    Broken,  // a value that is not one non-negative number within 64 bits, or values that disagree
  };
  Kind kind = Kind::None;
  qint64 length = 0;  // the length, when the kind is Length
};

// The length the header lines of one answer announce, each line without its line end and the
// status line left out. A line counts whose name, up to its first ":", is "Content-Length" in
// any letter case; its value is a list split at ",", each item digits alone with blanks around
// them, and equal items count as one length.
ContentLength ReadContentLength(const QList<QByteArray>& headerLines);

}  // namespace zol::framing
