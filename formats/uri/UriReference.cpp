/*
 * Cuts addresses into parts, resolves references against a base and percent-escapes bytes. Resolve
 * works on the Parts that Split makes and passes paths through RemoveDotSegments. Split and
 * EscapedAddress find the scheme and host with the same two helpers, so they agree on where the
 * path begins.
 */
#include "formats/uri/UriReference.h"

#include <QByteArrayView>

namespace zol::uri {

namespace {
template <typename Needs>
QByteArray escaped(const QByteArray& bytes, Needs needs) {
  static const char hex[] = "0123456789ABCDEF";
  QByteArray out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // Unsigned, because a negative char would give a negative index into hex. The byte 0x20
    // becomes "%20".
    const auto byte = static_cast<unsigned char>(c);
    if (needs(byte)) {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

bool schemeChar(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// The length of a reference's scheme, without its ":"; 0 when it has none.
qsizetype schemeLength(const QByteArray& ref) {
  qsizetype colon = 0;
  while (colon < ref.size() && schemeChar(ref[colon], colon == 0)) ++colon;
  // A colon counts only right after a run of scheme characters: "a/b:c" stops at the slash and has
  // no scheme.
  return colon > 0 && colon < ref.size() && ref[colon] == ':' ? colon : 0;
}

// Where the authority that starts at from ends; from itself when there is none.
qsizetype authorityEnd(const QByteArray& ref, qsizetype from) {
  if (ref.mid(from, 2) != "//") return from;
  qsizetype end = from + 2;
  while (end < ref.size() && !QByteArrayView("/?#").contains(ref[end])) ++end;
  return end;
}
}  // namespace

Parts Split(const QByteArray& ref) {
  Parts p;
  const qsizetype n = ref.size();
  qsizetype at = 0;
  if (const qsizetype colon = schemeLength(ref)) {
    p.scheme = ref.left(colon).toLower();
    at = colon + 1;
  }
  if (const qsizetype end = authorityEnd(ref, at); end > at) {
    p.authority = ref.mid(at + 2, end - at - 2);
    at = end;
  }
  qsizetype end = at;
  while (end < n && ref[end] != '?' && ref[end] != '#') ++end;
  p.path = ref.mid(at, end - at);
  if (end < n && ref[end] == '?') {
    const qsizetype hash = ref.indexOf('#', end);
    // Without a fragment the length is -1, which takes the rest.
    p.query = ref.mid(end + 1, hash < 0 ? -1 : hash - end - 1);
  }
  return p;
}

QByteArray RemoveDotSegments(QByteArray in) {
  QByteArray out;
  out.reserve(in.size());
  while (!in.isEmpty()) {
    if (in.startsWith("../")) {
      in.remove(0, 3);
    } else if (in.startsWith("./")) {
      in.remove(0, 2);
    } else if (in.startsWith("/./")) {
      // The second slash stays, as it begins the next segment.
      in.remove(0, 2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.startsWith("/../") || in == "/..") {
      in = in == "/.." ? QByteArray("/") : in.mid(3);
      // Drops the last segment written, with its slash: "/a/b/../c" becomes "/a/c". With nothing
      // written yet there is nothing to drop, so "/../a" becomes "/a".
      const qsizetype slash = out.lastIndexOf('/');
      out.truncate(slash < 0 ? 0 : slash);
    } else if (in == "." || in == "..") {
      in.clear();
    } else {
      const qsizetype next = in.indexOf('/', 1);
      out += next < 0 ? in : in.left(next);
      in = next < 0 ? QByteArray() : in.mid(next);
    }
  }
  return out;
}

namespace {
QByteArray mergedPath(const Parts& base, const QByteArray& path) {
  if (base.authority && base.path.isEmpty()) return "/" + path;
  // What follows the base's last slash is replaced: "/a/b" and "c" give "/a/c". Without a slash
  // the reference's path stands alone.
  return base.path.left(base.path.lastIndexOf('/') + 1) + path;
}
}  // namespace

Parts Resolve(const Parts& base, const Parts& ref) {
  Parts t = ref;
  if (!ref.scheme.isEmpty() || ref.authority) {
    if (ref.scheme.isEmpty()) t.scheme = base.scheme;
    t.path = RemoveDotSegments(ref.path);
    return t;
  }
  t.scheme = base.scheme;
  t.authority = base.authority;
  if (ref.path.isEmpty()) {
    t.path = base.path;
    // A reference of "?" alone has a present, empty query, which replaces the base's.
    if (!ref.query) t.query = base.query;
  } else {
    t.path = RemoveDotSegments(ref.path.startsWith('/') ? ref.path : mergedPath(base, ref.path));
  }
  return t;
}

QByteArray EscapedUnwritable(const QByteArray& bytes) {
  return escaped(bytes, [](unsigned char byte) { return byte <= 0x20 || byte >= 0x7f; });
}

QByteArray EscapedHigh(const QByteArray& bytes) {
  return escaped(bytes, [](unsigned char byte) { return byte >= 0x80; });
}

QByteArray EscapedAddress(const QByteArray& address) {
  const qsizetype colon = schemeLength(address);
  const qsizetype rest = authorityEnd(address, colon > 0 ? colon + 1 : 0);
  return address.left(rest) + EscapedUnwritable(address.mid(rest));
}

}  // namespace zol::uri
