#include "ui/dialogs/Messenger.h"

#include "ui/dialogs/Processing.h"
#include "ui/main/Main.h"

#include <QMessageBox>
#include <QPushButton>

namespace zol::Messenger {

QString Foldername;

namespace {

struct Message {
  QString heading;
  QString text;
  QString ok;
  bool cancel = false;
  QMessageBox::Icon icon = QMessageBox::Critical;
};

bool known(const QString& key, Message& m) {
  if (key == "Dropped Nil") {
    m = {"Oops, There's a Problem.", "The data you entered could not be processed.", "Hmmm..."};
    return true;
  }
  if (key == "Overwrite") {
    m = {"File Exists", QString("The file you're downloading already exists. ") + "Do you want to overwrite or cancel?",
         "Overwrite", true, QMessageBox::Warning};
    return true;
  }
  if (key == "No Folder") {
    m = {"Oops, There's a Problem.",
         Foldername + " is a folder. " + "Dropping folders is not supported in this version. " + "\r" + Foldername +
             " will be skipped.",
         "Hmmm..."};
    return true;
  }
  return false;
}

// A modal sheet on the main window; true when OK was pressed.
bool ShowMessage(const Message& m) {
  if (Processing::exists()) Processing::get().hide();
  QString text = m.text;
  text.replace('\r', '\n');
  QMessageBox box(m.icon, QString(), m.heading, QMessageBox::NoButton, Main::exists() ? &Main::get() : nullptr,
                  Qt::Sheet);
  box.setObjectName("Messages");
  box.setWindowModality(Qt::WindowModal);
  box.setInformativeText(text);
  QPushButton* ok = box.addButton(m.ok, QMessageBox::AcceptRole);
  if (m.cancel) box.addButton("Cancel", QMessageBox::RejectRole);
  box.setDefaultButton(ok);
  box.exec();
  return box.clickedButton() == ok;
}

}  // namespace

void Display(const QString& key) {
  Message m;
  if (known(key, m)) ShowMessage(m);
}

bool Ask(const QString& key) {
  Message m;
  return known(key, m) && ShowMessage(m);
}

}  // namespace zol::Messenger
