#include "platform/Browser.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

using namespace zol;

// Every address reaches the browser through one normaliser: a scheme of any letter case is kept,
// an address without one gets "http://", and what names no host or no web scheme opens nothing.
TEST(Browser, AddressesAreNormalisedOnceAndOnlyWebAddressesOpen) {
  struct Case {
    const char* given;
    std::optional<const char*> opened;
  };
  const Case cases[] = {
      {"http://one.example/", "http://one.example/"},
      {"HTTP://UPPER.example/", "HTTP://UPPER.example/"},
      {"Https://Mixed.example/a", "Https://Mixed.example/a"},
      {"ftp://files.example/f", "ftp://files.example/f"},
      {"www.example.com/a b", "http://www.example.com/a b"},
      {"www.example.com/go?to=http://other.example/", "http://www.example.com/go?to=http://other.example/"},
      {"httpbin.example/", "http://httpbin.example/"},
      {"file:///etc/passwd", std::nullopt},
      {"javascript://%0Aalert(1)", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"", std::nullopt},
      {"://", std::nullopt},
  };
  QStringList opened;
  const platform::UrlOpener saved = platform::urlOpener();
  platform::urlOpener() = [&](const QString& address) {
    opened << address;
    return true;
  };
  for (const Case& c : cases) {
    opened.clear();
    EXPECT_EQ(platform::OpenAddress(c.given), c.opened.has_value()) << c.given;
    EXPECT_EQ(opened, c.opened ? QStringList{*c.opened} : QStringList{}) << c.given;
  }
  platform::urlOpener() = saved;
}
