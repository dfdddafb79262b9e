#include "ui/chrome/PacedText.h"

#include "ui/chrome/ProgressWheel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace zol {

namespace {

// Kept on the label as a child, so it ends with it. The frame runs from a paint until the
// timer fires: only the event loop ends it, so texts set in one stretch of work are one change.
class Pacer : public QObject {
 public:
  explicit Pacer(QLabel* label) : QObject(label), label_(label), frame_(this) {
    setObjectName(QStringLiteral("PacedText"));
    frame_.setSingleShot(true);
    connect(&frame_, &QTimer::timeout, this, [this] {
      // A text that waited opens the next frame; a quiet frame lets the timer rest. While the
      // wheel turns, its step paints the text.
      if (waiting_ && !turning()) {
        paint();
        frame_.start(frameMs());
      }
    });
  }

  void set(const QString& text) {
    if (label_->text() == text) return;
    // A label off the screen paints nothing.
    if (!label_->isVisible()) {
      label_->setText(text);
      return;
    }
    if (!frame_.isActive() && !turning()) {
      label_->setText(text);
      frame_.start(frameMs());
      return;
    }
    // The text changes now; the repaint it would ask for waits for the frame's end or the
    // wheel's step.
    const bool blocked = label_->testAttribute(Qt::WA_UpdatesDisabled);
    label_->setAttribute(Qt::WA_UpdatesDisabled, true);
    label_->setText(text);
    label_->setAttribute(Qt::WA_UpdatesDisabled, blocked);
    waiting_ = true;
  }

  void flush() {
    if (waiting_) paint();
  }

  void paceWith(ProgressWheel* wheel) {
    if (wheel_) disconnect(wheel_, nullptr, this, nullptr);
    wheel_ = wheel;
    if (!wheel_) return;
    connect(wheel_, &ProgressWheel::turned, this, &Pacer::flush);
    connect(wheel_, &ProgressWheel::stopped, this, &Pacer::flush);
  }

 private:
  void paint() {
    waiting_ = false;
    label_->update();
  }

  bool turning() const { return wheel_ && wheel_->turning(); }

  int frameMs() const {
    const QScreen* screen = label_->screen() ? label_->screen() : QGuiApplication::primaryScreen();
    const qreal rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
    return qMax(1, int(std::ceil(1000.0 / rate)));
  }

  QLabel* label_;
  QTimer frame_;
  QPointer<ProgressWheel> wheel_;  // whose steps pace the label while it is shown
  bool waiting_ = false;  // the label's text has changed since its last paint was asked for
};

Pacer* pacerOf(QLabel* label) {
  // Only a Pacer carries this name.
  auto* pacer =
      static_cast<Pacer*>(label->findChild<QObject*>(QStringLiteral("PacedText"), Qt::FindDirectChildrenOnly));
  return pacer ? pacer : new Pacer(label);
}

}  // namespace

namespace PacedText {

void set(QLabel* label, const QString& text) {
  if (label) pacerOf(label)->set(text);
}

void flush(QLabel* label) {
  if (label) pacerOf(label)->flush();
}

void paceWith(QLabel* label, ProgressWheel* wheel) {
  if (label) pacerOf(label)->paceWith(wheel);
}

}  // namespace PacedText

}  // namespace zol
