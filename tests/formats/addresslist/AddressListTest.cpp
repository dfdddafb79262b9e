#include "formats/addresslist/AddressList.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace zol;
using AddressList::kMaxAddress;

namespace {

// A list read through the reader, its device giving at most piece bytes a read.
struct ListRead {
  QStringList addresses;
  qint64 lines = 0;
  qint64 tooLong = 0;
  qint64 firstTooLong = 0;
  bool whole = true;
};

// A device that gives its bytes a piece at a time, and fails past failAt when that is set.
class Pieces : public QIODevice {
 public:
  Pieces(QByteArray bytes, qint64 piece, qint64 failAt = -1)
      : bytes_(std::move(bytes)), piece_(piece), failAt_(failAt) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }

 protected:
  qint64 readData(char* data, qint64 max) override {
    if (failAt_ >= 0 && at_ >= failAt_) {
      setErrorString("Input/output error");
      return -1;
    }
    qint64 n = std::min({max, piece_, qint64(bytes_.size()) - at_});
    if (failAt_ >= 0) n = std::min(n, failAt_ - at_);
    std::memcpy(data, bytes_.constData() + at_, size_t(n));
    at_ += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray bytes_;
  qint64 piece_;
  qint64 failAt_;
  qint64 at_ = 0;
};

ListRead readList(const QByteArray& bytes, qint64 piece = 64 * 1024, qint64 failAt = -1) {
  Pieces device(bytes, piece, failAt);
  AddressList::Reader reader(device);
  while (reader.ReadOn(piece)) {
  }
  return {reader.Take(), reader.Lines(), reader.TooLong(), reader.FirstTooLong(), reader.Whole()};
}

QByteArray encoded(const QString& text, QStringConverter::Encoding encoding) {
  QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
  return encoder.encode(text);
}

}  // namespace

TEST(AddressLines, EveryKindOfLineEndSeparatesAddresses) {
  struct Case {
    const char* text;
    QStringList lines;
  } cases[] = {
      {"a.com\rb.org", {"a.com", "b.org"}},
      {"a.com\nb.org\n", {"a.com", "b.org"}},
      {"a.com\r\nb.org\r\n", {"a.com", "b.org"}},
      {"a.com\r\r   b.org  \n\n\r\n\tc.net", {"a.com", "b.org", "c.net"}},
      {"\n\r\n \r", {}},
      {"one", {"one"}},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressList::Split(QString(c.text)), c.lines) << c.text;
}

// The lines counted ahead of a split, for the room its addresses take, are the lines it reads:
// CR LF ends one line, LF CR two.
TEST(AddressLines, CountsTheLinesEveryKindOfLineEndMakes) {
  struct Case {
    const char* text;
    qsizetype lines;
  } cases[] = {
      {"", 0},     {"one", 1},  {"one\n", 1},  {"one\r\ntwo", 2},   {"one\r\ntwo\r\n", 2},
      {"\r\n", 1}, {"\n\r", 2}, {"a\r\rb", 3}, {"\r\n\r\n\r\n", 3}, {"a\nb\rc\r\nd", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressList::CountLines(QString(c.text)), c.lines) << c.text;
}

// A line that holds a control character (other than its end) or NUL is no address, as a
// blank line is none; blanks around an address still do not count.
TEST(AddressLines, LinesHoldingControlCharactersGiveNothing) {
  struct Case {
    QByteArray text;
    QStringList lines;
  } cases[] = {
      {QByteArray("a.com\0x\nb.org", 13), {"b.org"}},
      {QByteArray("\0\nb.org", 7), {"b.org"}},
      {"a\x01.com\rb.org", {"b.org"}},
      {"a\tb.com\nc.org", {"c.org"}},
      {"a.com\x1b[0m\nc.org", {"c.org"}},
      {"a\x7f.com\nc.org", {"c.org"}},
      {"a\xc2\x85.com\nc.org", {"c.org"}},  // U+0085, a C1 control
      {"\t a.com \t\nc.org", {"a.com", "c.org"}},
      {"caf\xc3\xa9.fr", {QString::fromUtf8("caf\xc3\xa9.fr")}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddressList::Split(QString::fromUtf8(c.text)), c.lines) << c.text.toHex().constData();
}

// A line that names a scheme the program does not take is no address; a host and its port
// name none.
TEST(AddressLines, OnlyHttpHttpsAndFtpAreTakenOfTheSchemes) {
  struct Case {
    const char* line;
    AddressList::Line is;
  } cases[] = {
      {"http://a.com/", AddressList::Line::Address},
      {"HTTPS://a.com/", AddressList::Line::Address},
      {"ftp://a.com/f.zip", AddressList::Line::Address},
      {"a.com", AddressList::Line::Address},
      {"a.com:8080/x", AddressList::Line::Address},
      {"localhost:80", AddressList::Line::Address},
      {"www.a.com/x?y=mailto:b", AddressList::Line::Address},
      {"//a.com/x", AddressList::Line::Address},
      {"mailto:someone@a.com", AddressList::Line::OtherScheme},
      {"javascript:alert(1)", AddressList::Line::OtherScheme},
      {"file:///etc/passwd", AddressList::Line::OtherScheme},
      {"data:text/html,x", AddressList::Line::OtherScheme},
      {"about:blank", AddressList::Line::OtherScheme},
      {"C:\\links.html", AddressList::Line::OtherScheme},
      {"", AddressList::Line::Blank},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressList::Judge(QString::fromLatin1(c.line)), c.is) << c.line;
}

// UTF-8 with or without its mark and UTF-16 of either byte order read as the same text,
// however the reads cut the bytes (a piece of 3 splits UTF-16 units and CR LF pairs).
TEST(AddressListReader, ReadsEachEncodingByItsByteOrderMark) {
  const QString text = QString::fromUtf8(
      "http://a.com/\r\nb.org\r\n\r\nhttp://caf\xc3\xa9.fr/\xf0\x9f\x98\x80\nmailto:x@y.z\rhttp://last.net");
  const QStringList addresses{"http://a.com/", "b.org", QString::fromUtf8("http://caf\xc3\xa9.fr/\xf0\x9f\x98\x80"),
                              "http://last.net"};
  struct Case {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"UTF-8", text.toUtf8()},
      {"UTF-8 with its mark", encoded(text, QStringConverter::Utf8)},
      {"UTF-16LE", encoded(text, QStringConverter::Utf16LE)},
      {"UTF-16BE", encoded(text, QStringConverter::Utf16BE)},
  };
  for (const Case& c : cases) {
    for (const qint64 piece : {qint64(1), qint64(3), qint64(64 * 1024)}) {
      const ListRead read = readList(c.bytes, piece);
      EXPECT_EQ(read.addresses, addresses) << c.what << ", pieces of " << piece;
      EXPECT_EQ(read.lines, 6) << c.what << ", pieces of " << piece;
      EXPECT_TRUE(read.whole);
    }
  }
}

// A line whose bytes are no text in the list's encoding is skipped as a blank line is.
TEST(AddressListReader, BytesThatAreNoTextGiveNoAddress) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QStringList addresses;
  } cases[] = {
      {"Latin-1 in UTF-8", "http://caf\xe9.fr/\nhttp://b.org/\n", {"http://b.org/"}},
      {"a cut UTF-8 sequence", "http://a.com/\xe2\x82\nhttp://b.org/", {"http://b.org/"}},
      {"an encoded surrogate", "http://a.com/\xed\xa0\x80\nb.org", {"b.org"}},
      {"a lone UTF-16 surrogate",
       QByteArray("\xff\xfe"
                  "a\0.\0c\0\0\xd8\n\0b\0.\0o\0",
                  18),
       {"b.o"}},
      {"half a UTF-16 unit at the end",
       QByteArray("\xff\xfe"
                  "b\0.\0o\0\n\0x",
                  11),
       {"b.o"}},
  };
  for (const Case& c : cases) EXPECT_EQ(readList(c.bytes).addresses, c.addresses) << c.what;
}

