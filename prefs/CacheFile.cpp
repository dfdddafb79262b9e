// The preferences file "com.zolvane.tarnquill04.plist" in the Preferences
// folder: read into the catalog (made on the first run, topped up with the defaults of the
// keys it lacks, set aside and rebuilt when unreadable), written back with the live window
// state, and the window frame to and from its text.

#include "prefs/Cache.h"

#include "app/ActiveView.h"
#include "app/Additions.h"
#include "app/App.h"
#include "app/MainView.h"
#include "app/Objects.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <sys/xattr.h>

#include <algorithm>
#include <cmath>

namespace zol::Cache {

namespace {

// ---- The document ----

// A new, empty document that nodes can be made in (a default-constructed QDomDocument
// makes only null nodes).
QDomDocument emptyDocument() { return QDomDocument(QString()); }

// A document that holds the empty dictionary: the root "plist", version "1.0", and its "dict".
QDomDocument emptyPlist() {
  QDomDocument document = emptyDocument();
  QDomElement plist = document.createElement("plist");
  plist.setAttribute("version", "1.0");
  document.appendChild(plist);
  plist.appendChild(document.createElement("dict"));
  return document;
}

bool isFormatting(const QDomNode& node) {
  if (node.isComment() || node.isProcessingInstruction()) return true;
  if (node.isText() && !node.isCDATASection()) return node.nodeValue().trimmed().isEmpty();
  return false;
}

// The children of a node that count as positions: whitespace between elements, comments
// and processing instructions are layout, not content.
std::vector<QDomNode> significantChildren(const QDomNode& parent) {
  std::vector<QDomNode> nodes;
  for (QDomNode n = parent.firstChild(); !n.isNull(); n = n.nextSibling()) {
    if (!isFormatting(n)) nodes.push_back(n);
  }
  return nodes;
}

// The text of an element whose content is text alone (one text node, or text split by
// references or comments); false for anything else, an element without text among them.
bool textOf(const QDomNode& node, QString* text) {
  if (!node.isElement()) return false;
  bool found = false;
  QString value;
  for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
    if (n.isText()) {  // CDATA sections are text nodes too
      value += n.nodeValue();
      found = true;
    } else if (!n.isComment() && !n.isProcessingInstruction()) {
      return false;
    }
  }
  if (!found) return false;
  *text = value;
  return true;
}

// Parses the file's bytes into a document, keeping whitespace-only text (a value of
// blanks stays a value). XML references are resolved by the parser; no external entity is
// ever fetched.
bool parse(const QByteArray& bytes, QDomDocument* document) {
  QDomDocument doc = emptyDocument();
  QXmlStreamReader reader(bytes);
  reader.setNamespaceProcessing(false);
  QDomNode current = doc;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        QDomElement element = doc.createElement(reader.qualifiedName().toString());
        for (const QXmlStreamAttribute& a : reader.attributes()) {
          element.setAttribute(a.qualifiedName().toString(), a.value().toString());
        }
        current.appendChild(element);
        current = element;
        break;
      }
      case QXmlStreamReader::EndElement:
        current = current.parentNode();
        break;
      case QXmlStreamReader::Characters: {
        if (current.isDocument()) break;  // whitespace outside the root
        const QString text = reader.text().toString();
        if (reader.isCDATA()) {
          current.appendChild(doc.createCDATASection(text));
        } else if (QDomNode last = current.lastChild(); !last.isNull() && last.isText() && !last.isCDATASection()) {
          last.setNodeValue(last.nodeValue() + text);
        } else {
          current.appendChild(doc.createTextNode(text));
        }
        break;
      }
      case QXmlStreamReader::Comment:
        current.appendChild(doc.createComment(reader.text().toString()));
        break;
      case QXmlStreamReader::ProcessingInstruction:
        current.appendChild(doc.createProcessingInstruction(reader.processingInstructionTarget().toString(),
                                                            reader.processingInstructionData().toString()));
        break;
      case QXmlStreamReader::EntityReference:
        return false;  // an entity the document does not resolve
      default:
        break;  // the declaration, the document type, the end
    }
  }
  if (reader.hasError()) return false;
  *document = doc;
  return true;
}

// Characters that XML 1.0 cannot hold are left out of what is written, so that the file
// always reads back.
QString xmlSafe(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    const char16_t u = c.unicode();
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      out += c;
      out += text.at(++i);
      continue;
    }
    if (c.isSurrogate()) continue;
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') continue;
    if (u == 0xFFFE || u == 0xFFFF) continue;
    out += c;
  }
  return out;
}

