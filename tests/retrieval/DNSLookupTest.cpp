// Host look-ups: addresses in order with IPv4 first, one error, a time limit.
#include "retrieval/DNSLookup.h"
#include "tests/retrieval/HttpPrinters.h"
#include "tests/support/SilentNameServer.h"
#include "tests/support/Spin.h"

#include <QHostAddress>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace zol;

namespace {

struct Seen {
  explicit Seen(HostLookup& lookup) {
    QObject::connect(&lookup, &HostLookup::GotAddress, &context, [this](const QString& a, int i, int c) {
      addresses << a;
      indexes << i;
      counts << c;
    });
    QObject::connect(&lookup, &HostLookup::Error, &context, [this] { ++errors; });
  }
  bool done(int timeoutMs = 5000) {
    return QTest::qWaitFor([&] { return errors > 0 || (!counts.isEmpty() && addresses.size() == counts.last()); },
                           timeoutMs);
  }
  QObject context;
  QStringList addresses;
  QList<int> indexes;
  QList<int> counts;
  int errors = 0;
};

}  // namespace

TEST(HostLookup, DeliversEveryAddressInOrderIPv4First) {
  for (const char* name : {"localhost", "127.0.0.1"}) {
    DNSLookup1 lookup;
    lookup.Shelf = 4;
    Seen seen(lookup);
    lookup.LookupName(name);
    ASSERT_TRUE(seen.done()) << name;
    EXPECT_EQ(seen.errors, 0);
    ASSERT_FALSE(seen.addresses.isEmpty());
    EXPECT_EQ(seen.addresses.first(), "127.0.0.1") << name;
    for (int i = 0; i < seen.indexes.size(); ++i) {
      EXPECT_EQ(seen.indexes[i], i);
      EXPECT_EQ(seen.counts[i], seen.addresses.size());
    }
    bool ipv6Seen = false;
    for (const QString& a : seen.addresses) {
      const bool v6 = QHostAddress(a).protocol() == QAbstractSocket::IPv6Protocol;
      EXPECT_FALSE(ipv6Seen && !v6) << "an IPv4 address after an IPv6 one";
      ipv6Seen = ipv6Seen || v6;
    }
    EXPECT_EQ(lookup.Shelf, 4);
  }
}

TEST(HostLookup, IPv4AddressesComeFirstWhateverOrderTheResolverGives) {
  // A resolver answer with both kinds, IPv6 first, as on a machine whose "localhost" has both.
  struct Answering : DNSLookup1 {
    using HostLookup::Answered;
  };
  Answering lookup;
  Seen seen(lookup);
  QHostInfo info;
  info.setAddresses({QHostAddress("::1"), QHostAddress("127.0.0.1"), QHostAddress("fe80::2"),
                     QHostAddress("::ffff:10.1.2.3")});
  lookup.Answered(info);
  EXPECT_EQ(seen.addresses, (QStringList{"127.0.0.1", "10.1.2.3", "::1", "fe80::2"}));
  EXPECT_EQ(seen.indexes, (QList<int>{0, 1, 2, 3}));
  EXPECT_EQ(seen.counts, (QList<int>{4, 4, 4, 4}));
  EXPECT_EQ(seen.errors, 0);
}

TEST(HostLookup, ANameThatDoesNotResolveGivesOneError) {
  for (const char* name : {"nowhere..invalid", ""}) {
    DNSLookup slot;
    EXPECT_TRUE(slot.Ready);
    Seen seen(slot);
    slot.LookupName(name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.errors > 0; }, test::kHangMs)) << name;
    QTest::qWait(100);
    EXPECT_EQ(seen.errors, 1) << name;
    EXPECT_TRUE(seen.addresses.isEmpty()) << name;
  }
}

TEST(HostLookup, ALookUpOutOfTimeEndsOnceWithoutAddresses) {
  // With no time at all the limit and the resolver race: whichever comes first is the only
  // outcome, and a late answer changes nothing.
  for (int i = 0; i < 5; ++i) {
    DNSLookup1 lookup;
    lookup.Maxtime = 0;
    Seen seen(lookup);
    lookup.LookupName(i % 2 ? "localhost" : "127.0.0.1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.errors > 0 || !seen.addresses.isEmpty(); }, test::kHangMs));
    QTest::qWait(200);
    if (seen.errors > 0) {
      EXPECT_EQ(seen.errors, 1);
      EXPECT_TRUE(seen.addresses.isEmpty());
    } else {
      EXPECT_EQ(seen.addresses.size(), seen.counts.last());
    }
  }
}

TEST(HostLookup, ClosedAtTheFirstAddressReportsNothingMore) {
  DNSLookup1 lookup;
  int got = 0;
  QObject::connect(&lookup, &HostLookup::GotAddress, [&](const QString&, int index, int) {
    ++got;
    if (index == 0) lookup.Close();
  });
  int errors = 0;
  QObject::connect(&lookup, &HostLookup::Error, [&] { ++errors; });
  lookup.LookupName("localhost");
  ASSERT_TRUE(QTest::qWaitFor([&] { return got > 0; }, test::kHangMs));
  QTest::qWait(100);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(errors, 0);
}

TEST(HostLookup, IsCountedUntilTheResolverIsDoneWithItEvenWhenDropped) {
  const int before = HostLookup::Resolving();
  for (const bool dropped : {false, true}) {
    auto lookup = std::make_unique<DNSLookup1>();
    lookup->LookupName("localhost");
    EXPECT_EQ(HostLookup::Resolving(), before + 1) << dropped;
    // Gone before its answer: the resolver still works on it, and then is done.
    if (dropped) lookup.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return HostLookup::Resolving() == before; }, test::kHangMs)) << dropped;
  }
}

