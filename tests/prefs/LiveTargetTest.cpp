// The store's live targets without any window: holders take their values, and the keys
// that a window shows are announced.

#include "prefs/Cache.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace zol;

namespace {

Options& record(const char* key) { return **Cache::Masterprefs()->Find(key); }

class LiveTargets : public ::testing::Test {
 protected:
  void SetUp() override { Cache::Setup(); }
  void TearDown() override { Cache::Reset(); }
};

QStringList announced(const QSignalSpy& spy) {
  QStringList keys;
  for (const QList<QVariant>& call : spy) keys << call.at(0).toString();
  return keys;
}

}  // namespace

TEST_F(LiveTargets, ReadSetsTheHoldersAndAnnouncesEveryKeyAWindowShows) {
  record("QVMainListBackground").Value = QString("&h00ABCDEF");
  record("QVMaxBookmarkConnections").Value = QString("9");
  QSignalSpy spy(&Cache::Store::get(), &Cache::Store::changed);
  Cache::Prefsread(false);
  EXPECT_EQ(announced(spy),
            QStringList({"QVMainListTextSize", "QVMainListTextFont", "QVMainListDefaultRowHeight", "QVMainWindowTitle",
                         "QVMainWindowLiveResize", "QVActiveTabColor", "QVShowTabLink", "QVTransperancyPosition"}));
  EXPECT_EQ(Cache::Background()->Value, QVariant(QString("&h00ABCDEF")));
  EXPECT_EQ(Cache::Maxbookmarks()->Value, QVariant(QString("9")));
}

// A live update reaches the window's controls and the previews of the window itself; the
// window's title waits for the next read of the file.
TEST_F(LiveTargets, UpdateAnnouncesAllButTheWindowsOwnStoredValues) {
  const struct {
    const char* key;
    bool announced;
  } cases[] = {
      {"QVMainListTextSize", true},    {"QVActiveTabColor", true},       {"QVShowTabLink", true},
      {"QVMainWindowTitle", false},    {"QVMainWindowLiveResize", true}, {"QVTransperancyPosition", true},
      {"QVMainListBackground", false}, {"QVUserAgentString", false},
  };
  for (const auto& c : cases) {
    QSignalSpy spy(&Cache::Store::get(), &Cache::Store::changed);
    Cache::Deliver(c.key, record(c.key), true);
    EXPECT_EQ(spy.count(), c.announced ? 1 : 0) << c.key;
  }
}
