#pragma once

#include "retrieval/HttpAnswer.h"
#include "retrieval/URLParser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <vector>

namespace zol {

class PageEngine;

// The program's HTTP/1.0 client: fetches one resource for one shelf, follows redirects and
// refresh pages within its budget, and reports through GotSource. Never used by itself: the
// page socket and the favicon socket derive from it. Each is handed the page engine of its run,
// which serves its host look-ups.
class ZolTCP : public QTcpSocket {
  Q_OBJECT

 public:
  explicit ZolTCP(PageEngine& pages, QObject* parent = nullptr);
  ~ZolTCP() override;

  // A cookie collected along redirects, with the host that set it.
  struct Cookie {
    QString host;
    QByteArray text;  // name "=" value
  };

  QString Address;     // the server's IP address
  // The look-up's further addresses of the host, tried in turn when no connection can be made.
  QStringList Alternates;
  int Port = 80;
  int HTCode = 0;      // status of the answer being read; 200 also for 206 and an accepted 404
  bool Ignore = false; // arriving data is left unread
  http::AnswerReader Reader;  // the answer being read and its counts
  // Cookies to send with the next request; each goes only to the host that set it.
  std::vector<Cookie> Cookiejar;
  int Errorized = 0;   // error code for the next Error event
  int Mode = 0;        // 0 page, 2 favicon
  bool Hand200 = false;   // the answer has been handed over
  int Redirects = 0;      // requests written in the running pass of the redirect budget
  int Shelf = 0;
  bool Received = false;  // data has arrived since the last request
  bool Responded = false; // a connection has been made at least once
  bool Downloader = false;
  bool Keepalive = true;  // the first pass of the redirect budget is running
  bool Got404 = false;    // a 404 status line was accepted as a page
  QString Location;       // path and query of the next request
  QString Hostname;       // host of the Host line, compared with redirect targets
  bool Relookup = false;  // the Location header named another host
  int Maxred = 100;       // redirect limit of the second pass
  qint64 Cutoff = 10485760;  // size limit of a body in bytes
  double Maxtime = 60;    // seconds of network activity a fetch may take
  bool Keepcookies = false;  // the second pass: the cookie jar survives from request to request
  int Minimum = 1024;     // shorter answers are examined for a refresh
  int Initialred = 2;     // redirect limit of the running pass

  // Rebuilds the shared request texts. The C++ constructor calls it.
  virtual void Constructor();
  // Starts the fetch, or continues it after a redirect, a refresh or a lost connection.
  virtual void Aquire();
  // A path resolved against Location; with dirOnly, Location's directory.
  virtual QString Getrelative(const QString& path, bool dirOnly);

  // Ends the fetch with an error code before any request, as a refused redirect ends: an
  // address this client must not ask for.
  void Refuse(int code);

  // The Cookie line's value for the host of the next request.
  QByteArray CookieText() const;
  // The program quits: the connection ends without a word, and the socket makes no other.
  void EndNow();

 signals:
  // The fetch's result: the answer as received, the head end, the error code (0 when none).
  void GotSource(const QByteArray& response, int headEnd, int errorCode);

 protected:
  // The socket's events as this client sees them.
  virtual void Event_Connected();
  virtual void Event_DataAvailable();
  // e: 102 when an established connection closed, whoever closed it; another code when the
  // connection failed.
  virtual void Event_Error(int e);
  // The subclass's handler of GotSource; runs before the signal is emitted.
  virtual void Event_GotSource(const QByteArray& response, int headEnd, int errorCode);

  void RaiseGotSource(const QByteArray& response, int headEnd, int errorCode);

  PageEngine& Pages() const { return pages_; }

 private:
  enum class Ev { Connected, Data, Closed, Failed, Slice };

  PageEngine& pages_;

  void Answer();
  void Done(int headEnd);
  void Errorize(int code);
  void NoFavicon();
  void DoHeaders();
  // The next path from a Location value, resolved against the address asked.
  QString Relocation(const QByteArray& value);
  bool Redirect(const QByteArray& response);
  bool Globalize(const QByteArray& line, int start);
  void Lookuprun();
  bool Persistent();

  // The connection, with every event of the socket delivered from the event loop and tagged
  // with the connection it belongs to.
  void OpenConnection();
  void CloseConnection();
  bool ConnectedTo() const;
  void Post(Ev ev, int code = 0);
  void Dispatch(Ev ev, int code);
  // The time limit counts while the fetch uses the network.
  void StartClock();
  void PauseClock();
  void TimeUp();
  // The head has ended and the rest of the bytes HTML reads a character set in is slow to come.
  void HeadWaitOver();
  // The answer's next slice, at the next turn of the event loop: bytes the decoder held, then
  // those still in the socket.
  void DecodeLater();
  // Takes what the answer can take now: the decoder's next slice, else the socket's bytes.
  void ReadOn();
  // Drops the bytes the socket holds of an answer that is no longer read.
  void Purge();
  // No slice waits any more: the answer ended, or another begins.
  void StopSlices();
  // The answer could not get its memory: it ends with an error, and what it held goes.
  void OutOfMemory();

  quint64 gen_ = 0;
  bool reported_ = false;  // a favicon fetch has handed over its one report
  bool established_ = false;
  bool ended_ = false;
  bool sliceWaits_ = false;       // the answer goes on at the next turn, with the bytes come by then
  bool closedMeanwhile_ = false;  // the connection ended while bytes waited: told after the last of them
  QTimer clock_;
  QTimer headWait_;
  qint64 remainingMs_ = -1;
};

}  // namespace zol
