#include "formats/coding/ContentCoding.h"

#include <new>

#include <zlib.h>

namespace zol::coding {

namespace {

// Decoded bytes are made in steps of this many, so that no step asks for more than the room.
constexpr qint64 kStep = 65536;
// A chunk's size line longer than this is no size line.
constexpr qsizetype kLineBytes = 4096;

// The items of a comma list of header values, trimmed and in lower case, empty ones left out.
QList<QByteArray> items(const QList<QByteArray>& values) {
  QList<QByteArray> out;
  for (const QByteArray& value : values) {
    for (const QByteArray& item : value.split(',')) {
      const QByteArray name = item.trimmed().toLower();
      if (!name.isEmpty()) out.append(name);
    }
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Coding CodingOf(const QList<QByteArray>& contentEncodingValues) {
  QList<QByteArray> codings = items(contentEncodingValues);
  codings.removeAll("identity");
  if (codings.isEmpty()) return Coding::Identity;
  // Codings applied one over the other are rare enough to be left as they came.
  if (codings.size() > 1) return Coding::Other;
  if (codings[0] == "gzip" || codings[0] == "x-gzip") return Coding::Gzip;
  if (codings[0] == "deflate") return Coding::Deflate;
  return Coding::Other;
}

bool IsChunked(const QList<QByteArray>& transferEncodingValues) {
  const QList<QByteArray> codings = items(transferEncodingValues);
  return !codings.isEmpty() && codings.last() == "chunked";
}

struct BodyDecoder::Stream {
  z_stream z{};
  bool open = false;
  ~Stream() {
    if (open) inflateEnd(&z);
  }
};

BodyDecoder::BodyDecoder(Coding coding, bool chunked) : coding_(coding), chunked_(chunked) {}

BodyDecoder::~BodyDecoder() = default;

void BodyDecoder::corrupt() {
  ended_ = true;
  corrupt_ = true;
}

void BodyDecoder::Take(QByteArrayView coded, QByteArray& out, qint64 room) {
  if (ended_) return;
  const qint64 limit = out.size() + qMax<qint64>(0, room);
  if (Held() > 0) {
    // What was kept goes first, in the order it came.
    heldAt_ += run(QByteArrayView(held_).sliced(heldAt_), out, limit);
    if (!ended_ && Held() > 0) {
      // Kept from where the decoding stopped: what it used goes, so that the kept bytes never
      // weigh more than what is still to be decoded.
      if (heldAt_ >= held_.size() / 2) {
        held_.remove(0, heldAt_);
        heldAt_ = 0;
      }
      held_.append(coded);
      return;
    }
    held_.clear();
    heldAt_ = 0;
    if (ended_) return;
  }
  const qsizetype used = run(coded, out, limit);
  if (!ended_ && used < coded.size()) held_ = coded.sliced(used).toByteArray();
}

qsizetype BodyDecoder::run(QByteArrayView bytes, QByteArray& out, qint64 limit) {
  // Output that the stream still holds comes before anything of the new bytes.
  if (more_) {
    feed({}, out, limit);
    if (ended_) return bytes.size();
    if (more_) return 0;
  }
  return chunked_ ? unchunk(bytes, out, limit) : decode(bytes, out, limit);
}

qsizetype BodyDecoder::decode(QByteArrayView bytes, QByteArray& out, qint64 limit) {
  if (coding_ == Coding::Gzip || coding_ == Coding::Deflate) return inflate(bytes, out, limit);
  const qsizetype n = qsizetype(qBound<qint64>(0, limit - out.size(), bytes.size()));
  out.append(bytes.first(n));
  used_ += n;
  decoded_ += n;
  return n;
}

qsizetype BodyDecoder::unchunk(QByteArrayView bytes, QByteArray& out, qint64 limit) {
  // Each chunk's data is decoded as it comes: the body ends where its coded stream ends, before
  // whatever framing follows, however the reads fall.
  qsizetype at = 0;
  while (at < bytes.size() && !ended_) {
    if (chunkState_ == ChunkState::Data) {
      const qsizetype n = qsizetype(qMin<qint64>(chunkLeft_, bytes.size() - at));
      const qsizetype used = decode(bytes.sliced(at, n), out, limit);
      at += used;
      chunkLeft_ -= used;
      if (chunkLeft_ == 0) chunkState_ = ChunkState::DataEnd;
      // Out of room: the framing after it waits too, or a last chunk would end the body before
      // the stream has given all it holds.
      if (used < n || more_) break;
      continue;
    }
    // A line: the chunk's size, or the line end after its data. Its bytes count against the
    // body's allowance too, or framing alone could run on.
    const qint64 allowed = allowance();
    if (allowed <= 0) {
      corrupt();
      break;
    }
    const qsizetype end = bytes.indexOf('\n', at);
    const qsizetype past = end < 0 ? bytes.size() : end + 1;
    const qsizetype take = qsizetype(qMin<qint64>(past - at, allowed));
    const bool whole = end >= 0 && at + take == past;
    line_.append(bytes.sliced(at, whole ? take - 1 : take));
    at += take;
    used_ += take;
    if (line_.size() > kLineBytes) {
      corrupt();
      break;
    }
    if (!whole) continue;
    const QByteArray line = line_.trimmed();
    line_.clear();
    if (chunkState_ == ChunkState::DataEnd) {
      if (!line.isEmpty()) corrupt();
      chunkState_ = ChunkState::Size;
      continue;
    }
    // The size in hexadecimal, then perhaps extensions after ";".
    qint64 size = 0;
    qsizetype i = 0;
    for (; i < line.size() && i < 15 && hexDigit(line[i]) >= 0; ++i) size = size * 16 + hexDigit(line[i]);
    const QByteArray rest = line.mid(i).trimmed();
    if (i == 0 || (!rest.isEmpty() && !rest.startsWith(';'))) {
      corrupt();
      break;
    }
    if (size == 0) {
      ended_ = true;  // the last chunk; its trailer says nothing of the body
      break;
    }
    chunkLeft_ = size;
    chunkState_ = ChunkState::Data;
  }
  return ended_ ? bytes.size() : at;
}

qsizetype BodyDecoder::inflate(QByteArrayView coded, QByteArray& out, qint64 limit) {
  if (!stream_) {
    int windowBits = 16 + MAX_WBITS;  // gzip's header and trailer
    if (coding_ == Coding::Deflate) {
      // A zlib stream's two header bytes say so; without them the stream is raw deflate.
      if (pending_.size() + coded.size() < 2) {
        pending_.append(coded);
        return coded.size();
      }
      const auto b0 = quint8(pending_.isEmpty() ? coded[0] : pending_[0]);
      const auto b1 = quint8(pending_.isEmpty() ? coded[1] : coded[0]);
      const bool zlibHeader = (b0 & 0x0F) == Z_DEFLATED && (b0 >> 4) <= 7 && ((b0 << 8) | b1) % 31 == 0;
      windowBits = zlibHeader ? MAX_WBITS : -MAX_WBITS;
    }
    auto stream = std::make_unique<Stream>();
    const int rc = inflateInit2(&stream->z, windowBits);
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (rc != Z_OK) {
      corrupt();
      return coded.size();
    }
    stream->open = true;
    stream_ = std::move(stream);
  }
  if (!pending_.isEmpty()) {
    // The byte that waited for its kind to be told goes first.
    if (feed(pending_, out, limit) == 0) return 0;
    pending_.clear();
    if (ended_) return coded.size();
  }
  return feed(coded, out, limit);
}

qsizetype BodyDecoder::feed(QByteArrayView coded, QByteArray& out, qint64 limit) {
  z_stream& z = stream_->z;
  // The bytes pointed at are the caller's: nothing of them is kept past this call, however it ends.
  struct Release {
    z_stream& z;
    ~Release() {
      z.next_in = nullptr;
      z.avail_in = 0;
    }
  } release{z};
  qsizetype at = 0;
  while (!ended_) {
    const qsizetype left = coded.size() - at;
    if (left == 0 && !more_) break;
    // Without room the rest waits: the reader asks for it, or ends at its limit.
    const qint64 step = qMin(kStep, limit - out.size());
    if (step <= 0) break;
    // The stream is given no more than the body's allowance: one that needs more to go on, and
    // holds no output, ends where it is.
    const qsizetype piece = qsizetype(qBound<qint64>(0, allowance(), qMin<qint64>(left, qint64(1) << 30)));
    if (piece == 0 && !more_) {
      corrupt();
      break;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(coded.data() + at));
    z.avail_in = uInt(piece);
    const qsizetype before = out.size();
    out.resize(before + qsizetype(step));
    z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
    z.avail_out = uInt(step);
    const int rc = ::inflate(&z, Z_NO_FLUSH);
    const qsizetype used = piece - qsizetype(z.avail_in);
    at += used;
    used_ += used;
    decoded_ += qint64(step - z.avail_out);
    out.resize(before + qsizetype(step - z.avail_out));
    more_ = z.avail_out == 0;
    if (rc == Z_STREAM_END) {
      ended_ = true;
    } else if (rc == Z_BUF_ERROR && z.avail_in == 0) {
      more_ = false;  // nothing more without more input
    } else if (rc == Z_MEM_ERROR) {
      throw std::bad_alloc();
    } else if (rc != Z_OK) {
      corrupt();
    }
  }
  // Bytes after the stream's end are not the body's.
  return ended_ ? coded.size() : at;
}

}  // namespace zol::coding
