/*
 * Turns a dictionary or array node into the lines of a property list. One recursive walk,
 * emitLines, produces the lines and hands each to a callback: Write sends them to a text output,
 * DumpText gathers them in a string with search marks added, and Dump appends that string to the
 * clipboard. Entries come out in the order of the types table, which decides for each key whether
 * its content is taken from values or from the child nodes. Keys and stored texts pass through
 * escapeText before they are placed between tags.
 */
#include "formats/plist/plistDict.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zol {

namespace {

// inLine: the text must stay on one line and keep its leading tabs (keys, data), so line
// ends and tabs are written as references too.
QString escapeText(const QString& text, bool inLine) {
  // Each character is judged once, so the ampersand of a reference just added is not escaped
  // again; an "&lt;" already in the text comes out as "&amp;lt;".
  QString out;
  out.reserve(text.size() + 8);
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'&') out += QLatin1String("&amp;");
    else if (u == u'<') out += QLatin1String("&lt;");
    else if (u == u'>') out += QLatin1String("&gt;");
    else if (u < 32 && (inLine || (u != u'\n' && u != u'\t')))
      out += QStringLiteral("&#") + QString::number(u) + u';';
    else out += c;
  }
  return out;
}

}  // namespace

QString plistDict::BracketsToCode(const QString& text) { return escapeText(text, false); }

void plistDict::emitLines(const std::function<void(const QString&)>& line, int level, bool marks) {
  const QString indent(qMax(0, level), u'\t');
  for (int i = 0; i < types.count(); ++i) {
    const QString key = types.keyAt(i);
    const QString type = types.value(key);
    if (!isArray) {
      line(indent + QStringLiteral("<key>") + escapeText(key, true) + QStringLiteral("</key>"));
      if (marks) line(indent + (searched.contains(key) ? QStringLiteral("<search/>") : QStringLiteral("<nosearch/>")));
    }
    if (type == QLatin1String("data")) {
      line(indent + QStringLiteral("<data>"));
      line(indent + escapeText(values.value(key), true));
      line(indent + QStringLiteral("</data>"));
    } else if (type == QLatin1String("dict") || type == QLatin1String("array")) {
      // Every node registered under the key; with names known to be unique, the one found.
      const bool unique = childNamesUnique();
      // A position below 1 leaves the loop empty, since j starts at 1 or later and last is then
      // smaller; names not known to be unique need the scan from 1 to the end.
      const qsizetype first = unique ? childPosition(key) : 1;
      const qsizetype last = unique ? first : childrenNames.size() - 1;
      for (qsizetype j = qMax<qsizetype>(first, 1); j <= last && j < children.size(); ++j) {
        const Ref node = children.at(j);
        if (childrenNames.at(j) != key || !node) continue;
        if (node->count() < 1) {
          line(indent + u'<' + type + QStringLiteral("/>"));
        } else {
          line(indent + u'<' + type + u'>');
          node->emitLines(line, level + 1, marks);
          line(indent + QStringLiteral("</") + type + u'>');
        }
      }
    } else if (type == QLatin1String("boolean")) {
      line(indent + (values.value(key) == QLatin1String("true") ? QStringLiteral("<true/>") : QStringLiteral("<false/>")));
    } else {
      line(indent + u'<' + type + u'>' + BracketsToCode(values.value(key)) + QStringLiteral("</") + type + u'>');
    }
    plistPause();
  }
}

void plistDict::Write(plistTextOutput& stream, int level) {
  emitLines([&stream](const QString& text) { stream.WriteLine(text); }, level, false);
}

QString plistDict::DumpText(int level) {
  QString text;
  emitLines([&text](const QString& line) { text += line + u'\r'; }, level, true);
  return text;
}

void plistDict::Dump(int level) {
  // The lines are complete before the clipboard is read, so no pause falls between reading and
  // setting it; without a GUI application nothing is copied.
  const QString lines = DumpText(level);
  if (QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr)
    clipboard->setText(clipboard->text() + lines);
}

}  // namespace zol