void writeNode(QXmlStreamWriter& w, const QDomNode& node) {
  if (node.isElement()) {
    const QDomElement e = node.toElement();
    w.writeStartElement(e.tagName());
    const QDomNamedNodeMap attributes = e.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
      const QDomAttr a = attributes.item(i).toAttr();
      w.writeAttribute(a.name(), xmlSafe(a.value()));
    }
    bool hasElements = false;
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) hasElements |= n.isElement();
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
      // Whitespace between elements is the writer's own indentation.
      if (hasElements && n.isText() && !n.isCDATASection() && n.nodeValue().trimmed().isEmpty()) continue;
      writeNode(w, n);
    }
    w.writeEndElement();
  } else if (node.isCDATASection()) {
    QString text = xmlSafe(node.nodeValue());
    if (text.contains("]]>")) {
      w.writeCharacters(text);
    } else {
      w.writeCDATA(text);
    }
  } else if (node.isText()) {
    w.writeCharacters(xmlSafe(node.nodeValue()));
  } else if (node.isComment()) {
    QString text = xmlSafe(node.nodeValue());
    text.replace("--", "- -");
    w.writeComment(text);
  } else if (node.isProcessingInstruction()) {
    const QDomProcessingInstruction pi = node.toProcessingInstruction();
    if (pi.target().compare("xml", Qt::CaseInsensitive) != 0) w.writeProcessingInstruction(pi.target(), pi.data());
  }
}

QByteArray serialize(const QDomDocument& document) {
  QByteArray bytes;
  QXmlStreamWriter w(&bytes);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(-1);  // tabs, as property lists are usually written
  w.writeStartDocument("1.0");
  for (QDomNode n = document.firstChild(); !n.isNull(); n = n.nextSibling()) writeNode(w, n);
  w.writeEndDocument();
  return bytes;
}

// Writes the document as the file in one step.
bool writeDocument(const QDomDocument& document, const QString& file) {
  QDir().mkpath(QFileInfo(file).absolutePath());
  return platform::replaceFile(file, serialize(document));
}

QDomElement appendPair(QDomDocument& doc, QDomNode& dict, const QString& key, const QString& value) {
  QDomElement k = doc.createElement("key");
  k.appendChild(doc.createTextNode(key));
  dict.appendChild(k);
  QDomElement v = doc.createElement("string");
  v.appendChild(doc.createTextNode(value));
  dict.appendChild(v);
  return v;
}

// The dictionary node: the first child of the document's first child (names not compared).
QDomNode dictionaryOf(const QDomDocument& doc) {
  const QDomElement root = doc.documentElement();
  if (root.isNull()) return {};
  const std::vector<QDomNode> children = significantChildren(root);
  if (children.empty() || !children.front().isElement()) return {};
  return children.front();
}

// The stored text of a default: its text form, "@QVNULL" for an empty one.
QString storedDefault(const Options& record) {
  const QString text = Text(record.Default);
  return text.isEmpty() ? kNull : text;
}

std::shared_ptr<Options> recordOf(const QString& key) {
  if (!Masterprefs()) return {};
  auto* found = Masterprefs()->Find(key);
  return found ? *found : nullptr;
}

}  // namespace

QString PrefsFile() { return platform::preferencesFolder() + "/" + kFileName; }

bool Readfile() {
  const QString file = PrefsFile();
  const auto attempt = [&]() -> bool {
    Propertylist() = QDomDocument();
    if (!QFileInfo::exists(file)) Functions::Newbase(Propertylist());
    // A file that could not be written (the folder is not writable) leaves the empty
    // document of Newbase in memory; the program goes on with the defaults.
    if (QFileInfo::exists(file)) {
      // Anything but a regular file of a sane size (a FIFO, a device) is unreadable.
      const std::optional<platform::FileBytes> in = platform::readRegularFile(file, platform::kMaxOwnFile);
      if (!in || !in->whole) return false;
      QDomDocument loaded;
      if (!parse(in->bytes, &loaded)) return false;
      Propertylist() = loaded;
    }
    QDomNode dict = dictionaryOf(Propertylist());
    if (dict.isNull()) return false;

    Setup();
    // The catalog's few dozen keys are read in one go: nothing else may see a half-read store.
    std::vector<QDomNode> children = significantChildren(dict);
    for (int i = 0; i <= (Masterprefs()->Count() - 1) * 2; i += 2) {
      if (i >= static_cast<int>(children.size())) {
        AddNode();
        children = significantChildren(dict);
        if (i >= static_cast<int>(children.size())) break;  // every key has its value
      }
      QString key;
      if (!textOf(children[size_t(i)], &key)) return false;
      const std::shared_ptr<Options> record = recordOf(key);
      if (!record) return false;
      if (i + 1 >= static_cast<int>(children.size())) return false;
      QString value;
      if (!textOf(children[size_t(i) + 1], &value)) return false;
      record->Value = value == kNull ? QString("") : value;
    }
    // A key named twice among the first 39 pairs leaves another key without a value; it
    // takes its default, and the next save writes every key once.
    // A number outside its field's range is brought into it as the field would: what the
    // window shows is what is used.
    for (int i = 0; i < Masterprefs()->Count(); ++i) {
      Options& record = *Masterprefs()->At(i);
      if (!record.Value.isValid()) record.Value = Text(record.Default);
      BringIntoRange(record);
    }
    return true;
  };
  if (attempt()) return true;
  return Functions::Corrupt(file);
}

void AddNode() {
  if (!Masterprefs()) return;
  QDomNode dict = dictionaryOf(Propertylist());
  if (dict.isNull()) return;
  for (int i = 0; i < Masterprefs()->Count(); ++i) {
    const Options& record = *Masterprefs()->At(i);
    if (!record.Value.isValid()) {
      appendPair(Propertylist(), dict, Masterprefs()->Key(i), storedDefault(record));
      return;
    }
  }
}

