/*
 * Gets a download link out of a file-host page and checks that it can be asked for. ViewerLink
 * walks the parsed HTML tree, while ScriptLink cuts the link out of plain text; CheckedLink turns
 * a link into an absolute address or refuses it, and LinkName takes a file name from one. No state
 * is kept between calls.
 */
#include "downloads/FileHostPage.h"

#include <QUrl>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <memory>

namespace zol::FileHostPage {

namespace {

struct FreeDoc {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

QString attributeOf(xmlNode* node, const char* name) {
  // xmlGetProp returns an allocated copy, which must be freed here.
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// The next node in document order, without recursion: pages can nest deeply.
xmlNode* nextNode(xmlNode* node, xmlNode* root) {
  if (node->children) return node->children;
  // Climbs until a node has a next sibling; reaching root ends the walk, so root's own siblings
  // are not visited.
  while (node && node != root) {
    if (node->next) return node->next;
    node = node->parent;
  }
  return nullptr;
}

}  // namespace

QString ViewerLink(const QByteArray& html, const QString& element, const QString& attribute) {
  const QByteArray page = html.left(kMaxPage);
  // An element without an id reads as empty text, so an empty name would match the first such
  // element.
  if (page.isEmpty() || element.isEmpty()) return {};
  // No network, no script: the page is only read.
  const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
  std::unique_ptr<xmlDoc, FreeDoc> doc(
      htmlReadMemory(page.constData(), static_cast<int>(page.size()), nullptr, nullptr, options));
  if (!doc) return {};
  xmlNode* root = xmlDocGetRootElement(doc.get());
  const QByteArray wanted = attribute.toUtf8();
  for (xmlNode* node = root; node; node = nextNode(node, root)) {
    if (node->type != XML_ELEMENT_NODE || attributeOf(node, "id") != element) continue;
    // The first child node, whatever its kind: a text node has no attribute.
    xmlNode* child = node->children;
    // The first element with the id settles the search: a line break before its link is a text
    // node and gives an empty result.
    if (!child || child->type != XML_ELEMENT_NODE) return {};
    return attributeOf(child, wanted.constData());
  }
  return {};
}

QString ScriptLink(const QString& text) {
  const qsizetype start = text.indexOf(QLatin1String("var dwnsrc"), 0, Qt::CaseInsensitive);
  if (start < 0) return {};
  QString piece = text.mid(start);
  const qsizetype script = piece.indexOf(QLatin1String("</script>"), 0, Qt::CaseInsensitive);
  // Keeps an address further down the page from being taken for the script's.
  if (script >= 0) piece.truncate(script);
  const qsizetype http = piece.indexOf(QLatin1String("http://"), 0, Qt::CaseInsensitive);
  if (http < 0) return {};
  piece = piece.mid(http);
  const qsizetype quote = piece.indexOf('"');
  if (quote < 1) return {};
  return piece.left(quote - 1);
}

QString CheckedLink(const QString& link, const QString& base) {
  const QString written = link.trimmed();
  if (written.isEmpty()) return {};
  for (const QChar c : written) {
    if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) return {};
  }
  QUrl url(written, QUrl::StrictMode);
  if (!url.isValid()) return {};
  QString out = written;
  if (url.isRelative()) {
    if (base.isEmpty()) return {};
    const QUrl page(base, QUrl::StrictMode);
    if (!page.isValid() || page.isRelative()) return {};
    url = page.resolved(url);
    out = url.toString(QUrl::FullyEncoded);
  }
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ftp")) return {};
  if (url.host().isEmpty()) return {};
  return out;
}

QString LinkName(const QString& link, bool cut) {
  QString name = link.section('#', 0, 0).section('/', -1);
  if (cut) name = name.section('?', 0, 0);
  return name;
}

}  // namespace zol::FileHostPage
