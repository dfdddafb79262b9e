#include "retrieval/ZolTCP.h"

#include "app/Items.h"
#include "app/MainView.h"
#include "app/Objects.h"
#include "retrieval/FaviconSocket.h"
#include "retrieval/PageEngine.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTimer>

#include <new>

namespace zol {

namespace {

// How long a page whose head has ended waits for the rest of the bytes HTML reads its
// character set in, as browsers wait before they read a page.
constexpr int kHeadWaitMs = 500;

bool deleted(ItemRun& items, int shelf) {
  const Item* item = items.Find(shelf);
  return item && item->Deleted;
}

}  // namespace

ZolTCP::ZolTCP(PageEngine& pages, QObject* parent) : QTcpSocket(parent), pages_(pages) {
  // The look-up has found the address; the socket goes there directly.
  setProxy(QNetworkProxy::NoProxy);
  clock_.setSingleShot(true);
  connect(&clock_, &QTimer::timeout, this, &ZolTCP::TimeUp);
  headWait_.setSingleShot(true);
  headWait_.setInterval(kHeadWaitMs);
  connect(&headWait_, &QTimer::timeout, this, &ZolTCP::HeadWaitOver);
  // The socket's own signals come from deep inside it; every event is handled from the
  // event loop instead, and only when it belongs to the connection still in use. The
  // connection's start is the exception: it only writes the request, which then leaves a
  // turn of the event loop earlier, and nothing of the connection can come before it.
  connect(this, &QAbstractSocket::connected, this, [this] {
    established_ = true;
    Dispatch(Ev::Connected, 0);
  });
  // The bytes wait in the socket until the answer takes them, and until its header block tells
  // how the body comes the socket holds no more than a read: the rest waits in the system's
  // receive buffer, and past it in the network, held back by TCP's flow control.
  setReadBufferSize(http::kReadBytes);
  connect(this, &QIODevice::readyRead, this, [this] { Post(Ev::Data); });
  connect(this, &QAbstractSocket::disconnected, this, [this] { Post(Ev::Closed); });
  connect(this, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    // The closing itself follows as disconnected.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    Post(Ev::Failed, 22);
  });
  Constructor();
}

ZolTCP::~ZolTCP() {
  // The socket's own destructor closes a live connection and reports it; by then this object
  // is half gone, so it is closed here, silently, while it is still whole.
  blockSignals(true);
  abort();
}

void ZolTCP::Constructor() {
  Objects::BuildTexts();
}

// ---- Connection ----

void ZolTCP::Post(Ev ev, int code) {
  const quint64 gen = gen_;
  QMetaObject::invokeMethod(
      this, [this, gen, ev, code] { if (gen == gen_) Dispatch(ev, code); }, Qt::QueuedConnection);
}

void ZolTCP::Dispatch(Ev ev, int code) {
  switch (ev) {
    case Ev::Connected:
      Event_Connected();
      break;
    case Ev::Data:
      // Data that arrives while it is to be ignored is what the next request would purge.
      if (Ignore) {
        Purge();
        return;
      }
      // The slice that waits takes these bytes after it, once the decoder can.
      if (sliceWaits_) return;
      ReadOn();
      break;
    case Ev::Slice:
      if (!sliceWaits_) return;
      sliceWaits_ = false;
      if (Ignore) return;
      ReadOn();
      break;
    case Ev::Closed:
    case Ev::Failed:
      // A connection that never came about is not a lost one: it must not be retried as such.
      if (established_) {
        // What came before the close is read and decoded first, as far as the answer goes.
        if (sliceWaits_ || (!Ignore && bytesAvailable() > 0)) {
          closedMeanwhile_ = true;
          DecodeLater();
          return;
        }
        established_ = false;
        Event_Error(102);
      } else if (ev == Ev::Closed) {
        return;
      } else if (!Alternates.isEmpty()) {
        // Refused or unreachable: the host's next address may answer. The clock runs on.
        Address = Alternates.takeFirst();
        OpenConnection();
      } else {
        ++gen_;  // one report per attempt
        StopSlices();
        Event_Error(code);
      }
      break;
  }
}

void ZolTCP::OpenConnection() {
  if (ended_) return;
  if (state() != UnconnectedState) abort();
  ++gen_;
  StopSlices();
  established_ = false;
  connectToHost(Address, quint16(Port));
}

void ZolTCP::EndNow() {
  ended_ = true;
  clock_.stop();
  headWait_.stop();
  established_ = false;
  ++gen_;
  StopSlices();
  blockSignals(true);
  if (state() != UnconnectedState) abort();
}

