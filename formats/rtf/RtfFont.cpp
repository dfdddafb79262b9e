/*
 * Keeps a document's font table and turns its font numbers into fonts this system can show.
 * Entries come from parse, which reads the RTF group, or from addfont; both go through append,
 * which keeps the four arrays equally long so that one index fits them all. Lookups by number
 * share indexOf, whose result 0 means an unknown font. The source of installed fonts is one
 * setting shared by all tables.
 */
#include "formats/rtf/RtfFont.h"

#include "formats/rtf/RtfModule.h"
#include "formats/rtf/RtfState.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace zol {

namespace {

std::function<QStringList()>& fontList() {
  static std::function<QStringList()> list;
  return list;
}

QStringList installedFonts() {
  // Asked before the application check, so a replacement list works without a GUI application.
  if (fontList()) return fontList()();
  // The font database needs the GUI application; without one nothing counts as installed.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  return QFontDatabase::families();
}

bool isInstalled(const QString& fontName, const QStringList& fonts) {
  for (const QString& font : fonts) {
    const bool same = font.compare(fontName, Qt::CaseInsensitive) == 0;
    RtfModule::Yield();
    if (same) return true;
  }
  return false;
}

const char* const kFamilies[] = {"froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech", "fnil"};

}  // namespace

RtfFont::RtfFont() { append(0, 0, {}, {}); }

void RtfFont::SetFontList(std::function<QStringList()> list) { fontList() = std::move(list); }

void RtfFont::append(qint32 fontId, qint32 fontCharset, const QByteArray& fontFamily, const QByteArray& fontName) {
  id.push_back(fontId);
  charset.push_back(fontCharset);
  family.push_back(fontFamily);
  name.push_back(fontName);
}

bool RtfFont::parse(BinaryStream& input) {
  // The table's own opening brace is already read, so counting starts at 1. An entry's group
  // raises it to 2, and the table's closing brace brings it to 0.
  int depth = 1;
  // Until the first "f" word, anything read lands in the placeholder, where no lookup finds it.
  qsizetype current = 0;
  QByteArray word;
  for (;;) {
    if (input.EndOfFile()) return false;
    const int c = input.Read();
    if (c == '{') {
      ++depth;
      // A group inside an entry (another name, a panose number) is skipped whole.
      if (depth > 2) {
        RtfModule::RtfIgnoreGroup(input);
        // The skip consumed the inner closing brace too, so the count is set back by hand.
        depth = 2;
      }
    } else if (c == '}') {
      --depth;
    } else if (c == '\\') {
      qint32 param = 0;
      RtfModule::RtfParseCommand(input, word, param);
      if (RtfModule::SameWord(word, "f")) {
        append(param, -1, {}, {});
        current = count();
      } else if (RtfModule::SameWord(word, "fcharset")) {
        charset[current] = param;
      } else {
        for (const char* f : kFamilies)
          if (RtfModule::SameWord(word, f)) family[current] = word;
      }
    } else if (c != '\r' && c != '\n') {
      // The byte just read is the first of the name, so it is put back for the label reader.
      input.SetPosition(input.Position() - 1);
      name[current] = RtfModule::RtfParseLabel(input);
    }
    if (depth == 0) return true;
    RtfModule::Yield();
  }
}

qsizetype RtfFont::indexOf(qint32 fontId) const {
  // Starts at 1 because the placeholder's number is 0 too, and a document may use font number 0.
  // Of duplicate numbers the first entry wins.
  for (qsizetype i = 1; i < qsizetype(id.size()); ++i)
    if (id[i] == fontId) return i;
  return 0;
}

QString RtfFont::getfont(qint32 fontId) const {
  const qsizetype i = indexOf(fontId);
  if (i == 0) return QStringLiteral("System");
  const QStringList fonts = installedFonts();
  const QString own = NativeText(name[i]);
  if (isInstalled(own, fonts)) return own;
  const QByteArray& f = family[i];
  // Stays the choice for "fnil" and for an entry without a family.
  QString substitute = QStringLiteral("Geneva");
  if (RtfModule::SameWord(f, "froman")) substitute = QStringLiteral("Times");
  else if (RtfModule::SameWord(f, "fswiss")) substitute = QStringLiteral("Helvetica");
  else if (RtfModule::SameWord(f, "fmodern")) substitute = QStringLiteral("Courier");
  else if (RtfModule::SameWord(f, "fscript")) substitute = QStringLiteral("Script");
  else if (RtfModule::SameWord(f, "fdecor")) substitute = QStringLiteral("Zapf Chancery");
  else if (RtfModule::SameWord(f, "ftech")) substitute = QStringLiteral("Symbol");
  if (isInstalled(substitute, fonts)) return substitute;
  return QStringLiteral("System");
}

qint32 RtfFont::getcharset(qint32 fontId) const {
  const qsizetype i = indexOf(fontId);
  return i == 0 ? 0 : charset[i];
}

qint32 RtfFont::getid(const QByteArray& fontName) const {
  const QString wanted = NativeText(fontName);
  for (qsizetype i = 1; i < qsizetype(name.size()); ++i)
    if (NativeText(name[i]).compare(wanted, Qt::CaseInsensitive) == 0) return id[i];
  return 0;
}

void RtfFont::addfont(const QByteArray& fontName) {
  QByteArray f = "fnil";
  if (RtfModule::SameWord(fontName, "Times")) f = "froman";
  else if (RtfModule::SameWord(fontName, "Helvetica")) f = "fswiss";
  else if (RtfModule::SameWord(fontName, "Courier")) f = "fmodern";
  append(count() + 1, 0, f, fontName);
}

QByteArray RtfFont::getstring() const {
  QByteArray text = "{\\fonttbl";
  // In an empty table, addfont("Times") makes entry 1, written as {\f1\froman Times;}. Character
  // sets 0 and -1 are left out. The blank before the name ends the last control word and is not
  // part of the name when read back.
  for (qsizetype i = 1; i < qsizetype(id.size()); ++i) {
    text += "{\\f" + QByteArray::number(id[i]);
    if (charset[i] > 0) text += "\\fcharset" + QByteArray::number(charset[i]);
    if (!family[i].isEmpty()) text += "\\" + family[i];
    text += " " + name[i] + ";}";
    RtfModule::Yield();
  }
  return text + "}";
}

}  // namespace zol
