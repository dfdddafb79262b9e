/*
 * Turns the lines of an XML property list into a tree of nodes, and finds or adds child nodes in
 * it. Parent and child read from one shared stream: at a nested container, load makes a node and
 * lets that node's own load consume the lines through its end tag before going on itself. Lookups
 * by name end in childPosition, whose index is built on demand and stays right as long as nodes
 * are appended by addNode and other changes call childrenChanged. Errors are kept on the document,
 * so a later success can clear an earlier one.
 */
#include "formats/plist/plistDict.h"

#include "formats/plist/plist.h"

#include <QtGlobal>

namespace zol {

namespace {

const QString kDictType = QStringLiteral("dict");
const QString kArrayType = QStringLiteral("array");
const QString kDataType = QStringLiteral("data");
const QString kBooleanType = QStringLiteral("boolean");

bool isContainer(const QString& type) { return type == kDictType || type == kArrayType; }

// The named entities and numeric character references; 0 when text is none of them.
char32_t entityCode(QStringView name) {
  if (name == u"lt") return U'<';
  if (name == u"gt") return U'>';
  if (name == u"amp") return U'&';
  if (name == u"quot") return U'"';
  if (name == u"apos") return U'\'';
  if (name.size() < 2 || name.at(0) != u'#') return 0;
  const bool hex = name.at(1) == u'x' || name.at(1) == u'X';
  const QStringView digits = name.mid(hex ? 2 : 1);
  if (digits.isEmpty() || digits.size() > 8) return 0;
  char32_t code = 0;
  for (const QChar c : digits) {
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= u'0' && u <= u'9') digit = u - u'0';
    else if (hex && u >= u'a' && u <= u'f') digit = u - u'a' + 10;
    else if (hex && u >= u'A' && u <= u'F') digit = u - u'A' + 10;
    if (digit < 0) return 0;
    // "#x41" gives 4, then 4 * 16 + 1 = 65, the letter A. The bound is checked after each digit,
    // so the number cannot overflow.
    code = code * (hex ? 16 : 10) + char32_t(digit);
    if (code > 0x10FFFF) return 0;
  }
  // Zero is also the answer for "no entity", and a surrogate is no character by itself; such a
  // reference stays in the text as written.
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return code;
}

}  // namespace

plistDict::plistDict() = default;
plistDict::~plistDict() = default;

// The depth follows from the parent, so a node loaded without one, such as the document's root, is
// at level 0.
void plistDict::Load(plistTextInput* stream, const QString& nodeName, bool array, const Ref& parentNode,
                     plist* document, bool read) {
  load(stream, nodeName, array, parentNode, document, read, parentNode ? parentNode->depth_ + 1 : 0);
}

