#include "ui/dialogs/Catwindow.h"

#include "app/Dataflow.h"
#include "ui/main/Tabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zol {

Catwindow::Catwindow(QWidget* parent, Mode mode) : QDialog(parent, Qt::Sheet) {
  setObjectName("Catwindow");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::WindowModal);
  auto* column = new QVBoxLayout(this);
  column->addWidget(new QLabel("Category name:", this));
  EditField1 = new QLineEdit(this);
  EditField1->setObjectName("EditField1");
  column->addWidget(EditField1);
  auto* buttons = new QHBoxLayout();
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("PushButton2");
  PushButton1 = new QPushButton(mode == Mode::Add ? "Add" : "Rename", this);
  PushButton1->setObjectName("PushButton1");
  PushButton1->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(PushButton1);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
  connect(PushButton1, &QPushButton::clicked, this, &Catwindow::PushButton1_Action);
}

Catwindow* Catwindow::showAsSheet(QWidget* parent, Mode mode, const QString& table, const QString& name) {
  auto* sheet = new Catwindow(parent, mode);
  sheet->TableCode = table;
  sheet->EditField1->setText(name);
  sheet->open();
  return sheet;
}

void Catwindow::PushButton1_Action() {
  const QString name = EditField1->text();
  if (name.isEmpty()) return;
  if (PushButton1->text() == "Add") {
    Dataflow::AddTable(name, Tabs::Active);
  } else {
    Dataflow::RenameTable(TableCode, name);
  }
  close();
}

}  // namespace zol
