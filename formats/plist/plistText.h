#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class QIODevice;

namespace zol {

// The lines of a property-list text, decoded as UTF-8. LF, CR LF and a lone CR each end a
// line, so a file reads alike whichever of them it was written with; a line end is never part
// of a line.
class plistTextInput {
 public:
  explicit plistTextInput(QByteArray bytes) : bytes_(std::move(bytes)) {}
  QString ReadLine();
  bool AtEnd() const { return pos_ >= bytes_.size(); }

 private:
  QByteArray bytes_;
  qsizetype pos_ = 0;
};

// Writes lines as UTF-8, each ended by LF, and remembers whether every write succeeded.
class plistTextOutput {
 public:
  explicit plistTextOutput(QIODevice& device) : device_(device) {}
  void WriteLine(const QString& line);
  bool ok() const { return ok_; }

 private:
  QIODevice& device_;
  bool ok_ = true;
};

// The cooperative yield of the property-list loops: inside a fiber, pending events and other
// fibers get a turn about once a frame, not at every line or entry; on the main stack nothing
// runs, so a list read there is read in one go (a long one is read in a fiber).
void plistPause();

// Whether text is an item key: a decimal number as an Int32 is written ("0", "-3", never "03").
bool plistIsItemKey(const QString& text, qint64* number = nullptr);

// A node's table from key to value, in the order the keys were added, except that keys added
// with numeric set (an array node's items "0", "1", ...) stand in numeric order among
// themselves, whatever order removal and renumbering add them in. Small tables, most of a
// property list's, are searched in place; a long one keeps an index of its keys.
template <typename V>
class plistTable {
 public:
  bool contains(const QString& key) const { return find(key) >= 0; }
  V value(const QString& key, const V& fallback = V()) const {
    const qsizetype at = find(key);
    return at < 0 ? fallback : entries_.at(at).value;
  }
  int count() const { return int(entries_.size()); }
  QString keyAt(int position) const {
    return position >= 0 && position < entries_.size() ? entries_.at(position).key : QString();
  }

  void insert(const QString& key, const V& value, bool numeric = false) {
    const qsizetype found = find(key);
    if (found >= 0) {
      entries_[found].value = value;
      return;
    }
    qsizetype at = entries_.size();
    qint64 number = 0;
    if (numeric && plistIsItemKey(key, &number)) {
      // Scanning from the end makes the usual case, appending the next item, cheap.
      for (qsizetype i = entries_.size() - 1; i >= 0; --i) {
        qint64 other = 0;
        if (!plistIsItemKey(entries_.at(i).key, &other)) continue;
        if (other < number) break;
        at = i;
      }
    }
    if (at == entries_.size()) {
      entries_.append(Entry{key, value});
      if (indexed_) index_.insert(key, at);
    } else {
      entries_.insert(at, Entry{key, value});
      dropIndex();
    }
  }

  void remove(const QString& key) {
    const qsizetype at = find(key);
    if (at < 0) return;
    entries_.removeAt(at);
    if (at == entries_.size() && indexed_) index_.remove(key);
    else dropIndex();
  }

  void clear() {
    entries_.clear();
    dropIndex();
  }

 private:
  static constexpr qsizetype kSearchedInPlace = 16;
  struct Entry {
    QString key;
    V value;
  };

  qsizetype find(const QString& key) const {
    if (entries_.size() <= kSearchedInPlace) {
      for (qsizetype i = 0; i < entries_.size(); ++i)
        if (entries_.at(i).key == key) return i;
      return -1;
    }
    if (!indexed_) {
      index_.clear();
      index_.reserve(entries_.size());
      for (qsizetype i = 0; i < entries_.size(); ++i) index_.insert(entries_.at(i).key, i);
      indexed_ = true;
    }
    return index_.value(key, -1);
  }

  void dropIndex() {
    if (!indexed_) return;
    index_.clear();
    indexed_ = false;
  }

  QList<Entry> entries_;
  mutable QHash<QString, qsizetype> index_;
  mutable bool indexed_ = false;
};

}  // namespace zol
