#pragma once

#include <QByteArray>

#include <optional>

namespace zol::uri {

// An address or a reference cut into its parts as RFC 3986's appendix B cuts one; the fragment
// is dropped. An absent part differs from an empty one ("http://h?" has an empty query).
struct Parts {
  QByteArray scheme;  // lower case, without ":"; empty for a relative reference
  std::optional<QByteArray> authority;
  QByteArray path;
  std::optional<QByteArray> query;
};
Parts Split(const QByteArray& reference);

// The "." and ".." segments taken out of a path.
QByteArray RemoveDotSegments(QByteArray path);

// The target of a reference resolved against a base address, as RFC 3986 resolves it (strictly:
// a reference with the base's own scheme is not made relative).
Parts Resolve(const Parts& base, const Parts& reference);

// The bytes percent-escaped, as a request line needs them: blanks, control characters and bytes
// over 126 (Unwritable), or bytes over 127 alone (High).
QByteArray EscapedUnwritable(const QByteArray& bytes);
QByteArray EscapedHigh(const QByteArray& bytes);
// A whole address as a request sends it: its scheme and host as written, the rest (path, query
// and fragment) escaped as EscapedUnwritable escapes; an escape already written stays as it is.
QByteArray EscapedAddress(const QByteArray& address);

}  // namespace zol::uri