namespace {

constexpr char kSilentChild[] = "ZOL_LOOKUP_PLACES_CHILD";

// Qt's resolver works on this many names at once, for the whole process; page and favicon
// look-ups each have places of their own among them.
constexpr int kResolverThreads = 20;
constexpr int kPagePlaces = 11;
constexpr int kFaviconPlaces = 9;

}  // namespace

// Look-ups of names a name server never answers, in a network namespace of the test's own:
// they cannot keep other look-ups from the resolver, and one dropped before it has a place never
// reaches the name server.
TEST(HostLookup, NamesThatNeverEndLeaveOtherLookUpsTheirTurn) {
  const test::OwnNetworkRun run = test::runInOwnNetwork(kSilentChild, "HostLookup.UnderASilentNameServer*");
  if (!run.ran) GTEST_SKIP() << run.why.toStdString();
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

TEST(HostLookup, UnderASilentNameServerALookUpGetsItsTurnOrNeverTakesOne) {
  if (!std::getenv(kSilentChild)) GTEST_SKIP() << "runs under the test above, in a network namespace of its own";
  enum class Kind { Page, Favicon };
  enum class Drop { None, Closed, Deleted };
  // What the look-up has reported: nothing, its address, or one error.
  enum class Report { Nothing, Address, Error };
  const auto text = [](Report r) {
    return r == Report::Nothing ? "nothing" : r == Report::Address ? "address" : "error";
  };
  struct Case {
    const char* name;
    int pagesHeld;     // page look-ups of names never answered, asked first
    int faviconsHeld;  // favicon look-ups of such names, asked next
    Kind kind;         // the look-up asked after them
    const char* host;  // "icon-" names are answered at once
    double maxtime;
    Drop drop;            // right after it is asked
    Report beforeLetGo;   // while the held names are never answered
    Report atTheEnd;      // once the name server has let them go
    const char* queried;  // the name the name server would see for it
    bool reached;         // whether it does
    // Of the held names, the first this many are asked with a limit of kShortLimit: the resolver,
    // which holds each far longer, counts as stuck on them from twice that on.
    int stuckHeld = 0;
  };
  constexpr double kShortLimit = 0.2;
  const int n = kResolverThreads;
  const Case cases[] = {
      {"a favicon look-up behind page look-ups that never end", n, 0, Kind::Favicon, "icon-a.example", 600, Drop::None,
       Report::Address, Report::Address, "icon-a.example", true},
      {"a page look-up behind favicon look-ups that never end", 0, n, Kind::Page, "icon-b.example", 600, Drop::None,
       Report::Address, Report::Address, "icon-b.example", true},
      // Its time limit runs only once the resolver has it, for a page as for a favicon: a wait in
      // line behind names that never end says nothing of its own name.
      {"a favicon look-up in line for a place", 0, n, Kind::Favicon, "icon-c.example", 0.2, Drop::None, Report::Nothing,
       Report::Address, "icon-c.example", true},
      {"a page look-up in line for a place, a short limit", n, 0, Kind::Page, "icon-g.example", 0.2, Drop::None,
       Report::Nothing, Report::Address, "icon-g.example", true},
      {"a page look-up in line for a place", n, 0, Kind::Page, "icon-d.example", 600, Drop::None, Report::Nothing,
       Report::Address, "icon-d.example", true},
      {"a page look-up in line, closed", n, 0, Kind::Page, "never-e.example", 600, Drop::Closed, Report::Nothing,
       Report::Nothing, "never-e.example", false},
      {"a page look-up in line, deleted", n, 0, Kind::Page, "never-f.example", 600, Drop::Deleted, Report::Nothing,
       Report::Nothing, "never-f.example", false},
      // Once the resolver has it, its limit ends it whatever the name server does.
      {"a page look-up out of its time", 0, 0, Kind::Page, "never-h.example", 0.2, Drop::None, Report::Error,
       Report::Error, "never-h.example", true},
      // The resolver would ask the name server for the address's own name.
      {"an address written in numbers, every place held", n, n, Kind::Page, "10.1.2.3", 600, Drop::None,
       Report::Address, Report::Address, "3.2.1.10.in-addr.arpa", false},
      {"an IPv6 address written in numbers, no place held", 0, 0, Kind::Favicon, "fe80::2", 600, Drop::None,
       Report::Address, Report::Address, "2.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.e.f.ip6.arpa",
       false},
      // A resolver that does not give its places back: the line cannot move, and a look-up that
      // has waited its limit in it ends, its name never asked.
      {"a page look-up in line behind names the resolver is stuck on", kPagePlaces, 0, Kind::Page, "never-i.example",
       kShortLimit, Drop::None, Report::Error, Report::Error, "never-i.example", false, kPagePlaces},
      {"a favicon look-up in line behind names the resolver is stuck on", 0, kFaviconPlaces, Kind::Favicon,
       "never-j.example", kShortLimit, Drop::None, Report::Error, Report::Error, "never-j.example", false,
       kFaviconPlaces},
      // While one place is held by a name the resolver may still give back, its own name may still
      // be asked in time: it waits, and is asked once that place frees.
      {"a page look-up in line, one place held by a name still in its time", kPagePlaces, 0, Kind::Page,
       "icon-k.example", kShortLimit, Drop::None, Report::Nothing, Report::Address, "icon-k.example", true,
       kPagePlaces - 1},
  };
  const int before = HostLookup::Resolving();
  int row = 0;
  for (const Case& c : cases) {
    ++row;
    // Thirty seconds a try, five tries: no name held is given up within the row.
    test::SilentNameServer names(30, 5);
    if (!names.ready()) GTEST_SKIP() << names.why().toStdString();
    names.answerAtOnce("icon-");
    std::vector<std::unique_ptr<HostLookup>> held;
    for (int i = 0; i < c.pagesHeld + c.faviconsHeld; ++i) {
      if (i < c.pagesHeld) held.push_back(std::make_unique<DNSLookup1>());
      else held.push_back(std::make_unique<DNSLookup>());
      held.back()->Maxtime = i < c.stuckHeld ? kShortLimit : 600;
      held.back()->LookupName(QString("never-%1-%2.example").arg(row).arg(i));
    }
    std::unique_ptr<HostLookup> lookup;
    if (c.kind == Kind::Page) lookup = std::make_unique<DNSLookup1>();
    else lookup = std::make_unique<DNSLookup>();
    lookup->Maxtime = c.maxtime;
    auto seen = std::make_unique<Seen>(*lookup);
    lookup->LookupName(c.host);
    if (c.drop == Drop::Closed) lookup->Close();
    if (c.drop == Drop::Deleted) lookup.reset();
    const auto report = [&] {
      if (seen->errors > 0) return seen->addresses.isEmpty() ? Report::Error : Report::Nothing;
      return seen->addresses.isEmpty() ? Report::Nothing : Report::Address;
    };
    if (c.beforeLetGo == Report::Nothing) {
      // Past the time the stuck names would have ended it, where they do.
      QTest::qWait(c.stuckHeld > 0 ? 1500 : 500);
    } else {
      EXPECT_TRUE(test::spinUntil([&] { return report() != Report::Nothing; })) << c.name;
    }
    QTest::qWait(100);
    EXPECT_STREQ(text(report()), text(c.beforeLetGo)) << c.name;
    EXPECT_LE(seen->errors, 1) << c.name;

    names.letGo();
    // Every name the resolver was given is done with, the held ones and those in line after them.
    EXPECT_TRUE(test::spinUntil([&] { return HostLookup::Resolving() == before; })) << c.name;
    if (c.atTheEnd == Report::Address) {
      EXPECT_TRUE(test::spinUntil([&] { return report() == Report::Address; })) << c.name;
    }
    QTest::qWait(100);
    EXPECT_STREQ(text(report()), text(c.atTheEnd)) << c.name;
    EXPECT_LE(seen->errors, 1) << c.name;
    if (c.atTheEnd == Report::Address) {
      const QString address = QHostAddress(c.host).isNull() ? "127.0.0.1" : QHostAddress(c.host).toString();
      EXPECT_EQ(seen->addresses, QStringList{address}) << c.name;
    }
    EXPECT_EQ(names.names().contains(c.queried), c.reached) << c.name;
    // The held names all reached it: those in line too, once the places freed.
    for (int i = 0; i < c.pagesHeld + c.faviconsHeld; ++i)
      EXPECT_TRUE(names.names().contains(QString("never-%1-%2.example").arg(row).arg(i).toUtf8())) << c.name << i;
  }
}