void ZolTCP::CloseConnection() {
  const bool was = established_;
  established_ = false;
  if (state() != UnconnectedState) abort();
  ++gen_;
  StopSlices();
  // The program's own closing of an established connection is reported like the server's,
  // at once, so that it comes before anything of a next connection.
  if (was) Event_Error(102);
}

bool ZolTCP::ConnectedTo() const {
  if (!established_ || state() != ConnectedState || peerPort() != Port) return false;
  const QHostAddress address(Address);
  return address.isNull() ? peerName() == Address : address.isEqual(peerAddress(), QHostAddress::TolerantConversion);
}

void ZolTCP::StartClock() {
  if (clock_.isActive()) return;
  if (remainingMs_ < 0) remainingMs_ = qint64(Maxtime * 1000);
  clock_.start(int(qBound<qint64>(0, remainingMs_, qint64(24) * 3600 * 1000)));
}

void ZolTCP::PauseClock() {
  if (!clock_.isActive()) return;
  remainingMs_ = clock_.remainingTime();
  clock_.stop();
}

void ZolTCP::TimeUp() {
  remainingMs_ = 0;
  // Our own limit, not the server's answer: the retrieval failed on our side.
  Errorize(1101);
}

void ZolTCP::HeadWaitOver() {
  if (Ignore || Hand200 || HTCode != 200 || Reader.HeadEnd() == 0) return;
  Done(Reader.HeadEnd());
}

void ZolTCP::DecodeLater() {
  if (sliceWaits_) return;
  sliceWaits_ = true;
  Post(Ev::Slice);
}

void ZolTCP::ReadOn() {
  Event_DataAvailable();
  if (Ignore || sliceWaits_) return;
  // Bytes the answer could not take yet are still in the socket, and no readyRead tells of them
  // again: they are taken at the next turn.
  if (bytesAvailable() > 0) {
    DecodeLater();
    return;
  }
  if (closedMeanwhile_) {
    closedMeanwhile_ = false;
    Dispatch(Ev::Closed, 0);
  }
}

void ZolTCP::Purge() {
  if (bytesAvailable() > 0) skip(bytesAvailable());
}

void ZolTCP::StopSlices() {
  sliceWaits_ = false;
  closedMeanwhile_ = false;
}

void ZolTCP::OutOfMemory() {
  // What the answer holds goes first: the error's own way needs memory too.
  Reader.Clear();
  Purge();
  Errorize(1102);
}

// ---- Fetching ----

void ZolTCP::Aquire() {
  if (deleted(pages_.Items(), Shelf)) return;
  if (Downloader) {
    const Item* item = pages_.Items().Find(Shelf);
    const QString url = item ? item->URL : QString();
    if (pages_.Items().Engines.download) pages_.Items().Engines.download(url, Shelf);
    return;
  }
  if (Initialred < Redirects && !Persistent()) {
    RaiseGotSource({}, 0, 1105);
    return;
  }
  StartClock();
  if (ConnectedTo()) Answer();
  else OpenConnection();
}

void ZolTCP::Refuse(int code) {
  if (deleted(pages_.Items(), Shelf)) return;
  Errorize(code);
}

void ZolTCP::Event_Connected() {
  Responded = true;
  Answer();
}

QByteArray ZolTCP::CookieText() const {
  QByteArray text;
  for (const Cookie& c : Cookiejar)
    if (http::EqualText(c.host, Hostname)) text += c.text + "; ";
  return text;
}

void ZolTCP::Answer() {
  if (Location.isEmpty()) Location = QStringLiteral("/");
  const QByteArray& crlf = Objects::CRLF();
  QByteArray request = "GET " + http::RequestPath(Location) + " HTTP/1.0" + crlf;
  request += Objects::BasicHeaders();
  // The codings this client decodes; without the line a server may pick any other.
  request += "Accept-Encoding: gzip, deflate" + crlf;
  request += "Cookie: " + http::HeaderValue(CookieText()) + crlf;
  request += "Connection: keep-alive" + crlf;
  request += "Host: " + http::RequestHost(Hostname, Port) + crlf;
  request += crlf;

  Purge();
  setReadBufferSize(http::kReadBytes);
  StopSlices();
  Ignore = false;
  if (!Keepcookies) Cookiejar.clear();
  Relookup = false;
  Received = false;
  ++Redirects;
  // A favicon's status is its latest answer's: a redirect's code must not pass for the next one.
  if (Mode == 2) HTCode = 0;
  // Every answer is counted and handed over on its own.
  Reader.Clear();
  headWait_.stop();
  Hand200 = false;
  if (state() == ConnectedState) {
    write(request);
    // The request leaves now, not on a later pass of the event loop.
    flush();
  }
}

