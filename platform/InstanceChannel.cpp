#include "platform/InstanceChannel.h"

#include "platform/Files.h"
#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <cerrno>
#include <memory>
#include <utility>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zol::platform {

InstanceChannel::InstanceChannel(const QString& key, QObject* parent) : QObject(parent) {
  const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  // A path in the runtime folder, not a bare name: a bare name lives in the temporary folder,
  // and two starts with different TMPDIR would never meet.
  name_ = runtimeFolder() + QString("/zol-tarnquill-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

InstanceChannel::~InstanceChannel() = default;

namespace {
// A byte that tells a start's first hand-off from its later ones, then each name as the file
// system holds it, ended by a NUL, which no path holds; an empty name ends the list. The
// running copy answers with one byte once it has taken them.
constexpr char kTaken = 'T';
// The running copy is on its way out and took nothing.
constexpr char kQuitting = 'Q';
// What a start's list is led by: its first hand-off, or one again while it waits on a copy
// that is quitting.
constexpr char kFirst = 'F';
constexpr char kAgain = 'A';
// No honest list of file names is this long.
constexpr qsizetype kMaxList = 64 << 20;

// The process that listens on the other end of a start's connection, 0 where the system does
// not say (a copy in another process namespace).
pid_t listenerOf(const QLocalSocket& socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return 0;
  return credentials.pid;
}

// Whether the copy a start handed its list to may still answer: its connection stands and its
// process lives. A copy that ends, however it ends, closes the connection with it.
bool mayStillAnswer(const QLocalSocket& socket, pid_t copy) {
  if (socket.state() != QLocalSocket::ConnectedState) return false;
  return copy <= 0 || ::kill(copy, 0) == 0 || errno == EPERM;
}
}  // namespace

bool InstanceChannel::handOff(const QStringList& files, int timeoutMs, int answerMs) {
  quitting_ = false;
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  const pid_t copy = listenerOf(socket);
  QByteArray payload(1, waiting_ ? kAgain : kFirst);
  for (const QString& f : files) {
    const QByteArray name = fileNameBytes(f);
    if (name.isEmpty() || name.contains('\0')) continue;
    payload += name + '\0';
  }
  payload += '\0';
  socket.write(payload);
  // The list is waited on for as long as the copy that has it lives, however long it is stopped
  // or busy: a start that gave up on it and handed the list over again had it taken twice.
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(answerMs) && !mayStillAnswer(socket, copy)) return false;
  }
  // Handed over only when the running copy says it took them: one that closes without a word
  // is on its way out.
  while (socket.bytesAvailable() < 1) {
    if (socket.waitForReadyRead(answerMs) || socket.bytesAvailable() > 0) continue;
    if (!mayStillAnswer(socket, copy)) return false;
  }
  const QByteArray answer = socket.read(1);
  quitting_ = answer == QByteArray(1, kQuitting);
  waiting_ = waiting_ || quitting_;
  return answer == QByteArray(1, kTaken);
}

bool InstanceChannel::listen() {
  if (server_) return true;
  // A name that answers belongs to a copy that runs: it is never taken from it (listening
  // would put this copy's socket in its place).
  QLocalSocket probe;
  probe.connectToServer(name_);
  heldElsewhere_ = probe.waitForConnected(1000);
  probe.abort();
  if (heldElsewhere_) return false;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    // A copy that ended without closing its channel leaves the socket file behind.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) {
      delete server_;
      server_ = nullptr;
      return false;
    }
  }
  connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::takeConnections);
  return true;
}

void InstanceChannel::takeConnections() {
  if (!server_) return;
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] { readList(socket, *buffer); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void InstanceChannel::readList(QLocalSocket* socket, QByteArray& buffer) {
  buffer += socket->readAll();
  if (buffer.size() > kMaxList) {
    socket->abort();
    return;
  }
  // Whole once the empty name ends it: "F\0" is an empty list.
  const bool whole = buffer.size() == 2 ? buffer.back() == '\0' : buffer.endsWith(QByteArray(2, '\0'));
  if (!whole) return;
  const bool again = buffer.front() == kAgain;
  QStringList files;
  for (const QByteArray& name : buffer.mid(1).split('\0')) {
    if (!name.isEmpty()) files << fileNameFromBytes(name);
  }
  buffer.clear();
  // Answered from the event loop, outside the socket's own signal: the socket may end and go
  // while the files are handed on, which under its own signal would return into it.
  QMetaObject::invokeMethod(
      this, [this, alive = QPointer<QLocalSocket>(socket), files, again] { answer(alive, files, again); },
      Qt::QueuedConnection);
}

void InstanceChannel::answer(const QPointer<QLocalSocket>& socket, const QStringList& files, bool again) {
  if (!server_ || !socket) return;  // closed or gone meanwhile: nothing is taken
  // A copy on its way out takes nothing; one whose quit began while the files were handed on
  // took nothing either.
  const auto refuse = [&] {
    if (!refusing_) return false;
    socket->write(QByteArray(1, kQuitting));
    socket->disconnectFromServer();
    if (!again) emit waitedOn();
    return true;
  };
  if (refuse()) return;
  emit filesHandedOver(files);
  if (!socket || refuse()) return;
  if (!server_) {
    socket->abort();
    return;
  }
  socket->write(QByteArray(1, kTaken));
  socket->disconnectFromServer();
}

void InstanceChannel::stopTaking() { refusing_ = true; }

void InstanceChannel::close() {
  if (!server_) return;
  QLocalServer* server = std::exchange(server_, nullptr);
  // Unanswered connections end with the server, their parent.
  server->close();
  server->deleteLater();
  for (QLocalSocket* socket : server->findChildren<QLocalSocket*>()) socket->abort();
}

}  // namespace zol::platform
