#include "formats/plist/plistBinary.h"

#include "formats/plist/plistDict.h"

#include <vector>

namespace zol {

namespace {

// What one object weighs in the XML form beyond its content: its element and indentation.
constexpr quint64 kPerObject = 64;
constexpr quint64 kTooMuch = quint64(kMaxExpandedPlist) + 1;

class Scan {
 public:
  explicit Scan(const QByteArray& bytes) : bytes_(bytes) {}

  bool fits() {
    const qsizetype n = bytes_.size();
    if (n < 8 + 32 || !bytes_.startsWith("bplist00")) return false;
    const qsizetype trailer = n - 32;
    offsetSize_ = uchar(bytes_[trailer + 6]);
    refSize_ = uchar(bytes_[trailer + 7]);
    quint64 count = 0;
    quint64 top = 0;
    quint64 table = 0;
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    if (!number(trailer + 8, 8, &count) || !number(trailer + 16, 8, &top) || !number(trailer + 24, 8, &table))
      return false;
    // Each object takes a byte at least, and the table stands between the objects and the trailer.
    if (count == 0 || count > quint64(n) || top >= count || table < 8 || table > quint64(trailer) ||
        (quint64(trailer) - table) / offsetSize_ < count)
      return false;
    count_ = count;
    table_ = qsizetype(table);
    state_.assign(count, 0);
    weight_.assign(count, 0);
    return weigh(top, 0) <= quint64(kMaxExpandedPlist);
  }

 private:
  // A big-endian unsigned number of size bytes at at.
  bool number(qsizetype at, int size, quint64* out) const {
    if (at < 0 || size < 1 || size > 8 || at + size > bytes_.size()) return false;
    quint64 v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | uchar(bytes_[at + i]);
    *out = v;
    return true;
  }

  // The count of an object whose marker stands at at; *content is where its content begins.
  bool length(qsizetype at, quint64* out, qsizetype* content) const {
    const uchar low = uchar(bytes_[at]) & 0x0f;
    if (low != 0x0f) {
      *out = low;
      *content = at + 1;
      return true;
    }
    if (at + 1 >= bytes_.size() || (uchar(bytes_[at + 1]) & 0xf0) != 0x10) return false;
    const int size = 1 << (uchar(bytes_[at + 1]) & 0x0f);
    if (size > 8 || !number(at + 2, size, out)) return false;
    *content = at + 2 + size;
    return true;
  }

  // The object's weight in the XML form; above the bound once it is too much.
  quint64 weigh(quint64 object, int depth) {
    if (object >= count_ || depth > plistDict::kMaxDepth) return kTooMuch;
    if (state_[object] == 2) return weight_[object];
    if (state_[object] == 1) return kTooMuch;  // a container inside itself
    state_[object] = 1;
    quint64 offset = 0;
    if (!number(table_ + qsizetype(object) * offsetSize_, offsetSize_, &offset) || offset < 8 ||
        offset >= quint64(table_))
      return kTooMuch;
    const qsizetype at = qsizetype(offset);
    const uchar marker = uchar(bytes_[at]);
    const uchar kind = marker >> 4;
    quint64 weight = kPerObject;
    quint64 n = 0;
    qsizetype content = 0;
    switch (kind) {
      case 0x0:  // null, booleans, fill
        break;
      case 0x1:  // integer
      case 0x2:  // real
      case 0x3:  // date
        weight += 32;
        break;
      case 0x4:  // data: base64 in the XML form
      case 0x5:  // ASCII text
      case 0x6:  // UTF-16 text: up to three UTF-8 bytes a unit
        if (!length(at, &n, &content) || n > quint64(bytes_.size())) return kTooMuch;
        weight += kind == 0x4 ? n * 2 : kind == 0x5 ? n * 6 : n * 18;  // escapes count too
        break;
      case 0x8:  // UID
        weight += 32;
        break;
      case 0xa:    // array
      case 0xc:    // set
      case 0xd: {  // dictionary: its keys, then its values
        if (!length(at, &n, &content)) return kTooMuch;
        const quint64 refs = kind == 0xd ? n * 2 : n;
        if (n > quint64(bytes_.size()) || quint64(content) + refs * refSize_ > quint64(table_)) return kTooMuch;
        for (quint64 i = 0; i < refs; ++i) {
          quint64 child = 0;
          if (!number(content + qsizetype(i) * refSize_, refSize_, &child)) return kTooMuch;
          weight += weigh(child, depth + 1);
          if (weight > quint64(kMaxExpandedPlist)) return kTooMuch;
        }
        break;
      }
      default:
        return kTooMuch;
    }
    if (weight > quint64(kMaxExpandedPlist)) return kTooMuch;
    state_[object] = 2;
    weight_[object] = weight;
    return weight;
  }

  const QByteArray& bytes_;
  int offsetSize_ = 0;
  int refSize_ = 0;
  quint64 count_ = 0;
  qsizetype table_ = 0;
  std::vector<char> state_;  // 0 not weighed, 1 being weighed, 2 weighed
  std::vector<quint64> weight_;
};

}  // namespace

bool binaryPlistFits(const QByteArray& bytes) { return Scan(bytes).fits(); }

}  // namespace zol