void ZolTCP::Event_DataAvailable() {
  http::AnswerReader::Decision d;
  try {
    // New bytes only once the decoder holds none: what it cannot take yet stays in the socket.
    QByteArray chunk;
    if (!Reader.Pending() && bytesAvailable() > 0) chunk = read(bytesAvailable());
    if (chunk.isEmpty() && !Reader.Pending()) return;
    Received = true;
    d = Reader.Take(chunk, HTCode, Got404, Mode, Cutoff);
    // A body sent plain is read as fast as it comes, its limit bounding it; a coded one stays held
    // to a read, which waits while a slice does.
    if (Reader.HeadersComplete() && !Reader.Decoding()) setReadBufferSize(0);
  } catch (const std::bad_alloc&) {
    // An answer too large for the memory there is ends as one too large for its limit.
    OutOfMemory();
    return;
  }
  switch (d.step) {
    case http::AnswerReader::Step::More:
      // A coded body decodes a slice a turn, so that the window keeps answering.
      if (Reader.Pending()) DecodeLater();
      if (Reader.HeadEnd() > 0 && !headWait_.isActive()) headWait_.start();
      break;
    case http::AnswerReader::Step::Done:
      Done(d.value);
      break;
    case http::AnswerReader::Step::Errorize:
      Errorize(d.value);
      break;
    case http::AnswerReader::Step::Redirect:
      Ignore = true;
      DoHeaders();
      break;
    case http::AnswerReader::Step::NoFavicon:
      NoFavicon();
      break;
  }
}

void ZolTCP::Done(int headEnd) {
  headWait_.stop();
  Ignore = true;
  Hand200 = true;
  CloseConnection();
  const QByteArray response = Reader.Joined();
  if (Mode == 2) {
    RaiseGotSource(response, 0, 0);
    return;
  }
  if (Keepcookies) Minimum = 5120;
  if (response.size() < Minimum && Redirect(response)) return;
  RaiseGotSource(response, headEnd, 0);
}

void ZolTCP::Errorize(int code) {
  headWait_.stop();
  Ignore = true;
  Errorized = code;
  if (established_) CloseConnection();
  else {
    // Nothing is left to close, so no closing reports the code: report it here.
    if (state() != UnconnectedState) abort();
    ++gen_;
    StopSlices();
    Event_Error(code);
  }
}

void ZolTCP::NoFavicon() {
  // A refused status gives no icon, whatever its body: the closing below reports nothing more.
  Ignore = true;
  Hand200 = true;
  CloseConnection();
  RaiseGotSource({}, 0, 500);
}

void ZolTCP::Event_Error(int e) {
  if (Errorized != 0) {
    RaiseGotSource({}, 0, Errorized);
    return;
  }
  if (Mode != 2) {
    if (e == 102) {
      if (!Received && HTCode != 200) {
        Aquire();
        return;
      }
      if (Received && !Hand200 && HTCode != 200 && !Ignore) {
        // Cut off before the first line end or inside a redirect's header block: nothing
        // more will come, so what came is judged now.
        const auto d = Reader.Cut(HTCode, Got404, Mode);
        if (d.step == http::AnswerReader::Step::Redirect) {
          Ignore = true;
          DoHeaders();
          return;
        }
        if (d.step == http::AnswerReader::Step::Errorize) {
          Errorize(d.value);
          return;
        }
      }
      if (Received && !Hand200 && HTCode == 200) {
        // A page whose head had ended was waiting only for more of its first bytes.
        if (Reader.HeadEnd() > 0) {
          Done(Reader.HeadEnd());
          return;
        }
        Hand200 = true;
        RaiseGotSource(Reader.Joined(), 0, 0);
      }
      return;
    }
    RaiseGotSource({}, 0, e);
    CloseConnection();
    return;
  }
  // A favicon fetch reports once, with its final answer. A closing while a redirect is being
  // followed (Ignore without a hand-over) is the redirect's own, not the end of the fetch; a
  // body counts only under an accepted status.
  if (Hand200 || (e == 102 && Ignore)) return;
  Hand200 = true;
  RaiseGotSource(HTCode == 200 ? Reader.Joined() : QByteArray(), 0, e);
}

void ZolTCP::Event_GotSource(const QByteArray&, int, int) {}

