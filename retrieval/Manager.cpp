#include "retrieval/Manager.h"

#include "app/Additions.h"
#include "app/App.h"

namespace zol::Manager {

QString WindowFront;

QString DataErrorText(int number) {
  switch (number) {
    case 1001: return "Sorry, There is an integrity problem with the bookmark data.";
    case 1021: return "Category couldn't be created.";
    case 1142:
      return QString("Thread running with unrecognized parameters.") + "\r" +
             "The operation you initiated was probably canceled." + "\r" + "Please quit as soon as possible. ";
    case 2023: return "Can't write file.";
    default: return {};
  }
}

void MaxError(const QVariant& err, bool quit) {
  QString heading;
  QString body;
  if (err.typeId() == QMetaType::QString) {
    heading = err.toString();
  } else {
    const int number = err.toInt();
    heading = "Error MX" + QString::number(number);
    body = DataErrorText(number);
  }
  if (quit) body += QString("\r") + "This program will now quit.";
  Additions::Alert(heading + "\r\r" + body);
  if (quit) App::Suicide();
}

}  // namespace zol::Manager
