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
// body that decodes to far more stops at its reader's limit.
class BodyDecoder {
 public:
  BodyDecoder(Coding coding, bool chunked);
  ~BodyDecoder();
  BodyDecoder(const BodyDecoder&) = delete;
  BodyDecoder& operator=(const BodyDecoder&) = delete;

  // Decodes the next bytes of the body and appends at most room decoded bytes to out. Bytes
  // after the body's end, or that no longer fit, are dropped.
  void Take(QByteArrayView coded, QByteArray& out, qint64 room);
  // The body has ended: its coded stream or its last chunk ended, or it turned out corrupt (what
  // decoded before that is all of it, as browsers show it).
  bool Ended() const { return ended_; }
  bool Corrupt() const { return corrupt_; }

 private:
  struct Stream;
  // The chunked framing taken off, each chunk's data decoded; out grows to limit at most.
  void unchunk(QByteArrayView bytes, QByteArray& out, qint64 limit);
  void decode(QByteArrayView bytes, QByteArray& out, qint64 limit);
  void inflate(QByteArrayView coded, QByteArray& out, qint64 room);
  void feed(QByteArrayView coded, QByteArray& out, qint64 room);
  void corrupt();

  Coding coding_;
  bool chunked_;
  std::unique_ptr<Stream> stream_;
  QByteArray pending_;    // a deflate body's first byte, until the second tells its kind
  QByteArray line_;       // a chunk's size line or the line end after its data, as it comes
  qint64 chunkLeft_ = 0;  // data bytes of the current chunk still to come
  enum class ChunkState { Size, Data, DataEnd } chunkState_ = ChunkState::Size;
  bool ended_ = false;
  bool corrupt_ = false;
};

}  // namespace zol::coding
