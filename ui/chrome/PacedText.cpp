#include "ui/chrome/PacedText.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace zol {

namespace {

// Kept on the label as a child, so it ends with it. The frame runs from a shown text until the
// timer fires: only the event loop ends it, so texts set in one stretch of work are one change.
class Pacer : public QObject {
 public:
  explicit Pacer(QLabel* label) : QObject(label), label_(label), frame_(this) {
    setObjectName(QStringLiteral("PacedText"));
    frame_.setSingleShot(true);
    connect(&frame_, &QTimer::timeout, this, [this] {
      // A text held in the frame opens the next one; a quiet frame lets the timer rest.
      if (holding_) {
        show(held_);
        frame_.start(frameMs());
      }
    });
  }

  void set(const QString& text) {
    // A label off the screen paints nothing: it takes every text at once.
    if (frame_.isActive() && label_->isVisible()) {
      held_ = text;
      holding_ = true;
      return;
    }
    show(text);
    if (label_->isVisible()) frame_.start(frameMs());
  }

  void flush() {
    if (holding_) show(held_);
  }

  int shown() const { return shown_; }

 private:
  void show(QString text) {
    holding_ = false;
    held_.clear();
    ++shown_;
    if (label_->text() != text) label_->setText(text);
  }

  int frameMs() const {
    const QScreen* screen = label_->screen() ? label_->screen() : QGuiApplication::primaryScreen();
    const qreal rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    return qMax(1, int(std::ceil(1000.0 / rate)));
  }

  QLabel* label_;
  QTimer frame_;
  QString held_;
  bool holding_ = false;
  int shown_ = 0;
};

Pacer* pacerOf(const QLabel* label, bool make) {
  // Only a Pacer carries this name.
  auto* pacer =
      static_cast<Pacer*>(label->findChild<QObject*>(QStringLiteral("PacedText"), Qt::FindDirectChildrenOnly));
  if (!pacer && make) pacer = new Pacer(const_cast<QLabel*>(label));
  return pacer;
}

}  // namespace

namespace PacedText {

void set(QLabel* label, const QString& text) {
  if (label) pacerOf(label, true)->set(text);
}

void flush(QLabel* label) {
  if (!label) return;
  if (Pacer* pacer = pacerOf(label, false)) pacer->flush();
}

int shown(const QLabel* label) {
  const Pacer* pacer = label ? pacerOf(label, false) : nullptr;
  return pacer ? pacer->shown() : 0;
}

}  // namespace PacedText

}  // namespace zol
