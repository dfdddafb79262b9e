#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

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
  // A click goes through the window, which may hold it while the window is busy: a window
  // answered is not answered again until it has hidden.
  bool answeredAlready(QWidget* window);
  bool eventFilter(QObject* watched, QEvent* e) override;

  QStringList buttons_;
  bool echo_ = false;
  QStringList texts_;
  QTimer timer_;
  QPointer<QWidget> answered_;
};

// Runs `open`, which shows a modal window and waits for it, and does `look` to the window once
// one of class Window shows; whether one showed.
template <class Window>
bool whileModal(const std::function<void()>& open, const std::function<void(Window&)>& look) {
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* shown = qobject_cast<Window*>(QApplication::activeModalWidget());
    if (!shown || !shown->isVisible() || seen) return;
    seen = true;
    look(*shown);
  });
  poll.start(5);
  open();
  return seen;
}

}  // namespace zol::test
