#include "ui/dialogs/Permission.h"

#include "app/Additions.h"
#include "app/Box.h"
#include "downloads/CurlSetup.h"
#include "platform/System.h"
#include "retrieval/Processor.h"
#include "ui/main/Main.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zol {

namespace {
QPointer<Permission>& instance() {
  static QPointer<Permission> sheet;
  return sheet;
}
}  // namespace

Permission& Permission::get() {
  if (!instance()) {
    instance() = new Permission(Main::exists() ? &Main::get() : nullptr);
    instance()->open();
    platform::beep();
  }
  return *instance();
}

bool Permission::exists() { return !instance().isNull(); }

Permission::Permission(QWidget* parent) : QDialog(parent, Qt::Sheet) {
  setObjectName("Permission");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::WindowModal);
  setFixedSize(353, 198);
  setStyleSheet("QDialog { background: #565656; } QLabel { color: white; }");

  auto* column = new QVBoxLayout(this);
  auto* head = new QHBoxLayout();
  auto* lock = new QLabel(this);
  lock->setObjectName("Canvas1");
  lock->setPixmap(QPixmap::fromImage(Additions::DrawPNG("lock.png")));
  StaticText4 = new QLabel("Permission denied.", this);
  StaticText4->setObjectName("StaticText4");
  QFont heading = StaticText4->font();
  heading.setBold(true);
  heading.setPointSize(16);
  StaticText4->setFont(heading);
  auto* prompt = new QLabel("Please enter a username & password.", this);
  prompt->setObjectName("StaticText1");
  auto* texts = new QVBoxLayout();
  texts->addWidget(StaticText4);
  texts->addWidget(prompt);
  head->addWidget(lock);
  head->addLayout(texts, 1);
  column->addLayout(head);

  auto* name = new QLabel("Username:", this);
  name->setObjectName("StaticText2");
  EditField1 = new QLineEdit(this);
  EditField1->setObjectName("EditField1");
  auto* word = new QLabel("Password:", this);
  word->setObjectName("StaticText3");
  EditField2 = new QLineEdit(this);
  EditField2->setObjectName("EditField2");
  EditField2->setEchoMode(QLineEdit::Password);
  column->addWidget(name);
  column->addWidget(EditField1);
  column->addWidget(word);
  column->addWidget(EditField2);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  CanCaption = new QPushButton("Cancel", this);
  CanCaption->setObjectName("CanCaption");
  CanCaption->setAutoDefault(false);
  OKCaption = new QPushButton("Submit", this);
  OKCaption->setObjectName("OKCaption");
  OKCaption->setDefault(true);
  buttons->addWidget(CanCaption);
  buttons->addWidget(OKCaption);
  column->addLayout(buttons);
  connect(CanCaption, &QPushButton::clicked, this, &QDialog::close);
  connect(OKCaption, &QPushButton::clicked, this, &Permission::Submit);
}

bool Permission::Reset() {
  platform::beep();
  return true;
}

void Permission::Submit() {
  const QString user = EditField1->text();
  const QString password = EditField2->text();
  if (user.isEmpty() || password.isEmpty()) {
    Reset();
    return;
  }
  const QString category = Main::exists() ? Main::get().selectedTable() : QString();
  if (category.isEmpty()) {
    Reset();
    return;
  }
  if (!Address.startsWith("ftp://", Qt::CaseInsensitive)) Address = "ftp://" + Address;
  // The log-in waits beside the batch for the download it makes of this address.
  Downloads::HoldLogin(Address, {user, password}, Box::Count);
  auto* processor = new Processor();
  processor->Nondrop = Address;
  processor->Category = category;
  processor->Run();
  EditField2->clear();
  close();
}

}  // namespace zol