// Without read the node is set up and the stream left untouched, as for a new document or a
// self-closing tag. Entries are cleared but child nodes are not, so it expects a node that has
// none yet.
void plistDict::load(plistTextInput* stream, const QString& nodeName, bool array, const Ref& parentNode,
                     plist* document, bool read, int depth) {
  values.clear();
  types.clear();
  name = nodeName;
  isArray = array;
  parent = parentNode;
  rootClass = document;
  indexOf = -1;
  depth_ = depth;
  const QString endTag = array ? QStringLiteral("</array>") : QStringLiteral("</dict>");
  if (!read || !stream) return;
  // Level 128 is still read, level 129 is not. The lines of the deeper node must be consumed all
  // the same, or the parent would take them for its own entries.
  if (depth_ > kMaxDepth) {
    skipContainer(*stream);
    return;
  }

  QString field;
  QString key;
  QString type;
  QString tag;
  QString collected;
  bool open = false;
  bool selfClosing = false;
  const QString emptyDict = QStringLiteral("<dict/>");
  while (!stream->AtEnd() && field != endTag && field != emptyDict) {
    // An array item has no key line, so its key is counted here. The count stands still while a
    // value is open, so a text over three lines remains one item.
    if (isArray && !open) {
      ++indexOf;
      key = QString::number(indexOf);
    }
    QString line = stream->ReadLine();
    // The lines of a text value over several lines are its text as it stands; markup lines
    // and data lines lose their indentation.
    if (!open || type == kDataType) line = StripAll(line);
    line.replace(QLatin1String("><"), QLatin1String(">\r<"));
    // Joins an opening tag to the closing tag right after it again, so that an empty
    // "<string></string>" stays one piece and is read as a complete value.
    line.replace(QLatin1String(">\r</"), QLatin1String("></"));
    const QStringList fields = line.split(u'\r');
    for (const QString& piece : fields) {
      field = piece;

      if (field.startsWith(QLatin1String("<key>"))) {
        QString raw = field.mid(5);
        if (raw.endsWith(QLatin1String("</key>"))) raw.chop(6);
        key = CodeToBrackets(raw);
        field = raw;
        continue;
      }
      if (field == endTag) continue;

      const QString closeTag = open ? QStringLiteral("</") + tag + u'>' : QString();
      if (open && field != closeTag) {
        const qsizetype at = field.indexOf(closeTag);
        if (at >= 0) {
          field.truncate(at);
          open = false;
        }
        // The lines of a value are joined by the line end they stood on; data has none.
        if (type != kDataType) collected += u'\n';
        collected += field;
        if (!open) {
          values.insert(key, CodeToBrackets(collected));
          collected.clear();
        }
        continue;
      }

      const qsizetype gt = field.indexOf(u'>');
      if (gt < 0) continue;
      tag = field.left(gt);
      if (tag.startsWith(u'<')) tag.remove(0, 1);
      if (tag == QLatin1String("false/") || tag == QLatin1String("true/")) {
        type = kBooleanType;
        setEntry(key, type, tag == QLatin1String("true/") ? QStringLiteral("true") : QStringLiteral("false"));
      } else if (tag == u'/' + type || tag == QLatin1String("/key")) {
        // A closing tag alone on its line ends a value whose last line ended before it.
        if (open && type != kDataType) collected += u'\n';
        open = false;
        // The lines "<string>a", "b" and "</string>" give "a", then "a\nb", and here "a\nb\n";
        // with "b</string>" as the last line the value would be "a\nb".
        values.insert(key, CodeToBrackets(collected));
        collected.clear();
      } else {
        type = tag;
        selfClosing = type.endsWith(u'/');
        if (selfClosing) type.chop(1);
        types.insert(key, type, isArray);
        if (!isContainer(type)) {
          if (selfClosing) {
            values.insert(key, QString());
          } else {
            field = field.mid(gt + 1);
            // A closing tag on the same line completes the value at once; otherwise the rest of
            // the line starts a value that the following lines continue.
            const qsizetype close = field.indexOf(QStringLiteral("</") + type);
            if (close >= 0) {
              values.insert(key, CodeToBrackets(field.left(close)));
            } else {
              open = true;
              collected = field;
            }
          }
        }
      }

      if (isContainer(type)) {
        const bool arrayNode = type == kArrayType;
        const Ref node = addNode(key, arrayNode);
        node->load(stream, key, arrayNode, weak_from_this().lock(), rootClass, !selfClosing, depth_ + 1);
        // "<dict/>" would also meet the loop's end condition and stop this node's reading after an
        // empty child, so it is cleared; "<array/>" is not part of that condition.
        if (!arrayNode && selfClosing) field.clear();
      }
    }
    plistPause();
  }
}

// A container nested too deep: its lines are passed over up to its own end tag.
void plistDict::skipContainer(plistTextInput& stream) {
  int level = 0;
  while (!stream.AtEnd()) {
    QString line = StripAll(stream.ReadLine());
    // Closing tags stay pieces of their own here, unlike in load, because each one has to be
    // counted.
    line.replace(QLatin1String("><"), QLatin1String(">\r<"));
    const QStringList fields = line.split(u'\r');
    for (const QString& field : fields) {
      const qsizetype gt = field.indexOf(u'>');
      if (gt < 0) continue;
      QString tag = field.left(gt);
      if (tag.startsWith(u'<')) tag.remove(0, 1);
      if (tag == kDictType || tag == kArrayType) {
        ++level;
      } else if (tag == QLatin1String("/dict") || tag == QLatin1String("/array")) {
        // An end tag at level 0 is the skipped container's own. Self-closing tags match neither
        // case and leave the level alone.
        if (level == 0) return;
        --level;
      }
    }
    plistPause();
  }
}

// Drops leading characters below code 32, such as tabs; a space is 32 and ends the stripping.
QString plistDict::StripAll(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text.at(i).unicode() < 32) ++i;
  return i == 0 ? text : text.mid(i);
}

namespace {
constexpr qsizetype kChildrenSearchedInPlace = 16;
}

