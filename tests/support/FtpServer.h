#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace zol::test {

// An FTP server on 127.0.0.1 for the real curl: it asks every client for a log-in, takes only
// the one given to accept() (with none, it refuses them all) and serves files from memory
// over passive data connections. It keeps every user name and password it was sent.
class FtpServer : public QObject {
 public:
  FtpServer();
  ~FtpServer() override;

  quint16 port() const { return server_.serverPort(); }
  // "ftp://127.0.0.1:PORT" + path.
  QString url(const QString& path) const;

  void accept(const QString& user, const QString& password);
  void addFile(const QString& path, const QByteArray& body);

  // While true, the answer to a password waits until release().
  bool hold = false;
  void release();

  QStringList users;
  QStringList passwords;

 private:
  struct Session;
  void read(Session* s);
  void answerLogin(Session* s);
  void retrieve(Session* s, const QString& path);
  void send(Session* s);

  QTcpServer server_;
  QString user_;
  QString password_;
  bool accepting_ = false;
  QHash<QString, QByteArray> files_;
  QList<Session*> sessions_;
  QList<Session*> held_;
};

}  // namespace zol::test
