// The addresses waiting for admission are kept packed: each must come back exactly as it went
// in, whatever its characters and length, while the texts before it are dropped.
#include "app/PackedTexts.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

using namespace zol;

namespace {

QString units(std::initializer_list<char16_t> list) {
  QString text;
  for (char16_t c : list) text.append(QChar(c));
  return text;
}

// Texts of each form an address may take: plain, with characters of two, three and four bytes,
// with a lone surrogate or a byte-order mark (which UTF-8 cannot carry, or a decoder drops), and
// longer than a block.
const QStringList kTexts = {
    "http://127.0.0.1:8080/page12",
    "",
    QString::fromUtf8("http://b\xc3\xbc\x63her.example/caf\xc3\xa9?q=\xc3\xbf"),
    QString::fromUtf8("http://\xe6\x97\xa5\xe6\x9c\xac.example/\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"),
    QString::fromUtf8("http://example.com/\xf0\x9f\x93\x9a/\xf0\x9f\x98\x80"),
    units({'h', 't', 0xD800, 'p'}),  // a high surrogate alone
    units({'x', 0xDC01}),            // a low surrogate alone, last
    units({0xDBFF}),                 // nothing but a high surrogate
    units({0xFEFF, 'h', 't'}),
    QString(200, QChar('a')),                     // a head of two bytes
    "http://example.com/" + QString(65536, 'x'),  // more than a block
    "http://example.com/" + QString(40000, QChar(0x263A)),
    QString::fromUtf8("a\0b", 3),
};

TEST(PackedTexts, EveryTextComesBackAsItWentIn) {
  PackedTexts packed;
  std::vector<PackedTexts::Place> places;
  for (int round = 0; round < 3; ++round) {
    for (const QString& text : kTexts) places.push_back(packed.append(text));
  }
  for (std::size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(packed.text(places[i]), kTexts[qsizetype(i % std::size_t(kTexts.size()))]) << "text " << i;
  }
}

TEST(PackedTexts, AShorterTextReplacesOneInPlaceALongerOneDoesNot) {
  PackedTexts packed;
  const QString login = "http://user:secret@example.com/a";
  const PackedTexts::Place first = packed.append(login);
  const PackedTexts::Place second = packed.append(u"http://next.example/");
  // Short enough for a head of one byte where it had two: the head keeps its length.
  const PackedTexts::Place longHead = packed.append(QString(200, QChar('a')));
  const PackedTexts::Place after = packed.append(u"after");
  EXPECT_TRUE(packed.replace(first, u"http://example.com/a"));
  EXPECT_TRUE(packed.replace(longHead, u"b"));
  EXPECT_TRUE(packed.replace(second, units({'h', 0xD800})));  // the same place, as UTF-16 units
  EXPECT_FALSE(packed.replace(after, u"after and more"));
  EXPECT_EQ(packed.text(first), "http://example.com/a");
  EXPECT_EQ(packed.text(second), units({'h', 0xD800}));
  EXPECT_EQ(packed.text(longHead), "b");
  EXPECT_EQ(packed.text(after), "after");
}

TEST(PackedTexts, DroppingFromEitherEndKeepsTheTextsBetween) {
  PackedTexts packed;
  std::vector<PackedTexts::Place> places;
  const auto textOf = [](int i) { return QString("http://host%1.example.com/dir/page%1.html").arg(i); };
  for (int i = 0; i < 20000; ++i) places.push_back(packed.append(textOf(i)));
  const std::size_t full = packed.bytesHeld();
  packed.dropBefore(places[15000]);
  EXPECT_LT(packed.bytesHeld(), full / 2);
  packed.dropAfter(places[16000]);
  // Appended after the drop, a text takes the place of those forgotten.
  const PackedTexts::Place next = packed.append(u"next");
  for (int i = 15000; i <= 16000; ++i) ASSERT_EQ(packed.text(places[std::size_t(i)]), textOf(i));
  EXPECT_EQ(packed.text(next), "next");
  packed.clear();
  EXPECT_EQ(packed.bytesHeld(), 0u);
  EXPECT_EQ(packed.text(packed.append(u"again")), "again");
}

}  // namespace
