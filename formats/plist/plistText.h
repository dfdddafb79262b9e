#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class QIODevice;

namespace zol {

// The lines of a property-list text, decoded as UTF-8. LF, CR LF and a lone CR each end a
// line, as Mac files used CR; a line end is never part of a line.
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

// The entries of a node in their order: the order they were added in, except that in an
// array node the item keys ("0", "1", ...) always stand in numeric order, whatever order
// removal and renumbering set them in.
class plistKeys {
 public:
  bool contains(const QString& key) const { return map_.contains(key); }
  QString value(const QString& key) const { return map_.value(key); }
  int count() const { return int(order_.size()); }
  QString keyAt(int position) const { return order_.value(position); }
  // A new key goes to the end, or for an array node (numeric) among the item keys by number.
  void set(const QString& key, const QString& value, bool numeric);
  void remove(const QString& key);
  void clear();

 private:
  QList<QString> order_;
  QHash<QString, QString> map_;
};

// Whether text is an item key: a decimal number as an Int32 is written ("0", "-3", never "03").
bool plistIsItemKey(const QString& text, qint64* number = nullptr);

}  // namespace zol
