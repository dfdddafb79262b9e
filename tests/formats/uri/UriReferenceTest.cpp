#include "formats/uri/UriReference.h"

#include <gtest/gtest.h>

namespace zol::uri {
namespace {

QByteArray joined(const Parts& p) {
  QByteArray out;
  if (!p.scheme.isEmpty()) out += p.scheme + ':';
  if (p.authority) out += "//" + *p.authority;
  out += p.path;
  if (p.query) out += '?' + *p.query;
  return out;
}

QByteArray resolved(const char* base, const char* reference) { return joined(Resolve(Split(base), Split(reference))); }

// Every example of RFC 3986's section 5.4, normal and abnormal, against its own base. The
// fragments are dropped here: they never reach a server.
TEST(UriReference, ResolvesTheStandardsExamples) {
  const struct {
    const char* reference;
    const char* target;
  } cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q"},
      {"g#s", "http://a/b/c/g"},
      {"g?y#s", "http://a/b/c/g?y"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g"},
      {"g#s/../x", "http://a/b/c/g"},
      {"http:g", "http:g"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolved("http://a/b/c/d;p?q", c.reference), QByteArray(c.target)) << c.reference;
}

TEST(UriReference, SplitsKeepAnEmptyPartApartFromAnAbsentOne) {
  const Parts empty = Split("HTTP://h?#f");
  EXPECT_EQ(empty.scheme, "http");
  ASSERT_TRUE(empty.authority && empty.query);
  EXPECT_EQ(*empty.authority, "h");
  EXPECT_TRUE(empty.query->isEmpty());
  EXPECT_TRUE(empty.path.isEmpty());

  const Parts none = Split("a/b:c");  // a colon after a slash is no scheme's
  EXPECT_TRUE(none.scheme.isEmpty());
  EXPECT_FALSE(none.authority || none.query);
  EXPECT_EQ(none.path, "a/b:c");

  // An authority-only base takes a relative path under its root.
  EXPECT_EQ(resolved("http://h", "g"), "http://h/g");
  EXPECT_EQ(resolved("http://h?q", ""), "http://h?q");
}

TEST(UriReference, AnAddressIsEscapedAfterItsHostOnly) {
  const struct {
    QByteArray address;
    QByteArray sent;
  } cases[] = {
      {"http://127.0.0.1:8080/dl/with space/caf\xc3\xa9 \xc3\xbc.bin",
       "http://127.0.0.1:8080/dl/with%20space/caf%C3%A9%20%C3%BC.bin"},
      // Written escapes and the characters a request line takes stay as they are.
      {"http://h/a%20b?x=1&y=%C3%A9#frag", "http://h/a%20b?x=1&y=%C3%A9#frag"},
      {"http://h/a\r\nX: y?q r\x7f", "http://h/a%0D%0AX:%20y?q%20r%7F"},
      // The host stays as written, an international one too.
      {"http://caf\xc3\xa9.example/\xc3\xa9", "http://caf\xc3\xa9.example/%C3%A9"},
      {"HTTP://h", "HTTP://h"},
      {"ftp://u@h:21/d i", "ftp://u@h:21/d%20i"},
      // Without a scheme, or with one but no host, all of it is the path.
      {"127.0.0.1/x y", "127.0.0.1/x%20y"},
      {"-http://h/a b", "-http://h/a%20b"},
      {"mailto:a b", "mailto:a%20b"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapedAddress(c.address), c.sent) << c.address.constData();
}

}  // namespace
}  // namespace zol::uri
