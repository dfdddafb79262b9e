#include "formats/coding/ContentCoding.h"
#include "fuzz/FuzzTarget.h"

#include <cstdlib>

using namespace zol;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The body decoded in one piece or in slices of size bytes, within limit decoded bytes.
struct Decoded {
  QByteArray out;
  bool ended = false;
  bool corrupt = false;
};

Decoded decode(coding::Coding coding, bool chunked, const QByteArray& body, qsizetype slice, qint64 limit) {
  coding::BodyDecoder decoder(coding, chunked);
  Decoded d;
  for (qsizetype at = 0; at < body.size(); at += slice) {
    decoder.Take(QByteArrayView(body).sliced(at, qMin(slice, body.size() - at)), d.out, limit - d.out.size());
    check(d.out.size() <= limit);
  }
  d.ended = decoder.Ended();
  d.corrupt = decoder.Corrupt();
  check(!d.corrupt || d.ended);
  return d;
}

}  // namespace

// A coded body as a server may send it, decoded as the page client decodes it: however the
// network cuts it into reads, the same bytes come out, never more than the room given.
// Byte 0: bits 0-1 the coding (gzip, deflate, identity), bit 2 chunked, bit 3 a small limit;
// byte 1: the size of the reads (0: all at once); the rest: the body.
ZOL_FUZZ_TARGET(content_coding) {
  if (size < 2) return 0;
  static const coding::Coding kCodings[] = {coding::Coding::Gzip, coding::Coding::Deflate, coding::Coding::Identity,
                                            coding::Coding::Gzip};
  const coding::Coding coding = kCodings[data[0] & 3];
  const bool chunked = (data[0] & 4) != 0;
  const qint64 limit = (data[0] & 8) ? 300 : 1 << 20;
  const QByteArray body(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
  const qsizetype slice = data[1] ? data[1] : qMax<qsizetype>(1, body.size());

  const Decoded whole = decode(coding, chunked, body, qMax<qsizetype>(1, body.size()), limit);
  const Decoded sliced = decode(coding, chunked, body, slice, limit);
  check(whole.out == sliced.out);
  // A body that fitted ends, or breaks, wherever its reads fell.
  if (whole.out.size() < limit) {
    check(whole.ended == sliced.ended);
    check(whole.corrupt == sliced.corrupt);
  }
  return 0;
}