qsizetype plistDict::childPosition(const QString& childName) const {
  // Index 0 is a placeholder, hence the + 1: up to 16 children are searched in place.
  if (childrenNames.size() <= kChildrenSearchedInPlace + 1) {
    for (qsizetype i = 1; i < childrenNames.size(); ++i)
      if (childrenNames.at(i) == childName) return i;
    return -1;
  }
  // Staleness is judged by the size alone, so a change that keeps the number of names, such as a
  // rename, must be announced through childrenChanged.
  if (childIndexSize_ != childrenNames.size()) {
    childIndex_.clear();
    childNamesUnique_ = true;
    for (qsizetype i = 1; i < childrenNames.size(); ++i) {
      // The first of several equal names keeps its position, as in the search in place.
      if (childIndex_.contains(childrenNames.at(i))) childNamesUnique_ = false;
      else childIndex_.insert(childrenNames.at(i), i);
    }
    childIndexSize_ = childrenNames.size();
  }
  return childIndex_.value(childName, -1);
}

bool plistDict::childNamesUnique() const {
  if (childrenNames.size() <= kChildrenSearchedInPlace + 1) return false;  // not known: search them all
  // Called for its side effect: it brings the index, and with it childNamesUnique_, up to date.
  childPosition(QString());
  return childNamesUnique_;
}

void plistDict::childrenChanged() {
  childIndex_.clear();
  // No list has this size, so the next lookup that needs the index rebuilds it.
  childIndexSize_ = -1;
}

plistDict::Ref plistDict::registeredChild(const QString& childName) const {
  const qsizetype at = childPosition(childName);
  return at > 0 && at < children.size() ? children.at(at) : nullptr;
}

plistDict::Ref plistDict::child(const QString& childName) {
  if (Ref found = registeredChild(childName)) return found;
  AddChild(childName);
  if (Ref found = registeredChild(childName)) return found;
  // The loose node has no document, so SetError does nothing on it and later calls in the chain
  // cannot clear the refusal that AddChild recorded.
  const Ref loose = std::make_shared<plistDict>();
  loose->name = childName;
  return loose;
}

plistDict::Ref plistDict::index(int position) { return registeredChild(QString::number(position)); }

plistDict::Ref plistDict::addNode(const QString& key, bool array) {
  const Ref node = std::make_shared<plistDict>();
  node->name = key;
  node->isArray = array;
  // A weak reference, since the parent owns the child; a strong one would keep both alive for
  // good.
  node->parent = weak_from_this();
  node->rootClass = rootClass;
  node->depth_ = depth_ + 1;
  children.append(node);
  childrenNames.append(key);
  // An index that was current before the append is extended rather than rebuilt: with 20 names
  // indexed and 21 now, the new name goes in at position 20. A stale index is left for the next
  // lookup.
  if (childIndexSize_ == childrenNames.size() - 1) {
    if (childIndex_.contains(key)) childNamesUnique_ = false;
    else childIndex_.insert(key, childrenNames.size() - 1);
    childIndexSize_ = childrenNames.size();
  }
  return node;
}

void plistDict::setEntry(const QString& key, const QString& type, const QString& value) {
  types.insert(key, type, isArray);
  values.insert(key, value);
}

void plistDict::AddChild(const QString& childName) {
  // Clears the document's previous error first, so that afterwards the flag tells about this call.
  SetError(false, QString());
  if (types.contains(childName)) {
    SetError(true, QStringLiteral("Child exists: ") + childName + QStringLiteral(" already exists"));
    return;
  }
  types.insert(childName, kDictType, isArray);
  addNode(childName, false);
  searched.insert(childName, false);
}

QString plistDict::CodeToBrackets(const QString& text) {
  if (!text.contains(u'&')) return text;
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text.at(i);
    if (c == u'&') {
      const qsizetype semi = text.indexOf(u';', i + 1);
      // Rules out "&;" and a missing semicolon, and limits the name to 10 characters, just enough
      // for "#x" and eight digits.
      if (semi > i + 1 && semi - i <= 11) {
        const char32_t code = entityCode(QStringView(text).mid(i + 1, semi - i - 1));
        if (code) {
          out += QString::fromUcs4(&code, 1);
          // Goes on behind the reference, so its result is not decoded again: "&amp;lt;" becomes
          // "&lt;", not "<".
          i = semi + 1;
          continue;
        }
      }
    }
    out += c;
    ++i;
  }
  return out;
}

void plistDict::SetError(bool flag, const QString& message) {
  plist* document = rootClass.data();
  // A node can outlive its document or never have had one; then the error is dropped.
  if (!document) return;
  document->error = flag;
  document->errorMessage = message;
  if (flag && document->debug) qWarning("%s", qUtf8Printable(message));
}

}  // namespace zol
