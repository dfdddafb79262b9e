#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace zol {
class Messages;
}

namespace zol::test {

// Answers every modal message box and message sheet that opens while it lives, and keeps
// their texts. Of several, the newest answers.
class ModalAnswerer : public QObject {
  Q_OBJECT

 public:
  // button: the text of the button to press; empty presses the default (or the only) one.
  // echo writes each text to standard error, for tests that watch another process die.
  explicit ModalAnswerer(QString button = QString(), bool echo = false);
  // Presses these buttons in turn, the last one for every later box.
  explicit ModalAnswerer(QStringList buttons);
  ~ModalAnswerer() override;

  const QStringList& texts() const { return texts_; }
  int count() const { return static_cast<int>(texts_.size()); }

 private:
  void poll();
  void answer(Messages* sheet);

  QStringList buttons_;
  bool echo_ = false;
  QStringList texts_;
  QTimer timer_;
};

}  // namespace zol::test
