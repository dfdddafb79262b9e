#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <memory>

namespace zol::coding {

// The content coding an answer's body carries, as far as this program undoes it.
enum class Coding {
  Identity,  // none, or "identity"
  Gzip,      // "gzip" or "x-gzip"
  Deflate,   // "deflate": a zlib stream, or a raw deflate stream as some servers send it
  Other,     // one this program does not undo, or more than one: the body is left as it came
};

// The coding that the values of an answer's Content-Encoding lines name, in any letter case.
Coding CodingOf(const QList<QByteArray>& contentEncodingValues);
// Whether the values of an answer's Transfer-Encoding lines end in "chunked".
bool IsChunked(const QList<QByteArray>& transferEncodingValues);

// A body uses at most kCodedAhead coded bytes, its framing included, beyond kCodedPerDecoded for
// each byte it has decoded; one that needs more to go on ends there, as a corrupt one does. So a
// body that decodes to nothing (endless empty blocks, a header field that never ends) is read to
// 128 KiB, and one that decodes a byte now and then to 16 times what it decodes, not for as long
// as its server sends. No body a server makes comes near it: before its first decoded byte a gzip
// header holds 10 bytes, an extra field of at most 65,535 by its two-byte length, a file name and
// a comment, a block's code tables some 300 bytes; after it, deflate codes a byte to two at most
// (a literal's longest code is 15 bits), and a body flushed or chunked in small pieces adds a few
// bytes of framing to each.
constexpr qint64 kCodedAhead = 128 * 1024;
constexpr qint64 kCodedPerDecoded = 16;

// Undoes the chunked transfer coding, then a content coding, of a body handed over in pieces as
// they arrive. What it writes out is bounded by the room each call is given, so that a small
// body that decodes to far more is decoded only as far as its reader reads; the coded bytes that
// did not fit are kept for the next call. The coded bytes it uses are bounded by what they
// decode to (kCodedAhead).
class BodyDecoder {
 public:
  BodyDecoder(Coding coding, bool chunked);
  ~BodyDecoder();
  BodyDecoder(const BodyDecoder&) = delete;
  BodyDecoder& operator=(const BodyDecoder&) = delete;

  // Decodes the bytes kept from before, then the next bytes of the body, and appends at most
  // room decoded bytes to out. Bytes after the body's end are dropped; bytes that no longer fit
  // are kept. Throws std::bad_alloc when the decoder cannot get its memory.
  void Take(QByteArrayView coded, QByteArray& out, qint64 room);
  // Decoded bytes wait for room alone: coded bytes are kept, or the stream holds output that did
  // not fit. Take with no new bytes goes on from there.
  bool Waiting() const { return !ended_ && (held_.size() > heldAt_ || more_); }
  // The coded bytes kept for later.
  qsizetype Held() const { return held_.size() - heldAt_; }
  // The body has ended: its coded stream or its last chunk ended, or it turned out corrupt or
  // needed more coded bytes than what it decoded allows (what decoded before that is all of it,
  // as browsers show it).
  bool Ended() const { return ended_; }
  bool Corrupt() const { return corrupt_; }

 private:
  struct Stream;
  // Each returns how many of the bytes it used (all once the body has ended); out grows to limit
  // at most. unchunk takes the chunked framing off and decodes each chunk's data.
  qsizetype unchunk(QByteArrayView bytes, QByteArray& out, qint64 limit);
  qsizetype decode(QByteArrayView bytes, QByteArray& out, qint64 limit);
  qsizetype inflate(QByteArrayView coded, QByteArray& out, qint64 limit);
  qsizetype feed(QByteArrayView coded, QByteArray& out, qint64 limit);
  // Output the stream still holds first, then the bytes.
  qsizetype run(QByteArrayView bytes, QByteArray& out, qint64 limit);
  void corrupt();
  // Coded bytes the body may still use before it decodes more.
  qint64 allowance() const { return kCodedAhead + kCodedPerDecoded * decoded_ - used_; }

  Coding coding_;
  bool chunked_;
  std::unique_ptr<Stream> stream_;
  QByteArray pending_;    // a deflate body's first byte, until the second tells its kind
  QByteArray held_;       // coded bytes that did not fit yet, from heldAt_ on
  qsizetype heldAt_ = 0;
  bool more_ = false;     // the stream's last step filled its room: more may wait inside it
  QByteArray line_;       // a chunk's size line or the line end after its data, as it comes
  qint64 chunkLeft_ = 0;  // data bytes of the current chunk still to come
  enum class ChunkState { Size, Data, DataEnd } chunkState_ = ChunkState::Size;
  bool ended_ = false;
  bool corrupt_ = false;
  qint64 used_ = 0;     // coded bytes the body has used, its framing included
  qint64 decoded_ = 0;  // bytes it has decoded
};

}  // namespace zol::coding
