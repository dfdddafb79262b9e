#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkDatagram>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class QUdpSocket;

namespace zol::test {

// What a test program run again in a network namespace of its own gave: whether it could run
// there, why not, its output and its exit code.
struct OwnNetworkRun {
  bool ran = false;
  QString why;
  QString output;
  int exitCode = -1;
};

// Runs this test program again, with the environment variable `variable` set (to `value`) and
// only the tests of `filter`, under `unshare --mount --net`: a mount and a network namespace of
// its own, where a SilentNameServer may stand in for the system's name servers. Not run without
// the rights.
OwnNetworkRun runInOwnNetwork(const char* variable, const QString& filter, const QString& value = QStringLiteral("1"));

// A name server that reads every query and answers none, on 127.0.0.1:53 of a network
// namespace of the test's own (see runInOwnNetwork): the loopback is brought up, and the
// resolver's files are replaced, for this mount namespace alone, by ones that send every host
// name to it, `timeoutSeconds` a try, `attempts` tries. Names the test chooses are answered at
// once. As it ends it lets go (letGo()), so that no resolver thread of the test program still
// waits on it.
// ready() is false, with why(), where this cannot be had.
class SilentNameServer : public QObject {
  Q_OBJECT

 public:
  explicit SilentNameServer(int timeoutSeconds, int attempts = 1);
  ~SilentNameServer() override;

  bool ready() const { return ready_; }
  QString why() const { return why_; }
  // Each host name asked for so far, once (the answered ones too).
  const QSet<QByteArray>& names() const { return names_; }

  // Names that begin with `prefix` are answered at once: 127.0.0.1, and no IPv6 address.
  void answerAtOnce(const QByteArray& prefix) { answered_ << prefix; }
  // From now on every other name is told it does not exist, those asked so far too: the
  // resolver's waits on this server end.
  void letGo();

  // Adds an interface that is up and running with an address of its own, not the loopback, so
  // that a program counts the network as there. False, with why(), where it cannot be had.
  bool addInterface();

 private:
  void read();
  bool replaceFile(const char* path, const QByteArray& contents);

  bool ready_ = false;
  QString why_;
  QTemporaryDir files_;
  std::unique_ptr<QUdpSocket> socket_;
  QSet<QByteArray> names_;
  QList<QByteArray> answered_;
  QList<QNetworkDatagram> withheld_;
  bool letGo_ = false;
  std::vector<QByteArray> mounted_;
  int tunnel_ = -1;
};

}  // namespace zol::test
