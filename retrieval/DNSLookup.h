#pragma once

#include <QHostInfo>
#include <QObject>
#include <QString>
#include <QTimer>

namespace zol {

// Asynchronous host-name resolution: one GotAddress per address found, IPv4 addresses first,
// or one Error. A look-up that does not answer within Maxtime seconds of its name being asked
// ends with Error.
//
// The system resolver works on a fixed number of names at once, for the whole process; a name
// handed to it beyond them waits in its queue, unseen, behind names that may never end. So a
// look-up goes to the resolver only in a place of its kind, and waits here, in line, for one:
// page look-ups and favicon look-ups each have places of their own, which names of the other
// kind that never end cannot hold. A place stays taken until the resolver is done with its name,
// also after its look-up was dropped; a look-up dropped while it waits never takes one. An
// address written in numbers needs no place: it is answered from the event loop as it is.
//
// Where the resolver never returns (a hosts source that hangs) its places are never given back
// and the line cannot move: a name the resolver has held twice its look-up's limit counts as
// stuck, and a look-up that has waited its own limit in line ends with Error once every place of
// its kind is held by a stuck name. While one place is not, its name may still be asked in time,
// and it waits on.
class HostLookup : public QObject {
  Q_OBJECT

 public:
  // Whose places a look-up takes. Its time limit runs once the resolver has its name: a wait in
  // line behind names that never end is no answer about its own name.
  enum class Places { Pages, Favicons };

  explicit HostLookup(Places places, QObject* parent = nullptr);
  ~HostLookup() override;

  double Maxtime = 30;

  // Starts resolving the name and returns at once; a look-up still running is dropped.
  bool LookupName(const QString& host);
  // Drops the look-up: nothing more is reported for it.
  void Close();
  // The look-up waits in line for a place; its name is not asked yet.
  bool InLine() const { return waiting_; }

  // Look-ups that the system's resolver still works on, those dropped included. Qt waits for
  // them as the application object ends.
  static int Resolving();

  // An address as GotAddress reports it: an IPv4 address mapped into IPv6 in its IPv4 form.
  static QString AddressText(const QHostAddress& address);

 signals:
  void GotAddress(const QString& address, int index, int count);
  // The values are never read by the program.
  void Error(int domain, int code);

 protected:
  // The resolver's answer: every address reported, IPv4 ones first, or one error.
  void Answered(const QHostInfo& info);

 private:
  // Hands the name to the resolver in a place of its kind.
  void Resolve();
  // The resolver is done with a name of this kind: the oldest look-ups waiting take the places.
  static void PlaceFreed(Places places);
  // Starts the time limit; gives its length in ms.
  qint64 StartLimit();
  void TimeUp();

  const Places places_;
  quint64 gen_ = 0;
  QTimer limit_;
  QString host_;          // the name being resolved, or waiting for a place
  bool waiting_ = false;  // in line for a place
};

// A page look-up: made for one look-up of a page host.
class DNSLookup1 : public HostLookup {
  Q_OBJECT

 public:
  explicit DNSLookup1(QObject* parent = nullptr) : HostLookup(Places::Pages, parent) {}
  int Shelf = 0;  // the shelf whose page socket waits for this look-up
};

// A favicon look-up slot, used again and again.
class DNSLookup : public HostLookup {
  Q_OBJECT

 public:
  explicit DNSLookup(QObject* parent = nullptr) : HostLookup(Places::Favicons, parent) {}
  int Shelf = 0;      // the shelf whose favicon socket waits for this look-up
  bool Ready = true;  // free; False from the start of a look-up until its last address or error
};

}  // namespace zol
