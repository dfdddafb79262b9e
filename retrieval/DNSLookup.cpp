#include "retrieval/DNSLookup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

namespace zol {

namespace {

// Qt's resolver works on 20 names at once, in threads shared by the whole process; a name
// beyond them waits in its queue. The favicons' places match their nine slots; the pages have
// the rest.
constexpr std::array<int, 2> kPlaces = {11, 9};

// A name with the resolver, holding its place: the look-up's limit runs from when it was asked,
// and the resolver counts as stuck on it once it holds it twice that long. The resolver's own
// tries end well within a look-up's limit; a call held so long is one it may never return from
// (a hosts source that hangs), and its place may never be given back.
struct Call {
  quint64 id = 0;
  QDeadlineTimer stuck;  // when the resolver counts as stuck on it
};

// The resolver's places and the look-ups in line for them, by kind. Names stay with the
// resolver while its threads work on them, after their look-up objects and their run have gone;
// a look-up leaves the line as it is dropped or ends.
struct Resolver {
  std::array<std::vector<Call>, 2> with;
  std::array<std::deque<HostLookup*>, 2> waiting;
  quint64 lastId = 0;
};
Resolver s_resolver;

std::size_t kindOf(HostLookup::Places places) { return places == HostLookup::Places::Pages ? 0 : 1; }

int placesTaken(std::size_t kind) { return int(s_resolver.with[kind].size()); }

// How long from now until every place of the kind is held by a call the resolver is stuck on:
// 0 once they all are; -1 while a place is free.
qint64 untilStuck(std::size_t kind) {
  if (placesTaken(kind) < kPlaces[kind]) return -1;
  qint64 latest = 0;
  for (const Call& call : s_resolver.with[kind]) latest = std::max(latest, call.stuck.remainingTime());
  return latest;
}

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
  if (placesTaken(kind) < kPlaces[kind] && s_resolver.waiting[kind].empty()) {
    Resolve();
  } else {
    s_resolver.waiting[kind].push_back(this);
    waiting_ = true;
    // Its wait in line is bounded only where the line cannot move (TimeUp).
    StartLimit();
  }
  return true;
}

void HostLookup::Resolve() {
  const std::size_t kind = kindOf(places_);
  const qint64 limitMs = StartLimit();
  const quint64 id = ++s_resolver.lastId;
  s_resolver.with[kind].push_back({id, QDeadlineTimer(2 * limitMs)});
  // The answer goes to the application object, which outlives the look-up: the place is given
  // back when the resolver is done with the name, also after the look-up was dropped. A dropped
  // one is never aborted, which would leave its place uncounted while a resolver thread still
  // works on it.
  const QPointer<HostLookup> self(this);
  const quint64 gen = gen_;
  const Places places = places_;
  QHostInfo::lookupHost(host_, QCoreApplication::instance(), [self, gen, places, id](const QHostInfo& info) {
    std::erase_if(s_resolver.with[kindOf(places)], [id](const Call& call) { return call.id == id; });
    // Those in line first: a look-up this answer's handlers start queues behind them.
    PlaceFreed(places);
    if (self && gen == self->gen_) self->Answered(info);
  });
}

void HostLookup::PlaceFreed(Places places) {
  const std::size_t kind = kindOf(places);
  std::deque<HostLookup*>& line = s_resolver.waiting[kind];
  while (placesTaken(kind) < kPlaces[kind] && !line.empty()) {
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

int HostLookup::Resolving() { return placesTaken(0) + placesTaken(1); }

QString HostLookup::AddressText(const QHostAddress& address) {
  bool v4 = false;
  const quint32 ip4 = address.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip4).toString() : address.toString();
}

qint64 HostLookup::StartLimit() {
  const int ms = int(qBound(0.0, Maxtime * 1000, 3600.0 * 1000));
  limit_.start(ms);
  return ms;
}

void HostLookup::TimeUp() {
  if (waiting_) {
    // A look-up in line has waited its limit. While a place is held by a name the resolver may
    // still give back, its own name may still be asked in time, and it waits on; once every
    // place is held by a name the resolver is stuck on, the line cannot move, and it ends.
    const qint64 left = untilStuck(kindOf(places_));
    if (left < 0) StartLimit();
    if (left > 0) limit_.start(int(qMin<qint64>(left + 1, 3600 * 1000)));
    if (left != 0) return;
  }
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
