#pragma once

#include "retrieval/PageAnalysis.h"
#include "retrieval/ZolTCP.h"

#include <functional>
#include <optional>

namespace zol {

// The page socket of one shelf: analyses the fetched page into the shelf's fields, shows
// the title in the shelf's row and starts the favicon fetch.
class NetSocket : public ZolTCP, public PageAnalysis {
  Q_OBJECT

 public:
  explicit NetSocket(PageEngine& pages, QObject* parent = nullptr) : ZolTCP(pages, parent) {}

  // The registrable domain of a host name.
  virtual QString Domain(const QString& host) { return PageAnalysis::Domain(host); }
  // Writes the shelf's title and host name into its row of the main list, when it is shown.
  virtual void UpdateVisible();
  // Writes the shelf's record and has its favicon fetched, which adds the icon when its fetch
  // ends; or writes the record at once without one.
  void GetFavicon();

  // Steps of the result that touch nothing but the shelf's fields: header values, title or
  // failure title, address and domain.
  void Analyse(const QByteArray& source, int headEnd, int errorCode);

  // An ended fetch's analysis still waits for its turn.
  bool Pending() const { return waiting_ > 0; }
  // The program quits: a page that came is analysed now, and what it gave is written back
  // without its favicon, which will not come any more (a page written before gets False for it).
  void WriteBackForQuit();

 protected:
  void Event_GotSource(const QByteArray& source, int headEnd, int errorCode) override;

 private:
  // Runs work after the given number of turns of the event loop, unless the socket has gone.
  void Later(int turns, std::function<void()> work);

  // The page that came, until it is analysed; whether it was.
  struct Fetched {
    QByteArray source;
    int headEnd = 0;
    int errorCode = 0;
  };
  bool AnalyseFetched();

  int waiting_ = 0;
  std::optional<Fetched> fetched_;
  bool analysed_ = false;
};

}  // namespace zol
