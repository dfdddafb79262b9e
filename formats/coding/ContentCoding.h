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

// Undoes the chunked transfer coding, then a content coding, of a body handed over in pieces as
// they arrive. What it writes out is bounded by the room each call is given, so that a small
// body that decodes to far more is decoded only as far as its reader reads; the coded bytes that
// did not fit are kept for the next call.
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
  // The body has ended: its coded stream or its last chunk ended, or it turned out corrupt (what
  // decoded before that is all of it, as browsers show it).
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
};

}  // namespace zol::coding
