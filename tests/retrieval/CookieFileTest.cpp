// The reader of the browser's cookie file.
#include "formats/cookie/CookieFile.h"
#include "tests/retrieval/CookieFixture.h"

#include <gtest/gtest.h>

using namespace zol;
using namespace zol::test;

namespace {

// Feeds property lists made in memory to CookieFile::Read and compares what it returns: a count, a
// list of slots and a dictionary from domain to slot number. Every counted cookie takes a slot,
// even one that is left out. The cookies of a domain are joined in the slot of its first kept
// cookie, and the later ones leave their own slots empty. Input comes from cookieFile when plain
// text will do, and from oneDict and dictWith when a case needs markup that cookieFile would
// escape.
struct Jar {
  QStringList entries;
  QHash<QString, int> diction;
  int n = 0;
};

// Starts from a fresh Jar each time, so nothing carries over from one case to the next.
Jar read(const QByteArray& bytes) {
  Jar jar;
  jar.n = CookieFile::Read(bytes, jar.entries, jar.diction);
  return jar;
}

// A cookie file whose one cookie dictionary is written as given.
QByteArray oneDict(const QByteArray& dict) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>" + dict + "</array></plist>";
}

// The arguments are whole elements, not text, and go in unescaped. That lets a case put an
// <integer>, a CDATA section or a character reference where the string belongs. The keys stand in
// the same order as in cookieFile.
QByteArray dictWith(const QByteArray& domain, const QByteArray& name, const QByteArray& value) {
  return "<dict><key>Created</key><real>1</real><key>Domain</key>" + domain +
         "<key>Expires</key><date>2030-01-01T00:00:00Z</date><key>Name</key>" + name +
         "<key>Path</key><string>/</string><key>Value</key>" + value + "</dict>";
}

}  // namespace

TEST(CookieFile, KeepsEachDomainsCookiesInFileOrder) {
  const Jar jar = read(cookieFile({{".example.com", "a", "1"},
                                   {"www.example.com", "h", "host"},
                                   {".example.com", "b", "2"},
                                   {".example.com", "a", "3"},
                                   {"Shop.Example.ORG", "s", ""}}));
  EXPECT_EQ(jar.n, 5);
  EXPECT_EQ(jar.entries, (QStringList{"<string>a</string>\r<string>1</string>;<string>b</string>\r<string>2</string>;"
                                    "<string>a</string>\r<string>3</string>",
                                    "<string>h</string>\r<string>host</string>", "", "", "<string>s</string>\r"}));
  // The default of -1 tells a missing domain from slot 0, which is a valid answer. The keys keep
  // their <string> tags.
  EXPECT_EQ(jar.diction.value("<string>.example.com</string>", -1), 0);
  EXPECT_EQ(jar.diction.value("<string>www.example.com</string>", -1), 1);
  // Host names are compared ignoring letter case.
  EXPECT_EQ(jar.diction.value("<string>shop.example.org</string>", -1), 4);
  EXPECT_EQ(jar.diction.size(), 3);
}

TEST(CookieFile, TakesItsTextUnescapedAndLeavesOutWhatCannotGoIntoARequest) {
  // Semicolons and line breaks are refused because they would end the cookie or the header line in
  // a request. An equals sign is refused only in a name, since the first one ends the name. The
  // size limit is 4096 bytes for name and value together: 1 + 4095 is kept, 1 + 4096 is not. It
  // counts UTF-8 bytes, so 4095 two-byte letters make 8190 and are left out.
  struct Case {
    const char* what;
    QByteArray bytes;
    // Stays 1 even where the cookie is left out, since the count covers each child of the list,
    // including one that is no dictionary.
    int n;
    QStringList entries;
  } cases[] = {
      {"references",
       oneDict(
           dictWith("<string>a.com</string>", "<string>n</string>", "<string>a&amp;b&lt;&#65;&#x42;&quot;</string>")),
       1,
       {"<string>n</string>\r<string>a&b<AB\"</string>"}},
      {"quotes, blanks and a command",
       cookieFile({{"a.com", "q", "say \"$(rm -rf ~)\" `x` 'y'"}}),
       1,
       {"<string>q</string>\r<string>say \"$(rm -rf ~)\" `x` 'y'</string>"}},
      {"cdata",
       oneDict(dictWith("<string>a.com</string>", "<string>n</string>", "<string><![CDATA[v&w]]></string>")),
       1,
       {"<string>n</string>\r<string>v&w</string>"}},
      {"semicolon in a value", cookieFile({{"a.com", "n", "x;Cookie2=evil"}}), 1, {""}},
      {"semicolon in a name", cookieFile({{"a.com", "n;m", "x"}}), 1, {""}},
      {"equals sign in a name", cookieFile({{"a.com", "n=m", "x"}}), 1, {""}},
      {"equals sign in a value",
       cookieFile({{"a.com", "n", "YWJj=="}}),
       1,
       {"<string>n</string>\r<string>YWJj==</string>"}},
      {"CR LF in a value",
       oneDict(dictWith("<string>a.com</string>", "<string>n</string>", "<string>x&#13;&#10;Host: evil</string>")),
       1,
       {""}},
      {"raw line break in a value", cookieFile({{"a.com", "n", "x\nHost: evil"}}), 1, {""}},
      {"control character in a name",
       oneDict(dictWith("<string>a.com</string>", "<string>n&#9;</string>", "<string>x</string>")),
       1,
       {""}},
      {"empty domain", cookieFile({{"", "n", "x"}}), 1, {""}},
      {"no string in the value's place",
       oneDict(dictWith("<string>a.com</string>", "<string>n</string>", "<integer>5</integer>")),
       1,
       {""}},
      {"an element inside the value",
       oneDict(dictWith("<string>a.com</string>", "<string>n</string>", "<string>x<b>y</b></string>")),
       1,
       {""}},
      {"fewer than eight children",
       oneDict("<dict><key>Domain</key><string>a.com</string><key>Name</key><string>n</string></dict>"),
       1,
       {""}},
      {"a list child that is no dictionary", oneDict("<string>stray</string>"), 1, {""}},
      {"name and value of 4096 bytes",
       cookieFile({{"a.com", "n", QString(4095, 'v')}}),
       1,
       {"<string>n</string>\r<string>" + QString(4095, 'v') + "</string>"}},
      {"name and value of 4097 bytes", cookieFile({{"a.com", "n", QString(4096, 'v')}}), 1, {""}},
      {"a name of 4097 bytes", cookieFile({{"a.com", QString(4097, 'n'), "v"}}), 1, {""}},
      {"a value of 4095 two-byte letters", cookieFile({{"a.com", "n", QString(4095, QChar(0xe9))}}), 1, {""}},
  };
  for (const Case& c : cases) {
    const Jar jar = read(c.bytes);
    EXPECT_EQ(jar.n, c.n) << c.what;
    EXPECT_EQ(jar.entries, c.entries) << c.what;
    // A domain is entered only when one of its cookies is kept, so an empty slot must come with an
    // empty dictionary.
    EXPECT_EQ(jar.diction.size(), c.entries.value(0).isEmpty() ? 0 : 1) << c.what;
  }
}

