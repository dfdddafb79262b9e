#include "tests/support/Modal.h"

#include "tests/support/WindowInput.h"
#include "ui/chrome/Rectangle.h"
#include "ui/dialogs/Messages.h"
#include "ui/dialogs/PlainAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace zol::test {

namespace {
// Only the newest answerer answers: a test can answer one question in its own way.
std::vector<ModalAnswerer*>& live() {
  static std::vector<ModalAnswerer*> answerers;
  return answerers;
}
// A click given from a turn of its own: a click spins the event loop, and a box that opens
// meanwhile (a second error while the first is answered) would run inside this poll, whose
// timer does not fire again until the poll returns, and would never be answered.
void clickSoon(QWidget* control) {
  QTimer::singleShot(0, control, [control] { input::click(control); });
}
}  // namespace

ModalAnswerer::~ModalAnswerer() { std::erase(live(), this); }

ModalAnswerer::ModalAnswerer(QString button, bool echo) : ModalAnswerer(QStringList{button}) { echo_ = echo; }

ModalAnswerer::ModalAnswerer(QStringList buttons) : buttons_(std::move(buttons)) {
  if (buttons_.isEmpty()) buttons_ << QString();
  live().push_back(this);
  connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
  timer_.start(2);
}

bool ModalAnswerer::answeredAlready(QWidget* window) {
  if (answered_ == window) return true;
  if (answered_) answered_->removeEventFilter(this);
  answered_ = window;
  window->installEventFilter(this);
  return false;
}

bool ModalAnswerer::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::Hide && watched == answered_) {
    answered_->removeEventFilter(this);
    answered_ = nullptr;
  }
  return false;
}

void ModalAnswerer::poll() {
  if (live().empty() || live().back() != this) return;
  if (auto* sheet = qobject_cast<Messages*>(QApplication::activeModalWidget())) {
    answer(sheet);
    return;
  }
  if (auto* alert = qobject_cast<PlainAlert*>(QApplication::activeModalWidget())) {
    if (!alert->isVisible() || answeredAlready(alert)) return;
    texts_ << alert->Message->text();
    if (echo_) fprintf(stderr, "modal: %s\n", qPrintable(alert->Message->text()));
    clickSoon(alert->PushButton1);
    return;
  }
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible() || answeredAlready(box)) return;
  texts_ << (box->informativeText().isEmpty() ? box->text() : box->text() + "\n" + box->informativeText());
  if (echo_) fprintf(stderr, "modal: %s\n", qPrintable(box->text()));
  QAbstractButton* target = nullptr;
  const QString& button = buttons_.at(qMin(texts_.size() - 1, buttons_.size() - 1));
  for (QAbstractButton* b : box->buttons()) {
    if (!button.isEmpty() && b->text().remove('&') == button) target = b;
  }
  if (!target) target = box->defaultButton();
  if (!target && !box->buttons().isEmpty()) target = box->buttons().first();
  if (target) {
    clickSoon(target);
  } else {
    box->done(0);
  }
}

void ModalAnswerer::answer(Messages* sheet) {
  if (!sheet->isVisible() || answeredAlready(sheet)) return;
  const QString heading = sheet->MainText->text();
  const QString text = sheet->Explanatory->text();
  texts_ << (text.isEmpty() ? heading : heading + "\n" + text);
  if (echo_) fprintf(stderr, "modal: %s\n", qPrintable(heading));
  const QString& button = buttons_.at(qMin(texts_.size() - 1, buttons_.size() - 1));
  // Its buttons are captions on round faces; without a name given, OK answers.
  if (!button.isEmpty() && button == sheet->CanCaption->text() && sheet->CanRound->isVisibleTo(sheet)) {
    clickSoon(sheet->CanCaption);
  } else {
    clickSoon(sheet->OKCaption);
  }
}

}  // namespace zol::test