void ZolTCP::RaiseGotSource(const QByteArray& response, int headEnd, int errorCode) {
  // Whatever path ends it, a favicon fetch has one report: its record is written back once.
  if (Mode == 2) {
    if (reported_) return;
    reported_ = true;
  }
  PauseClock();
  Event_GotSource(response, headEnd, errorCode);
  emit GotSource(response, headEnd, errorCode);
}

// ---- Redirects ----

bool ZolTCP::Persistent() {
  if (!Keepalive) return false;
  Keepalive = false;
  Redirects = 0;
  Initialred = Maxred;
  Keepcookies = true;
  return true;
}

void ZolTCP::DoHeaders() {
  // Cookies belong to the host that answered, whatever the Location names.
  const QString answering = Hostname;
  QByteArray connection;
  for (const http::HeaderLine& h : http::HeaderLines(Reader.HeaderBlock())) {
    if (http::Equal(h.name, "Set-Cookie:")) {
      const QByteArray cookie = http::CookieOf(h);
      if (!cookie.isEmpty()) Cookiejar.push_back({answering, cookie});
    } else if (http::Equal(h.name, "Location:")) {
      Location = Relocation(h.line.mid(h.name.size()));
    } else if (http::Equal(h.name, "Connection:")) {
      if (Keepalive) {
        connection = h.value.trimmed();
        if (http::Equal(connection, "close")) CloseConnection();
      }
    }
  }
  if (Errorized > 0) return;
  if (Relookup) {
    Lookuprun();
    return;
  }
  // A kept connection must hold nothing more of this answer, or its rest would be read as
  // the next answer.
  const std::optional<qint64> announced = http::ContentLength(Reader.HeaderBlock());
  if (!announced || Reader.BodySize() < *announced) CloseConnection();
  if (!http::Equal(connection, "keep-alive") || !Keepalive) CloseConnection();
  Reader.Clear();
  Aquire();
}

QString ZolTCP::Relocation(const QByteArray& value) {
  // However many blanks stand around the value, and none after the colon is needed.
  qsizetype from = 0;
  qsizetype to = value.size();
  while (from < to && (value[from] == ' ' || value[from] == '\t')) ++from;
  while (to > from && (value[to - 1] == ' ' || value[to - 1] == '\t')) --to;
  const http::Reference target = http::ResolveReference(Location, value.mid(from, to - from));
  if (target.scheme == "https") {
    Errorize(1100);
    return Location;
  }
  if (!target.scheme.isEmpty() && target.scheme != "http") {
    // Another kind of address than this client fetches.
    Errorize(999);
    return Location;
  }
  if (target.hasAuthority) {
    URLParser parser;
    const QString host = parser.Parse(QStringLiteral("http://") + target.authority + QLatin1Char('/'));
    if (!http::EqualText(host, Hostname)) {
      Relookup = true;
      Hostname = host;
    }
    Port = parser.Port;
  }
  return target.location;
}

QString ZolTCP::Getrelative(const QString& path, bool dirOnly) { return http::Getrelative(Location, path, dirOnly); }

void ZolTCP::Lookuprun() {
  Reader.Clear();
  PauseClock();
  if (Mode == 2) {
    // A favicon on another host goes the way of every favicon host.
    if (auto* self = dynamic_cast<FaviconSocket*>(this)) self->AwaitLookup();
  } else {
    pages_.QueueRelookup(Shelf);
  }
  CloseConnection();
}

bool ZolTCP::Redirect(const QByteArray& response) {
  HTCode = 0;
  const http::Refresh r = http::FindRefresh(response);
  if (!r.found) return false;
  return Globalize(r.line, r.start);
}

bool ZolTCP::Globalize(const QByteArray& line, int start) {
  Reader.Clear();
  if (start <= 4) return false;
  QString url = http::PlainText(http::RefreshURL(line, start));
  // Two slashes begin a host, on the page's own scheme, as in a Location; one begins a path.
  if (url.startsWith(QLatin1String("//"))) url.prepend(QLatin1String("http:"));
  if (url.startsWith(QLatin1Char('/'))) {
    Location = url;
    Aquire();
    return true;
  }
  URLParser parser;
  const QString host = parser.Parse(url);
  // A secure address is never asked over plain HTTP: the page stays as it came.
  if (parser.Scheme == QLatin1String("https")) return false;
  if (parser.IfHTTP == 0) {
    // A relative address resolves against the page.
    Location = Getrelative(url, false);
    Aquire();
    return true;
  }
  if (!http::EqualText(host, Hostname)) {
    Hostname = host;
    Location = parser.Location;
    Port = parser.Port;
    Lookuprun();
    return true;
  }
  Location = parser.Location;
  Port = parser.Port;
  Aquire();
  return true;
}

}  // namespace zol
