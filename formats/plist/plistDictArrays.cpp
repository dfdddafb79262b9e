/*
 * Handles the numbered items of an array node and the cursor that walks a node's entries. An item
 * is an entry whose key is its decimal position, so an array of n items holds the keys "0" to n -
 * 1, and appending and removing keep that row free of gaps. The appends first pass CheckArray,
 * which sets the error on a dict, and then write under the key nextItem gives. An entry has a type
 * in types and either text in values or a node in children, so a removal must keep these in step.
 */
#include "formats/plist/plistDict.h"
#include "formats/plist/plistValueText.h"

namespace zol {

using namespace plistValueText;

bool plistDict::CheckArray() {
  // An earlier error is cleared first, so what remains after the call is about this check alone.
  SetError(false, QString());
  if (!isArray) SetError(true, name + QStringLiteral(" is not an array"));
  return isArray;
}

bool plistDict::AddArray(const QString& arrayName) {
  SetError(false, QString());
  if (types.contains(arrayName)) {
    SetError(true, QStringLiteral("Array exists: ") + arrayName + QStringLiteral(" already exists"));
    return false;
  }
  types.insert(arrayName, QStringLiteral("array"), isArray);
  addNode(arrayName, true);
  searched.insert(arrayName, false);
  return true;
}

namespace {

// The key of the next item of an array node, which indexOf then holds.
QString nextItem(plistDict& node) {
  // The count is taken before the new entry goes in: with three items stored the next key is "3".
  // This relies on keys without gaps, which the positional Remove restores.
  node.indexOf = node.types.count();
  return QString::number(node.indexOf);
}

}  // namespace

void plistDict::AppendInteger(qint32 value) {
  if (!CheckArray()) return;
  setEntry(nextItem(*this), QStringLiteral("integer"), QString::number(value));
}

void plistDict::AppendDouble(double value) {
  if (!CheckArray()) return;
  setEntry(nextItem(*this), QStringLiteral("real"), realText(value));
}

void plistDict::AppendString(const QString& value) {
  if (!CheckArray()) return;
  setEntry(nextItem(*this), QStringLiteral("string"), value);
}

void plistDict::AppendData(const QString& value) {
  if (!CheckArray()) return;
  setEntry(nextItem(*this), QStringLiteral("data"), value);
}

void plistDict::AppendBoolean(bool value) {
  if (!CheckArray()) return;
  setEntry(nextItem(*this), QStringLiteral("boolean"), value ? QStringLiteral("true") : QStringLiteral("false"));
}

void plistDict::AppendDate(const QDateTime& value) {
  if (!CheckArray()) return;
  setEntry(nextItem(*this), QStringLiteral("date"), dateText(value));
}

void plistDict::AppendDict() {
  if (!CheckArray()) return;
  const QString key = nextItem(*this);
  // A container item gets a type and an empty node instead of text; callers then pick the node up
  // as the last child.
  types.insert(key, QStringLiteral("dict"), true);
  addNode(key, false);
}

void plistDict::AppendArray() {
  if (!CheckArray()) return;
  const QString key = nextItem(*this);
  types.insert(key, QStringLiteral("array"), true);
  addNode(key, true);
}

void plistDict::Remove(const QString& key) {
  // An item key of an array goes to the positional form, because the items after it have to be
  // renumbered.
  if (isArray && plistIsItemKey(key)) {
    Remove(key.toInt());
    return;
  }
  values.remove(key);
  types.remove(key);
  // Searches from the end, so the latest node of that name goes, and stops before slot 0, which is
  // not treated as an entry.
  for (qsizetype i = childrenNames.size() - 1; i >= 1; --i) {
    if (childrenNames.at(i) == key) {
      childrenNames.removeAt(i);
      if (i < children.size()) children.removeAt(i);
      childrenChanged();
      break;
    }
  }
}

void plistDict::Remove(int position) {
  if (!CheckArray()) return;
  // Counted before the removal, so n - 1 still names the old last key further down.
  const int n = types.count();
  if (position < 0 || position > n - 1) {
    SetError(true, QStringLiteral("Subscript out of range"));
    return;
  }
  const QString key = QString::number(position);
  const QString type = types.value(key);
  const auto lastNamed = [this](const QString& childName) {
    for (qsizetype i = childrenNames.size() - 1; i >= 1; --i)
      if (childrenNames.at(i) == childName) return i;
    return qsizetype(-1);
  };
  if (type == QLatin1String("dict") || type == QLatin1String("array")) {
    const qsizetype at = lastNamed(key);
    if (at > 0) {
      childrenNames.removeAt(at);
      if (at < children.size()) children.removeAt(at);
      childrenChanged();
    }
  }
  values.remove(key);
  types.remove(key);

  // Where each following item's node is registered, found once rather than per item.
  QHash<QString, qsizetype> registered;
  // Built after the removed node has gone, so the indexes are current. A later duplicate name
  // replaces an earlier one, which agrees with lastNamed.
  for (qsizetype i = 1; i < childrenNames.size(); ++i) registered.insert(childrenNames.at(i), i);
  // The order must be ascending, so that each key is vacated before the next item moves in:
  // removing item 1 of four moves "2" to "1", then "3" to "2".
  for (int j = position + 1; j <= n - 1; ++j) {
    const QString from = QString::number(j);
    if (!types.contains(from)) continue;
    const QString to = QString::number(j - 1);
    const QString movedType = types.value(from);
    types.insert(to, movedType, true);
    if (values.contains(from)) values.insert(to, values.value(from));
    else values.remove(to);  // no stale text under a key that now holds a container
    if (movedType == QLatin1String("dict") || movedType == QLatin1String("array")) {
      const qsizetype at = registered.value(from, -1);
      if (at > 0) {
        childrenNames[at] = to;
        // The node carries its own name, which AbsolutePath reads, so it changes together with the
        // registered one.
        if (at < children.size() && children.at(at)) children.at(at)->name = to;
        childrenChanged();
      }
    }
    plistPause();
  }
  // After the shift the last item stands under two keys, and the old one goes.
  const QString last = QString::number(n - 1);
  types.remove(last);
  values.remove(last);
}

void plistDict::MoveFirst() {
  currentIndex = 0;
  eof = false;
}

void plistDict::MoveNext() {
  ++currentIndex;
  if (currentIndex > types.count() - 1) {
    currentIndex = 0;
    eof = true;
  }
}

// An empty node gives -1 here, which CurrentKey answers with an empty key and eof.
void plistDict::MoveLast() { currentIndex = types.count() - 1; }

QString plistDict::CurrentKey() {
  // MoveFirst clears eof even on an empty node, so the end shows only here. A loop has to test eof
  // again after taking the key.
  if (currentIndex > types.count() - 1 || currentIndex < 0) {
    eof = true;
    currentIndex = 0;
    return QString();
  }
  return types.keyAt(currentIndex);
}

}  // namespace zol
