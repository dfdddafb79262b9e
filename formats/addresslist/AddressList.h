#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

class QIODevice;

namespace zol::AddressList {

// The longest address taken in; a longer line is refused where it comes in, before it is
// copied around.
constexpr qsizetype kMaxAddress = 64 * 1024;

// What one line of typed, pasted or listed text is.
enum class Line {
  Address,
  Blank,
  TooLong,     // longer than an address can be
  NotText,     // a control character or NUL in it (a binary file's line)
  OtherScheme  // names a scheme other than http, https and ftp ("mailto:", "javascript:")
};

// Judges a line, blanks around it already trimmed.
Line Judge(QStringView line);

// The lines of the text: CR, LF and CR LF each end one, and a last line may lack its end.
qsizetype CountLines(QStringView text);

// Splits text into its addresses: CR, LF and CR LF each end a line, a line is trimmed, and
// only the lines that Judge finds addresses are kept. tooLong, when given, grows by the lines
// refused for their length, which are to be told.
QStringList Split(QStringView text, qsizetype* tooLong = nullptr);

// Reads a list of addresses, one a line, from a device, a piece at a time: however long the
// list, no more than one address's worth of a line is held besides the addresses taken.
//
// The text is UTF-8, or what its byte-order mark says (UTF-8, UTF-16 little or big endian).
// A line whose bytes are no text in that encoding is skipped, as a blank line is, and so is
// any other line that is no address. A list with a line of control characters is a binary
// file opened by mistake: short runs of its bytes look like host names, so there only the
// lines that begin with "http://", "https://" or "ftp://" are addresses.
class Reader {
 public:
  explicit Reader(QIODevice& device);

  // Reads on by about this many bytes; false once the list is read to its end or cannot be
  // read further (Whole() tells which).
  bool ReadOn(qint64 bytes = 256 * 1024);

  // The addresses, in the list's order, once the reading has ended.
  QStringList Take();

  // Lines read to their end so far (a CR LF pair ends one line).
  qint64 Lines() const { return lines_; }
  // Lines refused for their length, and the number of the first of them (from 1).
  qint64 TooLong() const { return tooLong_; }
  qint64 FirstTooLong() const { return firstTooLong_; }
  // Whether the list was read to its end; false after a read error. A last line that a
  // failed read cut off is not taken.
  bool Whole() const { return whole_; }
  // The device's error text after a failed read.
  QString Error() const { return error_; }

 private:
  enum class Encoding { Utf8, Utf16LE, Utf16BE };
  void Scan(const char* data, qsizetype size);
  void EndLine();
  void Decide(QStringView line);

  QIODevice& device_;
  Encoding encoding_ = Encoding::Utf8;
  bool started_ = false;   // the byte-order mark, if any, is behind
  QByteArray head_;        // the list's first bytes while its byte-order mark is not known
  QByteArray line_;        // the bytes of the line being read, up to the bound
  bool overlong_ = false;  // the line being read is past the bound
  char odd_ = 0;           // a UTF-16 unit's first byte, read at the end of a piece
  bool hasOdd_ = false;
  bool afterCR_ = false;
  bool binary_ = false;
  bool done_ = false;
  bool whole_ = true;
  QString error_;
  qint64 lines_ = 0;
  qint64 tooLong_ = 0;
  qint64 firstTooLong_ = 0;
  QStringList addresses_;
  std::vector<qsizetype> plain_;  // addresses_ without a scheme, dropped if the list is binary
};

}  // namespace zol::AddressList