TEST(CookieFile, ABrokenFileGivesTheCookiesBeforeItsFault) {
  const QByteArray whole = cookieFile({{"a.com", "one", "1"}, {"a.com", "two", "2"}, {"a.com", "three", "3"}});
  // Cutting here ends the bytes inside the third dictionary, after its domain but before its name,
  // so only the two completed cookies count. The cut before "</array>" leaves all three
  // dictionaries closed and gives 3.
  const qsizetype third = whole.indexOf("<string>three</string>");
  // Each entity repeats the one before it many times, so a short file would expand to megabytes of
  // text. Reading has to stop before this cookie is counted.
  const QByteArray laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
      "<plist><array>" + dictWith("<string>a.com</string>", "<string>n</string>", "<string>&e;&e;&e;&e;</string>") +
      "</array></plist>";
  struct Case {
    const char* what;
    QByteArray bytes;
    int n;
  } cases[] = {
      {"empty", "", 0},
      {"binary property list", QByteArray::fromHex("62706c6973743030d101025161516208"
                                                    "0b0d000000000000010100000000000000030000000000000000"), 0},
      {"not XML at all", "Domain=a.com; name=value", 0},
      {"a root without a list", "<plist version=\"1.0\"></plist>", 0},
      {"an empty list", "<plist><array/></plist>", 0},
      {"cut in the third cookie", whole.left(third), 2},
      {"cut after the last cookie", whole.left(whole.indexOf("</array>")), 3},
      {"a second root", whole + "<plist><array>" + dictWith("<string>a.com</string>", "<string>x</string>", "<string>y</string>") +
                            "</array></plist>", 3},
      {"entities that would grow without end", laughs, 0},
  };
  for (const Case& c : cases) {
    const Jar jar = read(c.bytes);
    EXPECT_EQ(jar.n, c.n) << c.what;
    EXPECT_EQ(jar.entries.size(), c.n) << c.what;
    // The genuine slots hold at most three tiny cookies, far below this bound, so a longer one
    // would mean that expanded entity text had got in.
    for (const QString& slot : jar.entries) EXPECT_LT(slot.size(), 1000) << c.what;
  }
}

// One cookie of many megabytes is skipped, and its reading gives way along the way rather than
// only once it is through.
TEST(CookieFile, AHugeCookieIsSkippedAndItsReadingGivesWay) {
  // The large value is 8,388,608 characters, far over the size limit. Both cookies share a domain,
  // which shows that a skipped cookie does not claim the domain's slot: the small one is kept in
  // slot 1.
  const QByteArray bytes = cookieFile({{"a.com", "big", QString(8 * 1024 * 1024, 'x')}, {"a.com", "n", "v"}});
  Jar jar;
  int steps = 0;
  jar.n = CookieFile::Read(bytes, jar.entries, jar.diction, [&steps] { ++steps; });
  EXPECT_EQ(jar.n, 2);
  EXPECT_EQ(jar.entries, QStringList({"", "<string>n</string>\r<string>v</string>"}));
  // With only two cookies in the file, over a hundred calls can come about only if the callback
  // also runs while a single value is being read.
  EXPECT_GT(steps, 100);
}
