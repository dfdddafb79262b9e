#include "retrieval/Manager.h"

#include "app/Additions.h"
#include "app/App.h"
#include "app/Box.h"
#include "app/MainView.h"
#include "app/Prompts.h"
#include "downloads/Curl.h"
#include "downloads/Sharing.h"
#include "prefs/Cache.h"
#include "retrieval/Admission.h"
#include "retrieval/CookieFile.h"
#include "retrieval/General.h"
#include "retrieval/Processor.h"
#include "retrieval/Sockets.h"
#include "retrieval/Writeback.h"

#include <QHash>
#include <QWidget>

#include <optional>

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
int Distributed = -1;
bool Distributing = false;

std::vector<Flow> Flows;

void ResizeFlows(int upperBound) { Flows.resize(static_cast<std::size_t>(qMax(0, upperBound + 1)), Flow::Queued); }

void Refill() {
  if (Box::Done >= Box::Count || !MainView::exists()) return;
  QMetaObject::invokeMethod(
      &MainView::get().asWidget(), [] { Admission::Submitter_Action(); }, Qt::QueuedConnection);
}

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
  if (f != Flow::Queued && f != Flow::Admitted) return;
  // Dropped at its start, an admitted item gives its place back too.
  if (f == Flow::Admitted) Sockets -= 1;
  f = f == Flow::Queued ? Flow::Dropped : Flow::Ended;
  Toprocess -= 1;
  Socketflow(0);
  Refill();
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
  Distributed = -1;
  Distributing = false;
  ResetSockets();
  ForgetRowPictures();
  DropWaitingEntries();
}

void Socketflow(int delta) {
  Sockets += delta;
  if (delta < 0) Current += -delta;
  if (!MainView::exists()) return;
  MainView& main = MainView::get();
  main.SetStatusText("Retrieved " + QString::number(Current) + " of " + QString::number(Toprocess));
  if (Current == Toprocess && !Distributing) {
    Current = 0;
    Toprocess = 0;
    main.SetStatusShown(false);
    main.SetSpeedShown(false);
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

void CurlError(Curl* curl) {
  const int status = curl->Result();
  const QString url = Box::URL.value(curl->Shelf);
  const QString name = url.split('/').last();
  QString text = QString("\r") + "\r" + "There was an error downloading " + '"' + name + '"' + ".";
  if (status == 67) {
    Prompts::LogIn(url);
    return;
  }
  text += QString("\r") + "File might be corrupted.";
  MaxError("Error CURL" + QString::number(status) + text, false);
}

namespace {
// The host of an address as the cookie look-up sees it: the next-to-last field of its base.
QString cookieHost(const QString& url) {
  const QStringList fields = Basepath(url).split('/');
  return fields.value(fields.size() - 2);
}

// A host without its port: a cookie belongs to its host whatever the port.
QString withoutPort(const QString& host) {
  const qsizetype colon = host.indexOf(':', host.startsWith('[') ? qMax<qsizetype>(0, host.indexOf(']')) : 0);
  return colon < 0 ? host : host.left(colon);
}

QString cookiesOf(const QString& host) {
  const App& app = App::get();
  const int labels = static_cast<int>(host.split('.').size());
  const QString key = labels == 2 ? "." + host : host;
  const auto entry = [&app](const QString& domain) {
    const auto it = app.Diction.constFind(CookieFile::DomainKey(domain));
    return it == app.Diction.constEnd() ? std::optional<QString>() : std::optional<QString>(app.CookieJar.value(*it));
  };
  QString result;
  if (const auto own = entry(key)) {
    result = *own;
    if (labels == 3) result += ";";
  }
  if (labels == 3) {
    if (const auto parent = entry(key.mid(key.indexOf('.')))) result += *parent;
  }
  return result;
}
}  // namespace

QString FindCookies(const QString& url) {
  // A cookie file entry that names the port is taken as it stands; otherwise the host's own.
  const QString host = cookieHost(url);
  const QString result = cookiesOf(host);
  const QString bare = withoutPort(host);
  return result.isEmpty() && bare != host ? cookiesOf(bare) : result;
}

QString Kukis2Req(const QString& url) {
  QString cookies = FindCookies(url);
  cookies.replace('\r', '=');
  cookies.remove("</string>");
  cookies.remove("<string>");
  return cookies;
}

bool CookiesAllowed(const QString& url) {
  const QString policy = Cache::GetText("QVSendCookiesOption").trimmed();
  if (policy.compare("Always", Qt::CaseInsensitive) == 0) return true;
  const QString host = cookieHost(url);
  const bool listed = Sharing::Listed(host) || Sharing::Listed(withoutPort(host));
  if (policy.compare("All Except", Qt::CaseInsensitive) == 0) return !listed;
  // "Listed Only", and any other word as the policy sheet reads it.
  return listed;
}

QString Basepath(const QString& url) {
  // Positions count from 1: the search for "/" starts at the ninth character.
  const qsizetype slash = url.indexOf('/', 8);
  const QString base = slash < 0 ? QString() : url.left(slash + 1);
  if (url.contains(' ') || url.contains('\r') || !url.contains('.')) return "Bad address";
  if (!base.isEmpty()) return base;
  if (url.startsWith("http://", Qt::CaseInsensitive) || url.startsWith("https://", Qt::CaseInsensitive)) return url;
  const qsizetype first = url.indexOf('/');
  if (url.startsWith("www.", Qt::CaseInsensitive)) {
    if (first < 0) return url;
    return first > 0 ? url.left(first) : url;
  }
  return first < 0 ? url : url.left(first);
}

QString CookiesFor(const QString& url) { return CookiesAllowed(url) ? Kukis2Req(url) : QString(); }

void RunGeneral(const QString& job) {
  RunWhat = job;
  (new General(job))->run();
}

}  // namespace zol::Manager
