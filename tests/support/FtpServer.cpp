/*
 * Plays the server's side of FTP control connections and hands out files from memory over passive
 * data connections. read() answers the commands of one Session, and a log-in may be parked in
 * held_ until release(). A transfer needs both a RETR and the client's data connection, which may
 * come in either order, so both paths call send(), which acts once both are there. The work is
 * done in socket signals, so a client is answered only while the event loop turns.
 */
#include "tests/support/FtpServer.h"

#include <QTcpSocket>

namespace zol::test {

// Freed only in the server's destructor, so the pointers in held_ and in the signal handlers stay
// valid after a client has gone.
struct FtpServer::Session {
  QTcpSocket* control = nullptr;
  QString user;
  QString password;
  QString cwd = "/";
  QTcpServer* passive = nullptr;
  QTcpSocket* data = nullptr;
  QByteArray outgoing;  // a retrieved file waiting for its data connection
  bool retrieving = false;
};

FtpServer::FtpServer() {
  server_.listen(QHostAddress::LocalHost, 0);
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      auto* s = new Session;
      s->control = socket;
      sessions_ << s;
      socket->setParent(this);
      // The server speaks first in FTP: a client waits for this 220 before it sends a command.
      socket->write("220 ready\r\n");
      connect(socket, &QTcpSocket::readyRead, this, [this, s] { read(s); });
    }
  });
}

FtpServer::~FtpServer() {
  for (Session* s : sessions_) delete s;
}

QString FtpServer::url(const QString& path) const { return "ftp://127.0.0.1:" + QString::number(port()) + path; }

void FtpServer::accept(const QString& user, const QString& password) {
  user_ = user;
  password_ = password;
  accepting_ = true;
}

void FtpServer::addFile(const QString& path, const QByteArray& body) { files_.insert(path, body); }

void FtpServer::release() {
  hold = false;
  const QList<Session*> waiting = held_;
  held_.clear();
  for (Session* s : waiting) answerLogin(s);
}

void FtpServer::answerLogin(Session* s) {
  // accepting_ tells "accept() was never called" from an accepted empty name and password.
  if (accepting_ && s->user == user_ && s->password == password_) {
    s->control->write("230 Logged in\r\n");
  } else {
    s->control->write("530 Login incorrect.\r\n");
  }
}

void FtpServer::read(Session* s) {
  QTcpSocket* c = s->control;
  // A command that has arrived in part stays in the socket's buffer until its line end comes.
  while (c->canReadLine()) {
    // Takes off the CR LF that ends a command; a line ended by LF alone would lose its last
    // character.
    const QString line = QString::fromUtf8(c->readLine()).chopped(2);
    const QString verb = line.section(' ', 0, 0).toUpper();
    const QString arg = line.section(' ', 1);
    if (verb == "USER") {
      s->user = arg;
      users << arg;
      c->write("331 Password required\r\n");
    } else if (verb == "PASS") {
      s->password = arg;
      passwords << arg;
      if (hold) {
        held_ << s;
      } else {
        answerLogin(s);
      }
    } else if (verb == "PWD") {
      c->write("257 \"" + s->cwd.toUtf8() + "\"\r\n");
    } else if (verb == "CWD") {
      // From "/pub", "a" leads to "/pub/a"; from "/" it leads to "/a", without a second slash. The
      // folder is not looked up, so a wrong one shows only as a 550 at SIZE or RETR.
      s->cwd = arg.startsWith('/') ? arg : s->cwd + (s->cwd.endsWith('/') ? "" : "/") + arg;
      c->write("250 OK\r\n");
    } else if (verb == "EPSV" || verb == "PASV") {
      delete s->passive;
      s->passive = new QTcpServer(this);
      s->passive->listen(QHostAddress::LocalHost, 0);
      connect(s->passive, &QTcpServer::newConnection, this, [this, s] {
        s->data = s->passive->nextPendingConnection();
        send(s);
      });
      const quint16 p = s->passive->serverPort();
      if (verb == "EPSV") {
        c->write("229 Entering Extended Passive Mode (|||" + QByteArray::number(p) + "|)\r\n");
      } else {
        // PASV gives the port as two bytes: 50000 is sent as 195,80, since 195 * 256 + 80 = 50000.
        c->write("227 Entering Passive Mode (127,0,0,1," + QByteArray::number(p / 256) + "," +
                 QByteArray::number(p % 256) + ")\r\n");
      }
    } else if (verb == "TYPE") {
      c->write("200 Type set\r\n");
    } else if (verb == "SIZE") {
      const QString path = arg.startsWith('/') ? arg : s->cwd + (s->cwd.endsWith('/') ? "" : "/") + arg;
      if (files_.contains(path)) {
        c->write("213 " + QByteArray::number(files_.value(path).size()) + "\r\n");
      } else {
        c->write("550 No such file\r\n");
      }
    } else if (verb == "RETR") {
      retrieve(s, arg.startsWith('/') ? arg : s->cwd + (s->cwd.endsWith('/') ? "" : "/") + arg);
    } else if (verb == "QUIT") {
      c->write("221 Bye\r\n");
      c->disconnectFromHost();
    } else {
      c->write("502 Not implemented\r\n");
    }
  }
}

void FtpServer::retrieve(Session* s, const QString& path) {
  if (!files_.contains(path)) {
    s->control->write("550 No such file\r\n");
    return;
  }
  s->control->write("150 Opening data connection\r\n");
  s->outgoing = files_.value(path);
  s->retrieving = true;
  send(s);
}

void FtpServer::send(Session* s) {
  // The first of the two callers to arrive finds the other half missing and returns; the second
  // one starts the transfer.
  if (!s->retrieving || !s->data) return;
  // Both halves are used up here, so the next RETR waits for a data connection of its own.
  s->retrieving = false;
  QTcpSocket* data = s->data;
  s->data = nullptr;
  // Closing the data connection is what marks the end of the file for the client; the 226 on the
  // control connection confirms it.
  const auto finish = [s, data] {
    data->disconnectFromHost();
    s->control->write("226 Transfer complete\r\n");
  };
  // Nothing is written for an empty file, so bytesWritten would not come and finish() has to be
  // called here.
  if (s->outgoing.isEmpty()) {
    finish();
    return;
  }
  data->write(s->outgoing);
  auto* watch = new QObject(data);
  connect(data, &QTcpSocket::bytesWritten, watch, [data, watch, finish] {
    // A large file leaves in several parts, each with its own signal; only the last one may end
    // the transfer.
    if (data->bytesToWrite() > 0) return;
    delete watch;  // once
    finish();
  });
}

}  // namespace zol::test
