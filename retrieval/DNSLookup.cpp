#include "retrieval/DNSLookup.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>

namespace zol {

namespace {
// Look-ups the system's resolver still works on, dropped ones included: its threads outlive the
// look-up objects and every run.
int s_resolving = 0;
}  // namespace

HostLookup::HostLookup(QObject* parent) : QObject(parent) {
  limit_.setSingleShot(true);
  connect(&limit_, &QTimer::timeout, this, &HostLookup::TimeUp);
}

HostLookup::~HostLookup() { Close(); }

bool HostLookup::LookupName(const QString& host) {
  Close();
  const quint64 gen = gen_;
  limit_.start(int(qBound(0.0, Maxtime * 1000, 3600.0 * 1000)));
  // The answer goes to the application object, which outlives the look-up: each one is counted
  // off when the resolver is done with it, also after it was dropped. A dropped one is never
  // aborted, which would leave it uncounted while a resolver thread still works on it.
  ++s_resolving;
  const QPointer<HostLookup> self(this);
  QHostInfo::lookupHost(host, QCoreApplication::instance(), [self, gen](const QHostInfo& info) {
    --s_resolving;
    if (self && gen == self->gen_) self->Answered(info);
  });
  return true;
}

void HostLookup::Close() {
  ++gen_;
  limit_.stop();
}

int HostLookup::Resolving() { return s_resolving; }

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
