#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

#include <vector>

namespace zol {
class NetSocket;
class FaviconSocket;
class Curl;
}  // namespace zol

namespace zol::Manager {

// The window last brought to the front: "Main", "Settings", "Details", "Processing" or empty.
extern QString WindowFront;

// Items admitted and not yet ended; shelves of the current run; ended items of the run.
extern int Sockets;
extern int Toprocess;
extern int Current;

// One page socket and one favicon socket per shelf, sized with the shelf table.
extern std::vector<NetSocket*> NetSockets;
extern std::vector<FaviconSocket*> FaviconSockets;

// The favicon decoded last, picture and mask.
extern QImage FaviPicture;
extern QImage FaviMask;
// The job of the background job thread started last.
extern QString RunWhat;
// A queued download belongs to a listed file host: send the browser's cookies.
extern bool Needcookies;

// The highest shelf whose record and row exist; admission goes no further.
extern int Distributed;
// A batch is still handing out its shelves: its run cannot be complete yet.
extern bool Distributing;

// Where each shelf stands in the connection accounting. Every admitted item gives its
// place back exactly once, whether it ends, is deleted or is dropped.
enum class Flow : char { Queued, Dropped, Admitted, Ended };
extern std::vector<Flow> Flows;
// Sizes the accounting with the shelf table.
void ResizeFlows(int upperBound);
// An admitted item has ended: gives its place back and counts it as done, once.
void EndItem(int shelf);
// An item leaves its batch before it could end: lowers the total (and gives its place back
// when it was admitted), once.
void DropItem(int shelf);
// A place has been freed while shelves wait: admission runs on the next pass of the event
// loop, ahead of the repaints and of the timers, which the loop serves when nothing else is
// pending.
void Refill();

// The one entry for the counters: ends (negative), admits (positive) or drops (0) items,
// refreshes "Retrieved x of y" and closes the run when every item has ended.
void Socketflow(int delta);

// The text of a retrieval error code, shown after "✖ " as a failed item's title.
QString HTTPCodes(int code);

// The alert of a serious error, by number ("Error MX" + number) or by text; quit ends the
// program once the alert is closed.
void MaxError(const QVariant& err, bool quit);
// The body text of a numbered data error.
QString DataErrorText(int number);

// A download whose curl ended with a non-zero exit code: the log-in sheet for 67, else an alert.
void CurlError(Curl* curl);
// The browser cookies of an address's host and its parent domain: as the jar holds them, and
// in request form ("name=value;name=value").
QString FindCookies(const QString& url);
QString Kukis2Req(const QString& url);
// Whether the cookie-sending policy ("Always", "Listed Only", "All Except" the file hosts of
// the membership list) lets the browser's cookies go to the address's host.
bool CookiesAllowed(const QString& url);
// The cookie string that a request for url carries: empty where the policy says no.
QString CookiesFor(const QString& url);

// Starts a background job thread for one job, "Cookies" or "Repairmarks".
void RunGeneral(const QString& job);

// The base of an address: scheme, host and "/", or "Bad address".
QString Basepath(const QString& url);

// Program start state, for a fresh run in tests.
void Reset();

}  // namespace zol::Manager
