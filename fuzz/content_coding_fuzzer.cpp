#include "formats/coding/ContentCoding.h"
#include "fuzz/FuzzTarget.h"

#include <cstdlib>

using namespace zol;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// A body that goes on has used no more of what it was handed than its decoded bytes allow.
void checkAllowance(const coding::BodyDecoder& decoder, qint64 handed, const QByteArray& out) {
  if (!decoder.Ended()) check(handed - decoder.Held() <= coding::kCodedAhead + coding::kCodedPerDecoded * out.size());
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
    checkAllowance(decoder, qMin(at + slice, body.size()), d.out);
  }
  d.ended = decoder.Ended();
  d.corrupt = decoder.Corrupt();
  check(!d.corrupt || d.ended);
  return d;
}

// The same body decoded a little room at a time, as a reader that reads only what it needs
// asks for it: each call goes on with the bytes kept from the calls before.
Decoded decodeInPieces(coding::Coding coding, bool chunked, const QByteArray& body, qsizetype slice, qint64 room,
                       qint64 limit) {
  coding::BodyDecoder decoder(coding, chunked);
  Decoded d;
  qint64 handed = 0;
  const auto next = [&](QByteArrayView bytes) {
    decoder.Take(bytes, d.out, qMin(room, limit - d.out.size()));
    handed += bytes.size();
    check(d.out.size() <= limit);
    checkAllowance(decoder, handed, d.out);
  };
  for (qsizetype at = 0; at < body.size(); at += slice) {
    next(QByteArrayView(body).sliced(at, qMin(slice, body.size() - at)));
    // What waits is decoded without new bytes, each call getting on with it.
    while (decoder.Waiting() && d.out.size() < limit) {
      const qsizetype out = d.out.size();
      const qsizetype held = decoder.Held();
      next({});
      check(d.out.size() > out || decoder.Held() < held || !decoder.Waiting());
    }
  }
  d.ended = decoder.Ended();
  d.corrupt = decoder.Corrupt();
  return d;
}

}  // namespace

// A coded body as a server may send it, decoded as the page client decodes it: however the
// network cuts it into reads, the same bytes come out, never more than the room given, and no
// more coded bytes are used than what decoded allows: a body that needs more ends there.
// Byte 0: bits 0-1 the coding (gzip, deflate, identity), bit 2 chunked, bit 3 a small limit,
// bits 4-7 the room of each call when it is decoded a little at a time (n: 2^(n-1) bytes, 0: 4096);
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
  const int roomBits = data[0] >> 4;
  const qint64 room = roomBits == 0 ? 4096 : qint64(1) << (roomBits - 1);

  const Decoded whole = decode(coding, chunked, body, qMax<qsizetype>(1, body.size()), limit);
  const Decoded sliced = decode(coding, chunked, body, slice, limit);
  check(whole.out == sliced.out);
  // A body that fitted ends, or breaks, wherever its reads fell.
  const Decoded pieces = decodeInPieces(coding, chunked, body, slice, room, limit);
  check(whole.out == pieces.out);
  if (whole.out.size() < limit) {
    check(whole.ended == sliced.ended);
    check(whole.corrupt == sliced.corrupt);
    check(whole.ended == pieces.ended);
    check(whole.corrupt == pieces.corrupt);
  }
  return 0;
}
