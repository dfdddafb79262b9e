#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace zol::platform {

// The open-document path: files named on the command line go to the one running copy of
// the program. A second start hands its files to the first and ends.
//
// What it guarantees: a start that is told its files were taken (handOff true) had them handed on
// whole, each name with its bytes, to filesHandedOver; the running copy opens them later, from
// its event loop, as it sees fit. A copy that has stopped taking files, or stops while they are
// handed on, answers that it is quitting and took nothing, so that the start waits and hands them
// over again to the copy that runs next. A start waits for the answer as long as the copy that
// listens lives, however long it is stopped or busy, so that a list is handed over once; a copy
// that ends without answering took nothing.
class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  // key tells one user's program apart from another's (the support folder's path).
  explicit InstanceChannel(const QString& key, QObject* parent = nullptr);
  ~InstanceChannel() override;

  // True when a running copy answered that it took the files; this copy should then end.
  // False when none listens, when the one that does takes nothing (it is quitting), or when it
  // ends without a word. While it lives its word is waited for, and whether it still lives is
  // looked at every answerMs.
  static constexpr int kAnswerLookMs = 20000;
  bool handOff(const QStringList& files, int timeoutMs = 3000, int answerMs = kAnswerLookMs);
  // Starts taking files from later copies; false when the channel cannot be opened, or when
  // another copy listens on it already (heldElsewhere() then).
  bool listen();
  // Whether the last listen found another copy taking files: a start that waited beside this
  // one became the program first.
  bool heldElsewhere() const { return heldElsewhere_; }
  // Stops taking files: a later start then runs as the program itself. Connections not yet
  // answered end unanswered.
  void close();
  // Takes no more files but stays open while this copy is on its way out: a later start is
  // told so (quitting() after its handOff) and waits for this copy to end.
  void stopTaking();
  // Whether the running copy that the last handOff reached was on its way out.
  bool quitting() const { return quitting_; }

  QString serverName() const { return name_; }

 signals:
  // Files a later start handed over, to be opened; it is told they were taken once this
  // returns, unless the copy stopped taking files meanwhile.
  void filesHandedOver(const QStringList& files);
  // A later start found this copy quitting and waits for it to end: once a start, however
  // often it asks again meanwhile.
  void waitedOn();

 private:
  QString name_;
  QLocalServer* server_ = nullptr;
  bool refusing_ = false;
  bool quitting_ = false;
  bool heldElsewhere_ = false;
  bool waiting_ = false;  // a running copy told this start it is quitting

  // Takes each later start's connection, and reads its list of files as it comes.
  void takeConnections();
  void readList(QLocalSocket* socket, QByteArray& buffer);
  // Hands a whole list on, then tells its start whether it was taken.
  void answer(const QPointer<QLocalSocket>& socket, const QStringList& files, bool again);
};

}  // namespace zol::platform