bool Save() {
  if (!Masterprefs()) return true;  // nothing was read in this run
  const QString file = PrefsFile();
  Functions::Specialprefs();

  QDomNode dict = dictionaryOf(Propertylist());
  if (dict.isNull()) {
    Propertylist() = emptyPlist();
    dict = dictionaryOf(Propertylist());
  }
  // The keys go out in catalog order; the pairs after the 39th of
  // the file as read are written back unchanged after them.
  std::vector<QDomNode> extras;
  {
    const std::vector<QDomNode> children = significantChildren(dict);
    for (size_t i = size_t(kKeyCount) * 2; i < children.size(); ++i) extras.push_back(children[i]);
  }
  while (!dict.firstChild().isNull()) dict.removeChild(dict.firstChild());
  const std::shared_ptr<Catalog> catalog = Masterprefs();
  for (int i = 0; i < catalog->Count(); ++i) {
    Options& record = *catalog->At(i);
    // A number that a field still holds out of its range (one an arrow stepped past it, and
    // the program quit) is stored within it.
    BringIntoRange(record);
    if (Text(record.Value).isEmpty()) record.Value = kNull;
    appendPair(Propertylist(), dict, catalog->Key(i), Text(record.Value));
  }
  for (QDomNode& extra : extras) dict.appendChild(extra);

  if (!writeDocument(Propertylist(), file)) {
    qWarning("Cache::Save: the preferences file %s could not be written", qPrintable(file));
    return false;
  }
  Functions::Typeset(file);
  return true;
}

namespace {
// The frame of the text, left and top at least 0.
QRect storedFrame(const QString& frame);
}  // namespace

QString Mainposition(const QString& frame) {
  if (frame == "None") {
    if (!GetBoolean("QVRememberWindowPosition") || !MainView::exists() || !MainHook().Frame) {
      return Text(Getprefs("QVMainWindowPosition"));
    }
    return FrameText(MainHook().Frame());
  }
  if (!MainView::exists() || !MainHook().Place) return QString();
  // The whole window goes onto the screen, title bar and borders included, once they are known.
  MainHook().Place(storedFrame(frame));
  return QString();
}

QString FrameText(const QRect& g) {
  return QStringLiteral("%1 %2 %3 %4").arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height());
}

namespace {

QRect storedFrame(const QString& frame) {
  // Four decimal numbers; a missing one takes the default frame's.
  int numbers[4] = {300, 200, 650, 550};
  const QStringList parts = frame.split(' ', Qt::SkipEmptyParts);
  for (int i = 0; i < 4 && i < parts.size(); ++i) {
    bool ok = false;
    const double d = parts[i].toDouble(&ok);
    numbers[i] = ok && std::isfinite(d) ? int(std::clamp(d, -1e6, 1e6)) : 0;
  }
  // The size is the whole window's, bars included: the window's own limits and the screen
  // bound it where it is placed.
  return {std::max(numbers[0], 0), std::max(numbers[1], 0), numbers[2], numbers[3]};
}

}  // namespace

namespace Functions {

void Specialprefs() {
  if (MainView::exists()) {
    if (auto r = recordOf("QVManualBookmarkEntry")) r->Value = !MainView::get().AutoRetrieval();
    if (auto r = recordOf("QVLastSelectedTab"); r && !Tabs::Active().isEmpty()) r->Value = Tabs::Active();
  }
  if (auto r = recordOf("QVMainWindowPosition")) r->Value = Mainposition("None");
  if (MainView::exists() && MainHook().Opacity) {
    if (auto r = recordOf("QVTransperancyValue")) r->Value = float(MainHook().Opacity());
  }
  // The link icon goes back to the support folder; the start-up loads it from there.
  const QString support = App::get().MMSupportFolder;
  if (!support.isEmpty() && !Objects::Icon4Links().isNull()) {
    Additions::SavePNG(Objects::Icon4Links(), platform::childIgnoringCase(support, "Bookmark Icon.png"));
  }
}

void Typeset(const QString& file) {
  const QByteArray path = QFile::encodeName(file);
  // Failures (a file system without extended attributes) are ignored.
  (void)setxattr(path.constData(), "user.mac.creator", "TEXT", 4, 0);
  (void)setxattr(path.constData(), "user.mac.type", "pled", 4, 0);
}

bool Corrupt(const QString& file) {
  Additions::Alert("Zol Tarnquill's preferences file seems to be corrupt and will be deleted.");
  // The file is kept aside, not deleted; an earlier one goes.
  const QString aside = QFileInfo(file).absolutePath() + "/" + kCorruptName;
  QFile::remove(aside);
  if (!QFile::rename(file, aside)) QFile::remove(file);
  return false;
}

void Newbase(QDomDocument& document) {
  document = emptyPlist();
  if (!writeDocument(document, PrefsFile())) {
    qWarning("Cache: the preferences file %s could not be made", qPrintable(PrefsFile()));
  }
  Newbie() = true;
}

}  // namespace Functions

}  // namespace zol::Cache
