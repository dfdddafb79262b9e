/*
 * Answers HTTP requests with replies a test has set, and can deliver them slowly, in pieces, cut
 * short, reset or not at all. readFrom() parses and keeps a request, answer() picks its reply from
 * the handler or the routes, send() composes the bytes, and pump() writes them until finish()
 * closes the connection or frees it for the next request. The busy flag holds a connection to one
 * answer at a time. open_ owns the connections by socket, so code that runs later from a timer
 * looks the socket up there first.
 */
#include "tests/support/HttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <sys/socket.h>
#include <zlib.h>

namespace zol::test {

namespace {

bool sameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The part a Range header asks for, as a 206 or a 416 answer; the reply unchanged when the
// request has none or asks in another unit, and the whole file when its If-Range names another
// version than the reply's.
HttpReply withRange(const HttpRequest& request, HttpReply reply) {
  // Only a composed 200 reply can become a partial one: a raw reply has no separate body to cut.
  if (!reply.ranges || !reply.raw.isEmpty() || reply.status != 200 || !request.hasHeader("Range")) return reply;
  if (!request.header("Range").trimmed().startsWith("bytes=")) return reply;
  if (reply.ifRange && request.hasHeader("If-Range")) {
    const QByteArray validator = request.header("If-Range");
    // The validator must match byte for byte. A reply with neither ETag nor Last-Modified never
    // matches, so If-Range then gets the whole file.
    bool current = false;
    for (const auto& [name, value] : reply.headers) {
      if ((sameName(name, "ETag") || sameName(name, "Last-Modified")) && value == validator) current = true;
    }
    if (!current) return reply;
  }
  const qint64 total = reply.body.size();
  const auto range = askedRange(request, total);
  // The unit was checked above, so no range here means one that is malformed or lies outside the
  // body; the 416 still tells the client the total size.
  if (!range) {
    reply.status = 416;
    reply.reason = "Range Not Satisfiable";
    reply.headers.append({"Content-Range", "bytes */" + QByteArray::number(total)});
    reply.body.clear();
    return reply;
  }
  const auto [first, last] = *range;
  // For bytes=2-5 of a 10-byte body the header reads "bytes 2-5/10" and the body becomes mid(2,
  // 4), as both ends are included.
  reply.status = 206;
  reply.reason = "Partial Content";
  reply.headers.append({"Content-Range", "bytes " + QByteArray::number(first) + "-" + QByteArray::number(last) + "/" +
                                              QByteArray::number(total)});
  reply.body = reply.body.mid(first, last - first + 1);
  return reply;
}

QByteArray compose(const HttpReply& reply) {
  if (!reply.raw.isEmpty()) return reply.raw;
  QByteArray out = "HTTP/1.0 " + QByteArray::number(reply.status) + " " + reply.reason + "\r\n";
  for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
  // Chunked framing takes the place of Content-Length, as HTTP does not allow the two together.
  // With neither, only the closing of the connection shows where the body ends.
  if (reply.chunked > 0) {
    out += "Transfer-Encoding: chunked\r\n";
  } else if (reply.contentLength) {
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
  }
  if (reply.keepAlive) out += "Connection: keep-alive\r\n";
  out += "\r\n";
  if (reply.chunked <= 0) return out + reply.body;
  // "abcde" in chunks of 2 goes out as pieces of 2, 2 and 1 bytes, then the closing chunk of size
  // 0. Sizes are in hex, so a piece of 16 bytes is announced as 10.
  for (qsizetype at = 0; at < reply.body.size(); at += reply.chunked) {
    const QByteArray piece = reply.body.mid(at, reply.chunked);
    out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
  }
  return out + "0\r\n\r\n";
}

}  // namespace

// Of 100 bytes, "bytes=10-19" gives (10, 19), "bytes=90-" and "bytes=90-500" give (90, 99), and
// "bytes=-30" gives (70, 99). "bytes=100-" gives nothing, and neither does a list of ranges,
// because its end does not parse as a number.
std::optional<QPair<qint64, qint64>> askedRange(const HttpRequest& request, qint64 total) {
  const QByteArray range = request.header("Range").trimmed();
  if (!range.startsWith("bytes=")) return std::nullopt;
  const QByteArray asked = range.mid(6);
  const qsizetype dash = asked.indexOf('-');
  bool okA = false;
  bool okB = false;
  qint64 first = -1;
  qint64 last = -1;
  if (dash > 0) {
    first = asked.left(dash).trimmed().toLongLong(&okA);
    const QByteArray end = asked.mid(dash + 1).trimmed();
    last = end.isEmpty() ? total - 1 : qMin(end.toLongLong(&okB), total - 1);
    if (end.isEmpty()) okB = true;
  } else if (dash == 0) {  // the last n bytes
    const qint64 n = asked.mid(1).trimmed().toLongLong(&okB);
    okA = okB && n > 0;
    // A suffix longer than the file means the whole file: 500 of 100 bytes starts at 0.
    first = qMax<qint64>(0, total - n);
    last = total - 1;
  }
  if (!okA || !okB || first < 0 || first > last || first >= total) return std::nullopt;
  return QPair<qint64, qint64>(first, last);
}

QStringList faultyLines(const HttpRequest& request) {
  QStringList faults;
  const QByteArray& raw = request.raw;
  // Without this cut the line end and the blank line that close each request would be reported as
  // two empty lines.
  const QByteArray block = raw.endsWith("\r\n\r\n") ? raw.chopped(4) : raw;
  qsizetype from = 0;
  for (;;) {
    const qsizetype end = block.indexOf("\r\n", from);
    const QByteArray line = block.mid(from, end < 0 ? -1 : end - from);
    // The split is at CR LF only, so a lone CR or LF stays inside its line and gives it away: "A:
    // b\nX: c" is reported as "A: b%0AX: c". A line starting with X-Injected counts even when it
    // is well formed.
    if (line.isEmpty() || line.contains('\r') || line.contains('\n') || line.contains('\0') ||
        line.startsWith("X-Injected")) {
      faults << QString::fromLatin1(line.toPercentEncoding(" :/;()=.-"));
    }
    if (end < 0) break;
    from = end + 2;
  }
  return faults;
}

// The first header of that name wins. An absent header and an empty one look alike here;
// hasHeader() tells them apart.
QByteArray HttpRequest::header(const QByteArray& name) const {
  for (const auto& [n, v] : headers)
    if (sameName(n, name)) return v;
  return {};
}

bool HttpRequest::hasHeader(const QByteArray& name) const {
  for (const auto& [n, v] : headers)
    if (sameName(n, name)) return true;
  return false;
}

HttpReply HttpReply::Text(int status, const QByteArray& body, const QByteArray& type) {
  HttpReply r;
  r.status = status;
  r.reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Status";
  r.body = body;
  if (!type.isEmpty()) r.headers.append({"Content-Type", type});
  return r;
}

HttpReply HttpReply::Redirect(int status, const QByteArray& location) {
  HttpReply r;
  r.status = status;
  r.reason = status == 301   ? "Moved Permanently"
             : status == 303 ? "See Other"
             : status == 307 ? "Temporary Redirect"
             : status == 308 ? "Permanent Redirect"
                             : "Found";
  r.headers.append({"Location", location});
  return r;
}

// compose() sends these bytes as they stand, so they must hold the status line and headers too;
// delays, chunk sizes and closeAfter still apply.
HttpReply HttpReply::Raw(const QByteArray& raw) {
  HttpReply r;
  r.raw = raw;
  return r;
}

QByteArray HttpReply::Encode(const QByteArray& coding, const QByteArray& body) {
  // zlib picks the wrapping by this number: negative for bare deflate data, plain for the zlib
  // format that HTTP calls deflate, 16 more for gzip, which any other name gets as well.
  const int windowBits = coding == "raw deflate" ? -MAX_WBITS : coding == "deflate" ? MAX_WBITS : 16 + MAX_WBITS;
  const int level = coding == "stored gzip" ? 0 : 9;
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound() gives room for the worst case, so a single deflate() call with Z_FINISH can
  // complete the stream.
  QByteArray out(qsizetype(deflateBound(&z, uLong(body.size()))), Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
  z.avail_in = uInt(body.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.truncate(qsizetype(z.total_out));
  deflateEnd(&z);
  return rc == Z_STREAM_END ? out : QByteArray();
}

HttpReply HttpReply::Coded(const QByteArray& coding, const QByteArray& body, const QByteArray& type) {
  HttpReply r = Text(200, Encode(coding, body), type);
  // "raw deflate" and "stored gzip" are names for Encode() alone; the client is told the standard
  // coding.
  const QByteArray named = coding == "raw deflate" ? "deflate" : coding == "stored gzip" ? "gzip" : coding;
  r.headers.append({"Content-Encoding", named});
  return r;
}

// The client never sees an end: no block is marked as the last, no length is sent, and the
// connection stays open after the body.
HttpReply HttpReply::Endless(const QByteArray& coding, const QByteArray& text, qint64 bytes, const QByteArray& type) {
  // A stored block that is not the last: its header bits, then its length and their complement.
  const auto stored = [](const QByteArray& data) {
    // The length field has 16 bits, which is why the text is cut to 65535 bytes below. Three bytes
    // of data get the header 00 03 00 FC FF.
    const auto n = quint16(data.size());
    QByteArray block(1, '\0');
    block += char(n & 0xFF);
    block += char(n >> 8);
    block += char(~n & 0xFF);
    block += char((~n >> 8) & 0xFF);
    return block + data;
  };
  const QByteArray gzipHeader = QByteArray::fromHex("1f8b08000000000000ff");
  QByteArray body;
  if (coding == "gzip name") {
    body = QByteArray::fromHex("1f8b08080000000000ff") + QByteArray(bytes, 'n');
  } else {
    body = coding.startsWith("gzip") ? gzipHeader : coding == "deflate" ? QByteArray::fromHex("7801") : QByteArray();
    body += stored(text.left(65535));
    QByteArray empty = stored({});
    // Each unit is one block holding a space (6 bytes) and 4095 empty ones (5 bytes each): 20481
    // bytes sent for a single byte of text.
    if (coding == "gzip trickle") empty = stored(" ") + empty.repeated(4095);
    // Whole units only: with empty blocks of 5 bytes, 12 bytes asked for add 2 blocks.
    body += empty.repeated(bytes / empty.size());
  }
  HttpReply r = Text(200, body, type);
  r.headers.append({"Content-Encoding", coding.startsWith("gzip") ? "gzip"
                                        : coding == "raw deflate" ? "deflate"
                                                                  : coding});
  r.contentLength = false;
  r.keepAlive = true;
  return r;
}

HttpReply& HttpReply::header(const QByteArray& name, const QByteArray& value) {
  headers.append({name, value});
  return *this;
}

// A stalled connection is one that is busy while out is still null; answerStalled() finds it by
// that.
struct HttpServer::Connection {
  QPointer<QTcpSocket> socket;
  int id = 0;
  QByteArray in;
  bool busy = false;  // an answer is being sent, or the connection stalls
  QByteArray out;
  qint64 sent = 0;
  qint64 end = 0;      // bytes of out to send
  bool cut = false;    // the answer ends early
  bool reset = false;
  bool keep = false;
  int chunk = 0;
  int delay = 0;
  qint64 held = -1;      // the throttle ends after this many bytes; -1 never
  QList<qint64> cuts;    // offsets where a write ends
  bool waiting = false;  // the throttle holds the next chunk back
};

HttpServer::HttpServer() : HttpServer(QHostAddress(QHostAddress::LocalHost)) {}

HttpServer::HttpServer(const QHostAddress& address) {
  // Port 0 lets the system choose a free port, so servers running side by side do not collide;
  // port() tells which.
  server_.listen(address, 0);
  connect(&server_, &QTcpServer::newConnection, this, &HttpServer::accept);
}

bool HttpServer::listening() const { return server_.isListening(); }

HttpServer::~HttpServer() {
  server_.close();
  closeAll();
}

quint16 HttpServer::port() const { return server_.serverPort(); }

QByteArray HttpServer::url(const QByteArray& path) const {
  const QHostAddress address = server_.serverAddress();
  // An IPv6 address needs brackets in a URL, or its colons would run into the port's.
  const QByteArray host = address.protocol() == QAbstractSocket::IPv6Protocol
                              ? "[" + address.toString().toLatin1() + "]"
                              : address.toString().toLatin1();
  return "http://" + host + ":" + QByteArray::number(port()) + path;
}

void HttpServer::setHandler(Handler handler) { handler_ = std::move(handler); }

// The target is compared whole, query included, and a second reply for the same target replaces
// the first.
void HttpServer::route(const QByteArray& target, const HttpReply& reply) { routes_[target] = reply; }

bool HttpServer::waitForRequests(int count, int timeoutMs) const {
  // Turns the event loop while it waits, which the server needs to read requests on this same
  // thread.
  return QTest::qWaitFor([&] { return requests_.size() >= count; }, timeoutMs);
}

void HttpServer::closeAll() {
  // Collected first, because abort() can emit disconnected, whose handler drops the connection
  // from open_ in the middle of a loop over it.
  std::vector<QTcpSocket*> sockets;
  for (auto& [socket, c] : open_) sockets.push_back(socket);
  for (QTcpSocket* s : sockets) s->abort();
  open_.clear();
  for (QTcpSocket* s : sockets) s->deleteLater();
}

void HttpServer::accept() {
  while (server_.hasPendingConnections()) {
    QTcpSocket* socket = server_.nextPendingConnection();
    auto c = std::make_unique<Connection>();
    c->socket = socket;
    c->id = ++connections_;
    Connection* raw = c.get();
    open_[socket] = std::move(c);
    // The bare pointer holds because drop() cuts the socket's signals to this server before the
    // Connection is freed.
    connect(socket, &QTcpSocket::readyRead, this, [this, raw] { readFrom(raw); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
      auto it = open_.find(socket);
      if (it != open_.end()) pump(it->second.get());
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      auto it = open_.find(socket);
      if (it != open_.end()) drop(it->second.get());
    });
  }
}

void HttpServer::readFrom(Connection* c) {
  c->in += c->socket->readAll();
  // Further requests already received stay in c->in while an answer is under way; finish() sees to
  // them.
  while (!c->busy) {
    const qsizetype blank = c->in.indexOf("\r\n\r\n");
    if (blank < 0) {
      if (c->in.size() > maxRequestBytes) drop(c);
      return;
    }
    HttpRequest request;
    request.raw = c->in.left(blank + 4);
    c->in.remove(0, blank + 4);
    request.connection = c->id;
    // Splits at LF alone, unlike faultyLines(), so a header smuggled in behind a lone LF shows up
    // among the headers as well.
    const QList<QByteArray> lines = request.raw.left(blank).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
      const qsizetype colon = line.indexOf(':');
      if (colon > 0) request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    requests_.append(request);
    // The request over the limit is still recorded: with a limit of 3, the fourth is kept but gets
    // no answer.
    if (requests_.size() > maxRequests) {
      drop(c);
      return;
    }
    // answer() may end in drop(), which frees c, so the socket is noted before and looked up
    // after.
    QTcpSocket* socket = c->socket;
    answer(c, request);
    if (!open_.count(socket)) return;
  }
}

void HttpServer::answer(Connection* c, const HttpRequest& request) {
  HttpReply reply;
  if (handler_) {
    reply = handler_(request);
  } else {
    const auto it = routes_.find(request.target);
    reply = it != routes_.end() ? it->second : HttpReply::Text(404, "<html><head><title>Not Found</title></head></html>");
  }
  // Set before send(), as pump() does nothing on a connection that is not busy. A stalled one
  // stays busy and so reads no further request.
  c->busy = true;
  if (reply.stall) return;
  send(c, withRange(request, reply));
}

void HttpServer::answerStalled(const HttpReply& reply) {
  // Gathered first, since send() can lead to drop(), which erases from open_. The reply goes out
  // as given, without withRange().
  std::vector<Connection*> stalled;
  for (auto& [socket, c] : open_) {
    if (c->busy && c->out.isNull() && !c->waiting) stalled.push_back(c.get());
  }
  for (Connection* c : stalled) send(c, reply);
}

void HttpServer::send(Connection* c, const HttpReply& reply) {
  c->out = compose(reply);
  c->sent = 0;
  // closeAfter counts from the status line, not from the body: of a 200-byte answer, 150 sends 150
  // bytes and cuts, while 200 is no cut.
  c->cut = reply.closeAfter >= 0 && reply.closeAfter < c->out.size();
  c->end = c->cut ? reply.closeAfter : c->out.size();
  c->reset = reply.reset;
  c->keep = reply.keepAlive && !c->cut && !reply.reset;
  c->chunk = reply.chunkSize;
  c->delay = reply.chunkDelayMs;
  c->held = reply.throttleBytes;
  c->cuts = reply.cuts;
  if (reply.delayMs > 0) {
    pumpLater(c, reply.delayMs);
    return;
  }
  pump(c);
}

// Writes at most one piece per call. The bytesWritten signal for that piece, or the delay timer,
// makes the next call, and the one that finds everything sent goes to finish().
void HttpServer::pump(Connection* c) {
  if (!c->busy || c->out.isNull() || c->waiting) return;
  QTcpSocket* socket = c->socket;
  // Each chunk goes once the one before it has left.
  if (socket->bytesToWrite() > 0) return;
  if (c->sent < c->end) {
    // With 1000 bytes to send, a chunk of 100 and held at 300, three pieces of 100 go out and then
    // the remaining 700 at once.
    bool throttled = c->chunk > 0 && (c->held < 0 || c->sent < c->held);
    qint64 n = throttled ? qMin<qint64>(c->chunk, c->end - c->sent) : c->end - c->sent;
    // Ends the write at the nearest cut ahead, whatever their order in the list: with cuts at 50
    // and 250, writes end at 50, then at 250. A write ended so is followed by the delay too.
    for (const qint64 cut : c->cuts) {
      if (cut > c->sent && cut - c->sent < n) {
        n = cut - c->sent;
        throttled = true;
      }
    }
    socket->write(c->out.mid(c->sent, n));
    c->sent += n;
    // Sets waiting, so that the bytesWritten signal of this piece does not send the next one
    // before the delay is over.
    if (c->sent < c->end && c->delay > 0 && throttled) pumpLater(c, c->delay);
    return;
  }
  finish(c);
}

void HttpServer::pumpLater(Connection* c, int ms) {
  c->waiting = true;
  QTcpSocket* socket = c->socket;
  // With the socket as context the timer dies with it; the lookup covers a socket that is dropped
  // but not yet deleted.
  QTimer::singleShot(ms, socket, [this, socket] {
    auto it = open_.find(socket);
    if (it == open_.end()) return;
    it->second->waiting = false;
    pump(it->second.get());
  });
}

void HttpServer::finish(Connection* c) {
  QTcpSocket* socket = c->socket;
  if (c->keep) {
    c->busy = false;
    c->out = QByteArray();
    // These bytes have already left the socket, so no readyRead would come for them. The timer
    // starts the read afresh from the event loop, not from inside pump().
    if (!c->in.isEmpty()) QTimer::singleShot(0, socket, [this, socket] {
        auto it = open_.find(socket);
        if (it != open_.end()) readFrom(it->second.get());
      });
    return;
  }
  c->out = QByteArray();
  if (c->reset) {
    // Lingering for zero seconds makes the close send a reset in place of an orderly end; it must
    // be set before drop() aborts the socket.
    linger hard{1, 0};
    setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    drop(c);
    return;
  }
  // The connection stays in open_ until the disconnected signal brings it to drop().
  socket->disconnectFromHost();
}

void HttpServer::drop(Connection* c) {
  QTcpSocket* socket = c->socket;
  auto it = open_.find(socket);
  if (it == open_.end()) return;
  // Keeps the Connection alive to the end of this method. It leaves open_ and its signals are cut
  // before abort(), so that disconnected does not lead back here.
  auto keep = std::move(it->second);
  open_.erase(it);
  socket->disconnect(this);
  socket->abort();
  // Deleted later, because drop() may be running inside one of this socket's own signals.
  socket->deleteLater();
}

}  // namespace zol::test
