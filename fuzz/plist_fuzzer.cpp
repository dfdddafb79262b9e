#include "formats/plist/plist.h"
#include "fuzz/FuzzTarget.h"

#include <QBuffer>

#include <cstdlib>

namespace {

using zol::plistDict;

const QStringList kKnownTypes = {"string", "integer", "real", "boolean", "date", "data", "dict", "array"};

// The links between nodes hold whatever the input was, and nesting stays within its bound. (A
// stray closing tag may leave a node registered under a key without an entry: the writer
// passes over it.)
void checkLinks(const plistDict& node, int depth) {
  if (depth > plistDict::kMaxDepth + 1) std::abort();
  if (node.children.size() != node.childrenNames.size() || node.children.isEmpty() || node.children.at(0)) std::abort();
  for (qsizetype i = 1; i < node.children.size(); ++i) {
    const plistDict::Ref& child = node.children.at(i);
    if (!child || child->name != node.childrenNames.at(i) || child->parent.lock().get() != &node) std::abort();
    checkLinks(*child, depth + 1);
  }
  for (int i = 0; i < node.types.count(); ++i)
    if (!node.types.contains(node.types.keyAt(i))) std::abort();
}

// A tree the writer can put into a file that reads back the same: known types only, one node
// per container entry and none besides, text for every value, booleans true or false, array
// items 0 to n - 1, and no NUL character, which an XML file cannot hold.
bool wellFormed(const plistDict& node) {
  QHash<QString, int> nodes;
  for (qsizetype i = 1; i < node.childrenNames.size(); ++i) ++nodes[node.childrenNames.at(i)];
  for (int i = 0; i < node.types.count(); ++i) {
    const QString key = node.types.keyAt(i);
    const QString type = node.types.value(key);
    if (!kKnownTypes.contains(type) || key.contains(QChar(0)) || node.values.value(key).contains(QChar(0))) return false;
    if (node.isArray && key != QString::number(i)) return false;
    const bool container = type == QLatin1String("dict") || type == QLatin1String("array");
    if (container != !node.values.contains(key)) return false;
    if (nodes.value(key) != (container ? 1 : 0)) return false;
    if (type == QLatin1String("boolean") && node.values.value(key) != QLatin1String("true") &&
        node.values.value(key) != QLatin1String("false"))
      return false;
  }
  for (qsizetype i = 1; i < node.children.size(); ++i) {
    const plistDict& child = *node.children.at(i);
    const QString type = node.types.value(child.name);
    if (type != QLatin1String(child.isArray ? "array" : "dict") || !wellFormed(child)) return false;
  }
  return true;
}

bool sameTree(const plistDict& a, const plistDict& b) {
  if (a.types.count() != b.types.count() || a.isArray != b.isArray) return false;
  for (int i = 0; i < a.types.count(); ++i) {
    const QString key = a.types.keyAt(i);
    if (b.types.keyAt(i) != key || b.types.value(key) != a.types.value(key)) return false;
    if (a.values.contains(key) != b.values.contains(key) || a.values.value(key) != b.values.value(key)) return false;
  }
  if (a.children.size() != b.children.size()) return false;
  for (qsizetype i = 1; i < a.children.size(); ++i) {
    const qsizetype j = b.childrenNames.indexOf(a.childrenNames.at(i), 1);
    if (j < 1 || !sameTree(*a.children.at(i), *b.children.at(j))) return false;
  }
  return true;
}

}  // namespace

// Property-list text from any file: the reader must not crash or recurse without bound, and
// whatever well-formed tree it reads, the writer writes so that it reads back the same.
ZOL_FUZZ_TARGET(plist) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  // A binary list is checked here, then goes to plistutil, a program of its own, before the
  // reader sees its XML form: slower per input, but the check is what a hostile file meets.

  zol::plist document;
  document.LoadData(bytes);
  checkLinks(*document.root, 0);
  if (document.error) {
    if (document.errorMessage != QLatin1String("Not a plist file") || document.root->count() != 0) std::abort();
    return 0;
  }

  QBuffer written;
  written.open(QIODevice::WriteOnly);
  if (!document.Write(written)) std::abort();
  zol::plist again;
  again.LoadData(written.data());
  checkLinks(*again.root, 0);
  if (again.error) std::abort();
  if (wellFormed(*document.root) && (!sameTree(*document.root, *again.root) || again.headers != document.headers))
    std::abort();

  // The walks over whatever was read end, and change no entry.
  const int entries = document.root->count();
  document.Find(QStringLiteral("a"));
  for (int hits = 0; hits < 3 && document.FindNext(QStringLiteral("a")); ++hits) {
  }
  (void)document.DumpText();
  if (document.root->count() != entries) std::abort();
  return 0;
}
