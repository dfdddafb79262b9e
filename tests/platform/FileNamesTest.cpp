#include "platform/Files.h"
#include "tests/support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace zol;

// A name as the file system holds it comes back byte for byte, whatever its encoding; valid
// UTF-8 reads as its text.
TEST(FileNames, EveryNameGivesItsBytesBack) {
  struct Case {
    QByteArray bytes;
    QString text;  // what valid UTF-8 reads as; empty for names that are not
  } cases[] = {
      {"/home/a/plain.txt", "/home/a/plain.txt"},
      {"/home/a/caf\xc3\xa9 \xf0\x9f\x9a\x80.txt", QString::fromUtf8("/home/a/caf\xc3\xa9 \xf0\x9f\x9a\x80.txt")},
      {"/home/a/caf\xe9.txt", {}},           // Latin-1
      {"/home/a/\x82\xa0\x82\xa2.txt", {}},  // Shift JIS
      {"/home/a/\xc0\xaf.txt", {}},          // an overlong "/"
      {"/home/a/\xed\xa0\x80.txt", {}},      // an encoded surrogate
      {"/home/a/\xf4\x90\x80\x80", {}},      // past U+10FFFF
      {"/home/a/cut\xe2\x82", {}},           // a sequence cut off
      {"/home/a/\xff\xfe\x80", {}},
      {"/home/a/\xf0\x9f\x9a\x80\xe9", {}},  // an astral character, then a lone byte
      {"/home/a/\xf0\x90\x82\x80\x80", {}},  // U+10080, whose second half looks like an escaped byte
      {"/home/a/nl\nname", "/home/a/nl\nname"},
  };
  for (const Case& c : cases) {
    const QString name = platform::fileNameFromBytes(c.bytes);
    EXPECT_EQ(platform::fileNameBytes(name), c.bytes) << c.bytes.toHex().constData();
    if (!c.text.isEmpty()) {
      EXPECT_EQ(name, c.text) << c.bytes.toHex().constData();
    } else {
      EXPECT_FALSE(name.contains(QChar::ReplacementCharacter)) << c.bytes.toHex().constData();
    }
  }
  // Two names that differ only in a byte that is not UTF-8 stay two names.
  EXPECT_NE(platform::fileNameFromBytes("a\xe9"), platform::fileNameFromBytes("a\xe8"));
}

TEST(FileNames, AFileWhoseNameIsNotUtf8IsRead) {
  test::TempHome home;
  const QByteArray path = QFile::encodeName(home.path()) + "/caf\xe9.txt";
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "http://a.org/\n", 14), 14);
  ::close(fd);
  const QString name = platform::fileNameFromBytes(path);
  EXPECT_TRUE(platform::isRegularFile(name));
  const auto read = platform::readRegularFile(name, 1024);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->bytes, QByteArray("http://a.org/\n"));
}