// However long the list, each line is judged on its own: one line past the longest address is
// refused and counted, the lines around it taken.
TEST(AddressListReader, ALineLongerThanAnAddressIsRefusedAndCounted) {
  const QByteArray longest = "http://a.com/" + QByteArray(kMaxAddress - 13, 'x');
  const QByteArray huge = "http://b.com/" + QByteArray(3 * 1024 * 1024, 'y');
  const QByteArray bytes = "http://first.org/\n" + longest + "x\r\n" + longest + "\n" + huge + "\nhttp://last.org/";
  for (const qint64 piece : {qint64(1000), qint64(64 * 1024)}) {
    const ListRead read = readList(bytes, piece);
    EXPECT_EQ(read.addresses, (QStringList{"http://first.org/", QString::fromLatin1(longest), "http://last.org/"}));
    EXPECT_EQ(read.lines, 5);
    EXPECT_EQ(read.tooLong, 2);
    EXPECT_EQ(read.firstTooLong, 2);
    EXPECT_TRUE(read.whole);
  }
}

// A read that fails ends the list there: the lines before it are taken, the line it cut off is
// not, and the reader tells how far it came.
TEST(AddressListReader, AFailedReadKeepsTheWholeLinesBeforeIt) {
  const QByteArray bytes = "http://a.com/\nhttp://b.com/\nhttp://c.com/long-path\nhttp://d.com/\n";
  const qint64 cut = bytes.indexOf("long");
  const ListRead read = readList(bytes, 5, cut);
  EXPECT_EQ(read.addresses, (QStringList{"http://a.com/", "http://b.com/"}));
  EXPECT_EQ(read.lines, 2);
  EXPECT_FALSE(read.whole);
}

// Random bytes opened as a list give no address: a binary file holds NUL bytes, and there
// only a line that begins with a scheme the program takes is an address, not a short run of
// printable bytes that looks like a host name.
TEST(AddressListReader, RandomBytesGiveNoAddress) {
  QRandomGenerator random(20261215);
  QByteArray bytes(10 * 1024 * 1024, Qt::Uninitialized);
  random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
  const ListRead read = readList(bytes);
  EXPECT_TRUE(read.addresses.isEmpty()) << read.addresses.first().toStdString();
  EXPECT_GT(read.lines, 10000);
  // Address lines among binary data: only those with their scheme; those before the first NUL
  // go as well.
  const QByteArray mixed = "a.com\nhttp://kept.org/\n" + bytes.left(4096) + "\nb.org\nftp://kept.net/f\n";
  EXPECT_EQ(readList(mixed).addresses, (QStringList{"http://kept.org/", "ftp://kept.net/f"}));
}
