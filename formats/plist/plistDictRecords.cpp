/*
 * Stores colors and lists in a node as ordinary strings, dicts and arrays. A color is a string of
 * six hex digits, and a list is an array of strings. The contents of a list control form a record:
 * a dict with the chosen text under "default" and the rows in the array "elements". Storing a list
 * or record under a used key removes the old entry first, while reading a missing color stores its
 * default.
 */
#include "formats/plist/plistDict.h"
#include "formats/plist/plistValueText.h"

#include <QColor>

namespace zol {

using namespace plistValueText;

namespace {

int hexPair(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok, 16);
  // Text that is not hex, or a value outside 0 to 255, counts as 0: "80" gives 128 and "G1" gives
  // 0.
  return ok && value >= 0 && value <= 255 ? value : 0;
}

}  // namespace

plistDict::Ref plistDict::recordNode(const QString& key) {
  // A key that holds a plain value has no node, so the caller gets null and must stop there.
  if (Ref node = registeredChild(key)) return node;
  SetError(true, QStringLiteral("Type Mismatch: ") + key + QStringLiteral(" is a ") + types.value(key));
  return nullptr;
}

void plistDict::SetColor(const QString& key, const QColor& color) {
  if (CheckType(key, QStringLiteral("string")) == 0) return;
  setEntry(key, QStringLiteral("string"), colorText(color));
  searched.insert(key, false);
}

QColor plistDict::GetColor(const QString& key) { return GetColor(key, QColor(0, 0, 0)); }

QColor plistDict::GetColor(const QString& key, const QColor& defaultValue) {
  if (!Exists(key)) SetColor(key, defaultValue);
  const QString type = types.value(key);
  if (type != QLatin1String("string")) {
    SetError(true, QStringLiteral("Type Mismatch: ") + key + QStringLiteral(" is a ") + type);
    return QColor(0, 0, 0);
  }
  const QString text = GetValue(key);
  // "FF8000" reads as 255, 128, 0, and an empty text as black.
  return QColor(hexPair(text.mid(0, 2)), hexPair(text.mid(2, 2)), hexPair(text.right(2)));
}

void plistDict::AppendColor(const QColor& color) {
  if (!CheckArray()) return;
  // The count must be read before setEntry adds the entry.
  indexOf = types.count();
  setEntry(QString::number(indexOf), QStringLiteral("string"), colorText(color));
}

void plistDict::storeListRecord(const QString& key, const QString& text, int rows, int columns,
                                const std::function<QString(int, int)>& cell) {
  // The old record goes whole, so no rows of a longer earlier list remain.
  if (Exists(key)) Remove(key);
  AddChild(key);
  const Ref record = registeredChild(key);
  if (!record) return;
  searched.insert(key, false);
  record->SetString(QStringLiteral("default"), text);
  if (!record->AddArray(QStringLiteral("elements"))) return;
  const Ref elements = record->registeredChild(QStringLiteral("elements"));
  for (int row = 0; row < rows; ++row) {
    // With one column the row texts are stored directly. With more, each row is an array of its
    // own: 2 rows of 3 columns give the items "0" and "1", each with three strings. GetListbox
    // splits at the same limit.
    if (columns < 2) {
      elements->AppendString(cell(row, 0));
    } else {
      elements->AppendArray();
      const Ref item = elements->children.last();
      for (int column = 0; column < columns; ++column) item->AppendString(cell(row, column));
    }
    plistPause();
  }
}

namespace {

// The range of a list that the list operations store: a first index past the end (or before
// the start) counts as 0, a last index past the end as the last element.
void listRange(const QStringList& list, int first, int last, int* from, int* to) {
  // For five elements, 7 to 9 becomes 0 to 4. An empty list has the last index -1, so from is 0,
  // to is negative and the callers' loops do not run.
  const int lastIndex = int(list.size()) - 1;
  *from = first > lastIndex || first < 0 ? 0 : first;
  *to = last > lastIndex ? lastIndex : last;
}

}  // namespace

void plistDict::SetList(const QString& key, const QStringList& list, int first, int last) {
  // AddArray refuses a key in use, so the old entry goes first. An empty range still leaves an
  // empty array.
  if (Exists(key)) Remove(key);
  int from = 0;
  int to = 0;
  listRange(list, first, last, &from, &to);
  if (!AddArray(key)) return;
  searched.insert(key, false);
  const Ref array = registeredChild(key);
  for (int i = from; i <= to; ++i) {
    array->AppendString(list.at(i));
    plistPause();
  }
}

void plistDict::GetList(const QString& key, QStringList& list, int base) {
  QStringList result;
  // A base other than 0 puts an empty string in slot 0, so the first item lands at index 1.
  if (base != 0) result.append(QString());
  const Ref node = child(key);
  for (int position = 0; position <= node->count() - 1; ++position) {
    result.append(node->GetString(QString::number(position)));
    plistPause();
  }
  list = result;
}

void plistDict::AppendList(const QStringList& list, int first, int last) {
  if (!CheckArray()) return;
  int from = 0;
  int to = 0;
  listRange(list, first, last, &from, &to);
  // The whole range becomes a single item, itself an array, rather than one item per string.
  AppendArray();
  const Ref item = children.last();
  for (int i = from; i <= to; ++i) {
    item->AppendString(list.at(i));
    plistPause();
  }
}

}  // namespace zol
