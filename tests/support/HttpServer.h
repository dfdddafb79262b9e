#pragma once

#include "tests/support/Spin.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QHostAddress;
class QTcpSocket;
class QTimer;

namespace zol::test {

// One request as the server read it.
struct HttpRequest {
  QByteArray raw;     // the request line and header lines, up to and including the blank line
  QByteArray method;
  QByteArray target;  // as written in the request line
  QList<QPair<QByteArray, QByteArray>> headers;
  int connection = 0; // which connection carried it, counted from 1 in accept order

  // A header's value (name compared ignoring case); empty when absent.
  QByteArray header(const QByteArray& name) const;
  bool hasHeader(const QByteArray& name) const;
};

// What the server does with one request.
struct HttpReply {
  // Sent exactly as it is when not empty (status line, headers and body all in it); the
  // status, headers, body and contentLength fields are then not used.
  QByteArray raw;
  int status = 200;
  QByteArray reason = "OK";
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  bool contentLength = true;  // add a Content-Length line
  bool keepAlive = false;     // keep the connection for a next request, else close it after the answer
  bool stall = false;         // take the request and answer nothing; the connection stays open
  qint64 closeAfter = -1;     // end the connection after this many bytes of the answer
  bool reset = false;         // end the connection with a reset instead of a clean close
  int chunkSize = 0;          // throttle: the answer in chunks of this many bytes...
  int chunkDelayMs = 0;       // ...this far apart
  qint64 throttleBytes = -1;  // the throttle holds only this many bytes of the answer back; the rest goes at once
  QList<qint64> cuts;         // the answer in separate writes, cut at these offsets, chunkDelayMs apart
  int delayMs = 0;            // wait this long before the answer starts
  bool ranges = true;         // a Range request to a 200 answer gets 206 and its part; false ignores ranges
  bool ifRange = true;        // a range whose If-Range names no validator of the answer gets the whole file
  int chunked = 0;            // the body in chunks of this many bytes, under Transfer-Encoding: chunked, no length

  static HttpReply Text(int status, const QByteArray& body, const QByteArray& type = "text/html");
  static HttpReply Redirect(int status, const QByteArray& location);
  static HttpReply Raw(const QByteArray& raw);
  // A body as a server codes it: "gzip", "x-gzip", "deflate" (a zlib stream), "raw deflate"
  // (a deflate stream without zlib's wrapping, which some servers send as "deflate"), or
  // "stored gzip" (gzip whose blocks hold the bytes as they are: as many coded bytes as decoded).
  static QByteArray Encode(const QByteArray& coding, const QByteArray& body);
  // A 200 answer with the body coded so, and its Content-Encoding.
  static HttpReply Coded(const QByteArray& coding, const QByteArray& body, const QByteArray& type = "text/html");
  // A 200 answer coded so that it decodes to text and then to nothing for bytes more, without a
  // length and on a connection kept open, as a hostile server sends one that never ends: "gzip",
  // "deflate" (zlib) or "raw deflate" give text in a stored block, then empty stored blocks;
  // "gzip trickle" a blank among every 4,096 of them; "gzip name" is a gzip header whose file name
  // runs on, which never reaches the text.
  static HttpReply Endless(const QByteArray& coding, const QByteArray& text, qint64 bytes,
                           const QByteArray& type = "text/html");
  HttpReply& header(const QByteArray& name, const QByteArray& value);
};

// The bytes first to last that a request's Range header asks of a body of total bytes; none
// when it asks for none, or for nothing such a body holds.
std::optional<QPair<qint64, qint64>> askedRange(const HttpRequest& request, qint64 total);

// The lines of a request's header block, split at CR LF alone, that are empty or hold a CR, an LF
// or a NUL of their own, or that start with "X-Injected" (percent-escaped to be read): none when
// every value the client wrote kept to its own line.
QStringList faultyLines(const HttpRequest& request);

// A local HTTP server on 127.0.0.1 (or another local address, ::1 among them) at a free port:
// records every request and answers each as its handler or its routes script it. Unknown
// targets get 404.
class HttpServer : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;

  HttpServer();
  // On that address alone; listening() tells whether the machine has it.
  explicit HttpServer(const QHostAddress& address);
  ~HttpServer() override;

  bool listening() const;
  quint16 port() const;
  // "http://127.0.0.1:" + port + path; an IPv6 address in brackets.
  QByteArray url(const QByteArray& path = "/") const;

  // The handler answers every request; it replaces the routes.
  void setHandler(Handler handler);
  // A fixed answer for one target.
  void route(const QByteArray& target, const HttpReply& reply);

  const QList<HttpRequest>& requests() const { return requests_; }
  int connections() const { return connections_; }
  // Runs the event loop until count requests have come, at most timeoutMs.
  bool waitForRequests(int count, int timeoutMs = kHangMs) const;
  // Ends every open connection.
  void closeAll();
  // Answers every request taken with a stall now, as reply.
  void answerStalled(const HttpReply& reply);

  // Requests beyond this many are not answered: their connection is closed at once, so a
  // client that loops ends.
  int maxRequests = 300;
  // Request header blocks longer than this close the connection.
  int maxRequestBytes = 65536;

 private:
  struct Connection;
  void accept();
  void readFrom(Connection* c);
  void answer(Connection* c, const HttpRequest& request);
  // Starts sending the answer on the connection.
  void send(Connection* c, const HttpReply& reply);
  void pump(Connection* c);
  // The connection's answer goes on after ms, unless the connection has ended by then.
  void pumpLater(Connection* c, int ms);
  void finish(Connection* c);
  void drop(Connection* c);

  QTcpServer server_;
  Handler handler_;
  std::map<QByteArray, HttpReply> routes_;
  QList<HttpRequest> requests_;
  std::map<QTcpSocket*, std::unique_ptr<Connection>> open_;
  int connections_ = 0;
};

}  // namespace zol::test
