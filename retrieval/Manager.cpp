#include "retrieval/Manager.h"

#include "app/Additions.h"
#include "app/App.h"
#include "app/Box.h"
#include "ui/main/Main.h"

#include <QHash>
#include <QLabel>
#include <QTimer>

namespace zol::Manager {

QString WindowFront;
int Sockets = 0;
int Toprocess = 0;
int Current = 0;
std::vector<NetSocket*> NetSockets;
std::vector<FaviconSocket*> FaviconSockets;
QImage FaviPicture;
QImage FaviMask;
QString RunWhat;
bool Needcookies = false;

std::vector<Flow> Flows;

void ResizeFlows(int upperBound) { Flows.resize(static_cast<std::size_t>(qMax(0, upperBound + 1)), Flow::Queued); }

namespace {
// A place freed while shelves wait is filled at once, not at the next half-second pass.
void Refill() {
  if (Box::Done >= Box::Count || !Main::exists()) return;
  QTimer* submitter = Main::get().Submitter;
  submitter->setInterval(1);
  submitter->setSingleShot(true);
  submitter->start();
}
}  // namespace

void EndItem(int shelf) {
  if (shelf < 0 || static_cast<std::size_t>(shelf) >= Flows.size()) return;
  Flow& f = Flows[static_cast<std::size_t>(shelf)];
  if (f != Flow::Admitted) return;
  f = Flow::Ended;
  Socketflow(-1);
  Refill();
}

void DropItem(int shelf) {
  if (shelf < 0 || static_cast<std::size_t>(shelf) >= Flows.size()) return;
  Flow& f = Flows[static_cast<std::size_t>(shelf)];
  if (f == Flow::Queued) {
    f = Flow::Dropped;
  } else if (f == Flow::Admitted) {
    // Dropped at its start: its place comes back too.
    f = Flow::Ended;
    Sockets -= 1;
    Toprocess -= 1;
    Socketflow(0);
    Refill();
    return;
  } else {
    return;
  }
  Toprocess -= 1;
  Socketflow(0);
}

void Reset() {
  Flows.clear();
  WindowFront.clear();
  Sockets = Toprocess = Current = 0;
  NetSockets.clear();
  FaviconSockets.clear();
  FaviPicture = QImage();
  FaviMask = QImage();
  RunWhat.clear();
  Needcookies = false;
}

void Socketflow(int delta) {
  Sockets += delta;
  if (delta < 0) Current += -delta;
  if (!Main::exists()) return;
  Main& main = Main::get();
  main.StatusTXT->setText("Retrieved " + QString::number(Current) + " of " + QString::number(Toprocess));
  if (Current == Toprocess) {
    Current = 0;
    Toprocess = 0;
    main.Statusbkg->setVisible(false);
    if (main.Speedplay) main.Speedplay->setVisible(false);
  }
}

QString HTTPCodes(int code) {
  static const QHash<int, QString> texts{
      {1, "File could not be created"}, {22, "Server Not Responding"},
      {103, ""},                        {305, "Use Proxy"},
      {400, "Bad Request"},             {401, "Authorization Required"},
      {402, "Payment Required"},        {403, "Forbidden"},
      {404, ""},                        {408, "Request Timeout"},
      {415, "Unsupported Media Type"},  {423, "Resource is Locked"},
      {500, "Internal Server Error"},   {502, "Bad Gateway"},
      {503, "Service Unavailable"},     {509, "Bandwidth Limit Exceeded"},
      {1100, "SSL Required (Not Supported yet)"},
      {1101, "Retrieval Failed"},       {1102, "HTML Size Limit Exceeded"},
      {1105, "Too Many Redirects"},     {1130, "No DNS Records Found"},
      {1201, "Cannot Retrieve File"},
  };
  const auto it = texts.constFind(code);
  if (it == texts.constEnd()) return "Unknown Error";
  // 22 is told like the program's own codes: without its number.
  const int shown = code == 22 ? 1001 : code;
  const QString number = shown > 1000 ? QString() : QString::number(shown) + " ";
  return "Error " + number + "- " + *it;
}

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
