#pragma once

#include "formats/plist/plistText.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zol {

class plist;

// One dict or array of a property-list document. Every entry is a key with a type name in
// `types`; a scalar entry keeps its text in `values`, a dict or array entry has a child node
// in `children` under the same key in `childrenNames` (both from index 1). Array items are
// keyed "0", "1", ... . Failures are recorded on the document (`SetError`), never thrown.
// Nodes are always owned through std::shared_ptr (children, the document's root), so a node
// a caller still holds outlives its removal from the tree.
class plistDict : public std::enable_shared_from_this<plistDict> {
 public:
  using Ref = std::shared_ptr<plistDict>;

  // Nested containers deeper than this are read as empty nodes, their lines skipped.
  static constexpr int kMaxDepth = 128;

  plistDict();
  ~plistDict();
  plistDict(const plistDict&) = delete;
  plistDict& operator=(const plistDict&) = delete;

  plistTable<QString> values;
  plistTable<QString> types;
  QList<Ref> children{Ref()};
  QString name;
  QStringList childrenNames{QString()};
  int indexOf = -1;
  bool isArray = false;
  std::weak_ptr<plistDict> parent;
  QPointer<plist> rootClass;
  int currentIndex = 0;
  bool eof = false;
  plistTable<bool> searched;
  QString path;

  // The reader: makes this node the node `name` of parent in the document and, when read is
  // true, reads its entries from the line after its "<dict>" or "<array>" up to its end tag.
  void Load(plistTextInput* stream, const QString& name, bool isArray, const Ref& parent, plist* rootClass,
            bool read);
  static QString StripAll(const QString& text);
  // The child node registered under name, made as an empty dict entry when there is none.
  // When name holds a value (no node can be made), a new node outside the tree is returned and
  // the refusal stays recorded, so that a chain of calls still ends harmlessly.
  Ref child(const QString& name);
  // The child node of the array item at position, or nullptr.
  Ref index(int position);
  void AddChild(const QString& name);
  int count() const { return types.count(); }
  // Entity references back to characters: &lt; &gt; &amp; &quot; &apos; and numeric ones.
  static QString CodeToBrackets(const QString& text);
  void SetError(bool flag, const QString& message);

  // Typed values.
  QString GetValue(const QString& key, const QString& defaultValue = QString());
  QString GetString(const QString& key, const QString& defaultValue = QString());
  QString GetData(const QString& key, const QString& defaultValue = QString());
  qint32 GetInteger(const QString& key, qint32 defaultValue = 0);
  double GetDouble(const QString& key, double defaultValue = 0.0);
  double GetReal(const QString& key, double defaultValue = 0.0);
  bool GetBoolean(const QString& key, bool defaultValue = true);
  QDateTime GetDate(const QString& key);
  QDateTime GetDate(const QString& key, const QDateTime& defaultValue);
  void SetString(const QString& key, const QString& value);
  void SetInteger(const QString& key, double value);
  void SetDouble(const QString& key, double value);
  void SetReal(const QString& key, double value);
  void SetBoolean(const QString& key, bool value);
  void SetDate(const QString& key, const QDateTime& date);
  void SetData(const QString& key, const QString& value);
  bool Exists(const QString& key) const { return types.contains(key); }
  QString GetType(const QString& key) const { return types.value(key); }
  // 0: another type (recorded), 1: the same type, 2: no such key.
  int CheckType(const QString& key, const QString& typeName);
  bool TypeOK(const QString& key);
  static QString MakeTwo(int n);

  // Arrays, removal and the entry cursor.
  bool AddArray(const QString& name);
  void AppendInteger(qint32 value);
  void AppendDict();
  void AppendArray();
  void AppendBoolean(bool value);
  void AppendDouble(double value);
  void AppendString(const QString& value);
  void AppendData(const QString& value);
  void AppendDate(const QDateTime& value);
  bool CheckArray();
  // An item of an array node by its position; the following items move down one place.
  void Remove(int position);
  // An entry by its key; in an array node an item key is taken as the item's position.
  void Remove(const QString& key);
  void MoveNext();
  void MoveFirst();
  void MoveLast();
  QString CurrentKey();

  // The writer: the node's entries as property-list lines, one tab per level.
  void Write(plistTextOutput& stream, int level);
  // Characters to entity references, so that the reader gives the same text back.
  static QString BracketsToCode(const QString& text);

  // Debug dump: the node's entries, with the search mark of each dict key, appended to the
  // clipboard's text. DumpText gives the same lines without touching the clipboard.
  void Dump(int level);
  QString DumpText(int level);

  // Colours and lists.
  void SetColor(const QString& key, const QColor& color);
  QColor GetColor(const QString& key);
  QColor GetColor(const QString& key, const QColor& defaultValue);
  void AppendColor(const QColor& color);
  void SetList(const QString& key, const QStringList& list, int first, int last);
  void GetList(const QString& key, QStringList& list, int base);
  void AppendList(const QStringList& list, int first, int last);

  // The records of windows and controls (formats/plist/plistDictWidgets.h) are made with these.
  // The node of a control or window record under key, or nullptr (recorded) when key holds
  // a value instead.
  Ref recordNode(const QString& key);
  void storeListRecord(const QString& key, const QString& text, int rows, int columns,
                       const std::function<QString(int, int)>& cell);

  // Paths, move, copy and rename.
  QString AbsolutePath();
  void Move(const QString& key, plistDict* destination, bool remove, const QString& newName);
  void Move(const QString& key, plistDict* destination);
  void Copy(const QString& key, plistDict* destination);
  void Rename(const QString& oldKey, const QString& newKey);

 private:
  friend class plist;

  void load(plistTextInput* stream, const QString& name, bool isArray, const Ref& parent, plist* rootClass,
            bool read, int depth);

  // The child node registered under name, without making one; nullptr when there is none.
  Ref registeredChild(const QString& name) const;
  // The position in childrenNames of the first node registered under name, or -1; a node with
  // many children keeps an index of their names.
  qsizetype childPosition(const QString& name) const;
  // Whether no two child nodes share a name (then childPosition finds every one of them).
  bool childNamesUnique() const;
  // Every change of childrenNames but an append goes through here.
  void childrenChanged();
  // A new child node registered under key, owned by this node.
  Ref addNode(const QString& key, bool array);
  void setEntry(const QString& key, const QString& type, const QString& value);
  void emitLines(const std::function<void(const QString&)>& line, int level, bool marks);
  void skipContainer(plistTextInput& stream);
  void BuildPath(plistDict* ancestor);
  int depth_ = 0;
  mutable QHash<QString, qsizetype> childIndex_;
  mutable qsizetype childIndexSize_ = -1;  // childrenNames.size() when the index was made
  mutable bool childNamesUnique_ = true;
};

}  // namespace zol
