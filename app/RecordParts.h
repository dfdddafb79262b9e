#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringView>

#include <array>
#include <bit>
#include <cstddef>
#include <functional>
#include <string_view>

// The pieces the records (app/Records.h) keep among their members; nothing else uses them.

namespace zol::RecordParts {

// A statement's text made once per table and kept: a long batch stores one record after
// another in the same table, and the database takes the very text it ran last without a
// look-up.
class PerTableText {
 public:
  explicit PerTableText(QString (*make)(const QString& table)) : make_(make) {}
  const QString& of(const QString& table) {
    if (table != table_ || text_.isEmpty()) {
      text_ = make_(table);
      table_ = table;
    }
    return text_;
  }

 private:
  QString (*make_)(const QString&);
  QString table_;
  QString text_;
};

// The handles one delete statement takes, each once: a few hundred at a time, mostly all
// different. An open table of views, hashed by the standard library (several times quicker
// than Qt's hash of a string), emptied for the next statement.
template <std::size_t N>
class DistinctHandles {
 public:
  DistinctHandles() { slots_.fill(-1); }
  // True when the handle was not taken yet; it is taken then.
  bool take(QStringView handle) {
    std::size_t at = std::hash<std::u16string_view>{}(std::u16string_view(handle.utf16(), std::size_t(handle.size())));
    for (at &= kMask; slots_[at] >= 0; at = (at + 1) & kMask) {
      if (taken_[std::size_t(slots_[at])] == handle) return false;
    }
    Q_ASSERT(count_ < N);
    slots_[at] = static_cast<qint16>(count_);
    taken_[count_] = handle;
    used_[count_] = at;
    ++count_;
    return true;
  }
  void clear() {
    for (std::size_t i = 0; i < count_; ++i) slots_[used_[i]] = -1;
    count_ = 0;
  }

 private:
  static_assert(N < 16384);
  // Four places to a handle keep the runs of the open table short.
  static constexpr std::size_t kSlots = std::bit_ceil(N * 4);
  static constexpr std::size_t kMask = kSlots - 1;
  std::array<qint16, kSlots> slots_;
  std::array<QStringView, N> taken_;
  std::array<std::size_t, N> used_;
  std::size_t count_ = 0;
};

// A record by its table and handle. Both texts are shared with the record's other keepers (the
// batch, the queue): a key of a queued record costs no text of its own.
struct RecordKey {
  QString table;
  QString handle;
  friend bool operator==(const RecordKey&, const RecordKey&) = default;
};
inline size_t qHash(const RecordKey& key, size_t seed = 0) { return qHashMulti(seed, key.table, key.handle); }

// Titles by record, kept for a queue of a million: most of them are the one text of a page not
// fetched yet, for which the record's handle alone stands.
class StoredTitles {
 public:
  bool isEmpty() const { return tables_.isEmpty(); }
  bool contains(const RecordKey& key) const;
  QString value(const RecordKey& key, const QString& otherwise = QString()) const;
  void insert(const RecordKey& key, const QString& title);
  void remove(const RecordKey& key);
  void clear() { tables_.clear(); }

 private:
  struct Table {
    QSet<QString> unfetched;
    QHash<QString, QString> named;
  };
  QHash<QString, Table> tables_;
};

// What a favicon answer decoded to.
struct Decoded {
  bool custom = false;
  QImage picture, mask;
  QByteArray favicon, favimask;  // the stored forms, when custom
};

// A write-back that waits for the event loop to have nothing more urgent to do.
struct Waiting {
  int shelf;
  QByteArray favicon;
  bool page = false;  // only what the page gave: its favicon is still on its way
};

}  // namespace zol::RecordParts
