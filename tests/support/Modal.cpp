#include "tests/support/Modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace zol::test {

ModalAnswerer::ModalAnswerer(QString button, bool echo) : button_(std::move(button)), echo_(echo) {
  connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::poll);
  timer_.start(2);
}

void ModalAnswerer::poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->isVisible()) return;
  texts_ << box->text();
  if (echo_) fprintf(stderr, "modal: %s\n", qPrintable(box->text()));
  QAbstractButton* target = nullptr;
  for (QAbstractButton* b : box->buttons()) {
    if (!button_.isEmpty() && b->text().remove('&') == button_) target = b;
  }
  if (!target) target = box->defaultButton();
  if (!target && !box->buttons().isEmpty()) target = box->buttons().first();
  if (target) {
    target->click();
  } else {
    box->done(0);
  }
}

}  // namespace zol::test
