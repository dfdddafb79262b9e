// Host look-ups: addresses in order with IPv4 first, one error, a time limit.
#include "retrieval/DNSLookup.h"
#include "tests/retrieval/HttpPrinters.h"
#include "tests/support/Spin.h"

#include <QHostAddress>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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
