#include "ui/dialogs/Processing.h"

#include "retrieval/Manager.h"
#include "ui/main/Main.h"
#include "ui/main/Tabs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zol {

namespace {
QPointer<Processing>& instance() {
  static QPointer<Processing> sheet;
  return sheet;
}
}  // namespace

Processing& Processing::get() {
  if (!instance()) instance() = new Processing(&Main::get());
  return *instance();
}

bool Processing::exists() { return !instance().isNull(); }

void Processing::showWithin() {
  Processing& sheet = get();
  sheet.open();
}

void Processing::closeSheet() { get().close(); }

Processing::Processing(QWidget* parent) : QDialog(parent, Qt::Sheet) {
  setObjectName("Processing");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::WindowModal);
  setFixedSize(357, 133);
  auto* column = new QVBoxLayout(this);
  StaticText1 = new QLabel("Processing", this);
  StaticText1->setObjectName("StaticText1");
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 0);
  URLNow = new QLabel(this);
  URLNow->setObjectName("URLNow");
  URLNow->setWordWrap(true);
  PushButton1 = new QPushButton("Cancel", this);
  PushButton1->setObjectName("PushButton1");
  PushButton2 = new QPushButton("Stop Importing", this);
  PushButton2->setObjectName("PushButton2");
  for (QPushButton* b : {PushButton1, PushButton2}) {
    b->setAutoDefault(false);
    b->setDefault(false);
    connect(b, &QPushButton::clicked, this, &QDialog::close);
  }
  column->addWidget(StaticText1);
  column->addWidget(ProgressBar1);
  column->addWidget(URLNow);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(PushButton1);
  buttons->addWidget(PushButton2);
  column->addLayout(buttons);
}

void Processing::Write(const QString& text) {
  URLNow->setText(text);
  URLNow->repaint();
}

void Processing::Event_Activate() {
  Manager::WindowFront = "Processing";
  if (Tabs::isBookmarks(Tabs::Active)) {
    StaticText1->setText("Processing bookmark(s)");
  } else if (Tabs::isDownloads(Tabs::Active)) {
    StaticText1->setText("Processing download(s)");
  }
}

bool Processing::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) Event_Activate();
  return QDialog::event(e);
}

void Processing::keyPressEvent(QKeyEvent* e) {
  // Return and Enter do nothing; Escape cancels.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(e);
}

}  // namespace zol
