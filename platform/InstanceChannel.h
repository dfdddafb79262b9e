#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace zol::platform {

// The open-document path: files named on the command line go to the one running copy of
// the program. A second start hands its files to the first and ends.
class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  // key tells one user's program apart from another's (the support folder's path).
  explicit InstanceChannel(const QString& key, QObject* parent = nullptr);
  ~InstanceChannel() override;

  // True when a running copy took the files; this copy should then end.
  bool handOff(const QStringList& files, int timeoutMs = 3000);
  // Starts taking files from later copies; false when the channel cannot be opened.
  bool listen();

  QString serverName() const { return name_; }

 signals:
  void filesOpened(const QStringList& files);

 private:
  QString name_;
  QLocalServer* server_ = nullptr;
};

}  // namespace zol::platform
