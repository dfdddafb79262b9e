#include "platform/InstanceChannel.h"

#include "platform/Paths.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace zol::platform {

InstanceChannel::InstanceChannel(const QString& key, QObject* parent) : QObject(parent) {
  const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  // A path in the runtime folder, not a bare name: a bare name lives in the temporary folder,
  // and two starts with different TMPDIR would never meet.
  name_ = runtimeFolder() + QString("/zol-tarnquill-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::handOff(const QStringList& files, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  QByteArray payload;
  for (const QString& f : files) payload += f.toUtf8() + '\n';
  payload += '\n';  // an empty line ends the list
  socket.write(payload);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The running copy closes the connection once it has taken the list.
  socket.waitForDisconnected(timeoutMs);
  return true;
}

bool InstanceChannel::listen() {
  if (server_) return true;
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
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      auto buffer = std::make_shared<QByteArray>();
      connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        if (buffer->size() > (1 << 20)) {  // no honest list of file names is this long
          socket->abort();
          return;
        }
        if (!buffer->endsWith("\n\n") && *buffer != "\n") return;
        QStringList files;
        for (const QByteArray& line : buffer->split('\n')) {
          if (!line.isEmpty()) files << QString::fromUtf8(line);
        }
        buffer->clear();
        socket->disconnectFromServer();
        emit filesOpened(files);
      });
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  return true;
}

}  // namespace zol::platform
