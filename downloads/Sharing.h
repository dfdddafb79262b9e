#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <vector>

class QProcess;

namespace zol {

class DownloadEngine;

// The hidden page viewer of one file-host link: the page is fetched and read as HTML, no
// script is ever run, and the link is taken from the element and attribute named here.
class Hypertext : public QObject {
  Q_OBJECT

 public:
  // A viewer of engine, which launches the download the link leads to.
  explicit Hypertext(DownloadEngine& engine, QObject* parent = nullptr);
  ~Hypertext() override;

  int Shelf = 0;
  QString Website;   // the service's name
  QString Element;   // id of the element that holds the link
  QString Getvalue;  // attribute of that element's first child that holds the link

  // Loads the page; Viewer_DocumentComplete follows once it has come, or failed to.
  void Load(const QString& url);
  // Reads the link, then launches its download or fails; the viewer then closes.
  void Viewer_DocumentComplete(const QString& address);
  // Whether the link is still being looked for.
  bool Resolving() const { return !done_; }

 private:
  DownloadEngine& engine_;
  QProcess* viewer_ = nullptr;
  QString page_;  // the fetched page, a private temporary file
  bool done_ = false;
};

// Looks once a second, at most ten times, into a page fetched for a file-host link.
class Checkback : public QTimer {
  Q_OBJECT

 public:
  // A poller of engine, which launches the download the link leads to.
  explicit Checkback(DownloadEngine& engine, QObject* parent = nullptr);
  ~Checkback() override;

  QString Caller;     // the resolver that started it
  QVariantList Data;  // the shelf, then the file that holds the page
  int Tries = 0;      // looks that found no link

  void Event_Action();

 private:
  DownloadEngine& engine_;
};

namespace Sharing {

// One file-hosting domain. A page address of a service's domain is resolved to the real file
// link before it is downloaded; every domain of the table is on the membership list of the
// hosts whose downloads need the browser's cookies.
struct FileHost {
  QString service;  // the resolver of its pages: "Megaupload" or "Depositfiles"
  QString domain;
  QString page;     // what follows the domain in a page address; empty: no pages, cookies only
};
// The one table of the two services' domain names, as the download engine starts with it.
QList<FileHost> BuiltHosts();
// Every domain of engine's table: the membership list.
QStringList Membership(const DownloadEngine& engine);
// Whether a host (as an address gives it, a port included) is a domain of engine's table or lies
// below one.
bool Listed(const DownloadEngine& engine, const QString& host);

// Starts the resolution in engine when url is a page of one of the two services; true when it
// did. Engine keeps the page time limit and the links it has taken over.
bool Special(DownloadEngine& engine, const QString& url, int shelf);
// The viewer resolution.
void Megaupload(DownloadEngine& engine, int shelf);
// The fetched-page resolution.
void Depositfiles(DownloadEngine& engine, int shelf);

// The resolution failed: the item's title shows "✖ " and the text of code 1201.
void Fail(DownloadEngine& engine, int shelf);

}  // namespace Sharing

}  // namespace zol
