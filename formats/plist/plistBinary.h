#pragma once

#include <QByteArray>

namespace zol {

// The most that the XML form of a binary property list may expand to: a binary list can name one
// object from many places (even from inside itself), and its XML form holds a whole copy at each.
constexpr qint64 kMaxExpandedPlist = 64 * 1024 * 1024;

// Whether a binary property list ("bplist00") is sound enough to convert: its trailer, offset
// table and object references lie inside it, no container holds itself, the nesting stays
// within the reader's depth, and its XML form, every shared object counted at each place that
// names it, stays within kMaxExpandedPlist. Reads only; each object is weighed once.
bool binaryPlistFits(const QByteArray& bytes);

}  // namespace zol
