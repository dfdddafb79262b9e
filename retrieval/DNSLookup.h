#pragma once

#include <QHostInfo>
#include <QObject>
#include <QString>
#include <QTimer>

namespace zol {

// Asynchronous host-name resolution: one GotAddress per address found, IPv4 addresses first,
// or one Error. A look-up that does not answer within Maxtime seconds ends with Error.
class HostLookup : public QObject {
  Q_OBJECT

 public:
  explicit HostLookup(QObject* parent = nullptr);
  ~HostLookup() override;

  double Maxtime = 30;

  // Starts resolving the name and returns at once; a look-up still running is dropped.
  bool LookupName(const QString& host);
  // Drops the look-up: nothing more is reported for it.
  void Close();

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
  void TimeUp();

  quint64 gen_ = 0;
  QTimer limit_;
};

// A page look-up: made for one look-up of a page host.
class DNSLookup1 : public HostLookup {
  Q_OBJECT

 public:
  using HostLookup::HostLookup;
  int Shelf = 0;  // the shelf whose page socket waits for this look-up
};

// A favicon look-up slot, used again and again.
class DNSLookup : public HostLookup {
  Q_OBJECT

 public:
  using HostLookup::HostLookup;
  int Shelf = 0;      // the shelf whose favicon socket waits for this look-up
  bool Ready = true;  // free; False from the start of a look-up until its last address or error
};

}  // namespace zol
