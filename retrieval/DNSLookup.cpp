#include "retrieval/DNSLookup.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>

#include <algorithm>
#include <array>
#include <deque>

namespace zol {

namespace {

// Qt's resolver works on 20 names at once, in threads shared by the whole process; a name
// beyond them waits in its queue. The favicons' places match their nine slots; the pages have
// the rest.
constexpr std::array<int, 2> kPlaces = {11, 9};

// The resolver's places and the look-ups in line for them, by kind. Names stay with the
// resolver while its threads work on them, after their look-up objects and their run have gone;
// a look-up leaves the line as it is dropped or ends.
struct Resolver {
  std::array<int, 2> with{};
  std::array<std::deque<HostLookup*>, 2> waiting;
};
Resolver s_resolver;

std::size_t kindOf(HostLookup::Places places) { return places == HostLookup::Places::Pages ? 0 : 1; }

}  // namespace

HostLookup::HostLookup(Places places, QObject* parent) : QObject(parent), places_(places) {
  limit_.setSingleShot(true);
  connect(&limit_, &QTimer::timeout, this, &HostLookup::TimeUp);
}

HostLookup::~HostLookup() { Close(); }

bool HostLookup::LookupName(const QString& host) {
  Close();
  const quint64 gen = gen_;
  // The resolver would ask the name servers for the address's own name, and wait for them.
  const QHostAddress literal(host);
  if (!literal.isNull()) {
    QMetaObject::invokeMethod(
        this,
        [this, gen, literal] {
          if (gen != gen_) return;
          QHostInfo info;
          info.setAddresses({literal});
          Answered(info);
        },
        Qt::QueuedConnection);
    return true;
  }
  host_ = host;
  const std::size_t kind = kindOf(places_);
  if (s_resolver.with[kind] < kPlaces[kind] && s_resolver.waiting[kind].empty()) {
    Resolve();
  } else {
    s_resolver.waiting[kind].push_back(this);
    waiting_ = true;
  }
  return true;
}

void HostLookup::Resolve() {
  const std::size_t kind = kindOf(places_);
  ++s_resolver.with[kind];
  StartLimit();
  // The answer goes to the application object, which outlives the look-up: the place is given
  // back when the resolver is done with the name, also after the look-up was dropped. A dropped
  // one is never aborted, which would leave its place uncounted while a resolver thread still
  // works on it.
  const QPointer<HostLookup> self(this);
  const quint64 gen = gen_;
  const Places places = places_;
  QHostInfo::lookupHost(host_, QCoreApplication::instance(), [self, gen, places](const QHostInfo& info) {
    --s_resolver.with[kindOf(places)];
    // Those in line first: a look-up this answer's handlers start queues behind them.
    PlaceFreed(places);
    if (self && gen == self->gen_) self->Answered(info);
  });
}

void HostLookup::PlaceFreed(Places places) {
  const std::size_t kind = kindOf(places);
  std::deque<HostLookup*>& line = s_resolver.waiting[kind];
  while (s_resolver.with[kind] < kPlaces[kind] && !line.empty()) {
    HostLookup* next = line.front();
    line.pop_front();
    next->waiting_ = false;
    next->Resolve();
  }
}

void HostLookup::Close() {
  ++gen_;
  limit_.stop();
  if (!waiting_) return;
  waiting_ = false;
  std::deque<HostLookup*>& line = s_resolver.waiting[kindOf(places_)];
  line.erase(std::find(line.begin(), line.end(), this));
}

int HostLookup::Resolving() { return s_resolver.with[0] + s_resolver.with[1]; }

QString HostLookup::AddressText(const QHostAddress& address) {
  bool v4 = false;
  const quint32 ip4 = address.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip4).toString() : address.toString();
}

void HostLookup::StartLimit() { limit_.start(int(qBound(0.0, Maxtime * 1000, 3600.0 * 1000))); }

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
