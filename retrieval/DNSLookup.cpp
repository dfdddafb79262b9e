#include "retrieval/DNSLookup.h"

#include <QHostAddress>
#include <QPointer>

namespace zol {

HostLookup::HostLookup(QObject* parent) : QObject(parent) {
  limit_.setSingleShot(true);
  connect(&limit_, &QTimer::timeout, this, &HostLookup::TimeUp);
}

HostLookup::~HostLookup() { Close(); }

bool HostLookup::LookupName(const QString& host) {
  Close();
  const quint64 gen = gen_;
  limit_.start(int(qBound(0.0, Maxtime * 1000, 3600.0 * 1000)));
  id_ = QHostInfo::lookupHost(host, this, [this, gen](const QHostInfo& info) {
    if (gen == gen_) Answered(info);
  });
  return true;
}

void HostLookup::Close() {
  if (id_ >= 0) QHostInfo::abortHostLookup(id_);
  id_ = -1;
  ++gen_;
  limit_.stop();
}

QString HostLookup::AddressText(const QHostAddress& address) {
  bool v4 = false;
  const quint32 ip4 = address.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip4).toString() : address.toString();
}

void HostLookup::TimeUp() {
  Close();
  emit Error(0, QHostInfo::UnknownError);
}

void HostLookup::Answered(const QHostInfo& info) {
  id_ = -1;
  limit_.stop();
  QStringList first;
  QStringList rest;
  for (const QHostAddress& a : info.addresses()) {
    bool v4 = false;
    a.toIPv4Address(&v4);
    (v4 ? first : rest) << AddressText(a);
  }
  const QStringList all = first + rest;
  if (info.error() != QHostInfo::NoError || all.isEmpty()) {
    ++gen_;
    emit Error(0, info.error() == QHostInfo::NoError ? int(QHostInfo::HostNotFound) : int(info.error()));
    return;
  }
  // A handler may close the look-up, or start another, after any address.
  const quint64 gen = ++gen_;
  QPointer<HostLookup> self(this);
  const int count = int(all.size());
  for (int i = 0; i < count; ++i) {
    emit GotAddress(all[i], i, count);
    if (!self || gen_ != gen) return;
  }
}

}  // namespace zol
