/*
 * Carries out the control words of an RTF document. A word is looked up in a table built once,
 * which reduces it to an Action, and the switch in DoCommand then changes the current state, reads
 * a table or group from the input, or writes text. Font and colour words use the table read so
 * far, so those tables have to come before the words that refer to them. After the switch the
 * target gets a copy of the current state, even when the word did nothing. SkipFallback serves the
 * Unicode escape and consumes the substitute characters after it.
 */
#include "formats/rtf/RtfModule.h"
#include "formats/rtf/RtfParser.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QTime>

namespace zol {

namespace {

enum class Action {
  Ignore,
  Rtf,
  Deff,
  CharacterSet,
  AnsiCodePage,
  FontTable,
  ColorTable,
  Stylesheet,
  Style,
  Info,
  Plain,
  Bold,
  Italic,
  Underline,
  UnderlineOn,
  UnderlineNone,
  Outline,
  Shadow,
  Capitals,
  SmallCapitals,
  FontSize,
  Expand,
  Font,
  ForegroundColor,
  BackgroundColor,
  Pard,
  AlignLeft,
  AlignCenter,
  AlignRight,
  AlignJustify,
  LineBreak,
  Tab,
  MacRomanByte,
  LongDate,
  ShortDate,
  ShortTime,
  Symbol,
  HexCharacter,
  Unicode,
  UnicodeSkip,
  SkipGroup,
};

struct Entry {
  Action action;
  unsigned char byte = 0;  // the Mac OS Roman character of MacRomanByte
};

// The vocabulary, by lower-case word. Words outside it do nothing.
const QHash<QByteArray, Entry>& vocabulary() {
  // Built on the first call and shared by later ones, which is why DoCommand may compare an
  // iterator from one call with the end from another.
  static const QHash<QByteArray, Entry> words = [] {
    QHash<QByteArray, Entry> w;
    const auto add = [&w](std::initializer_list<const char*> names, Action action, unsigned char byte = 0) {
      for (const char* name : names) w.insert(QByteArray(name), Entry{action, byte});
    };
    // Header, tables and styles.
    add({"rtf"}, Action::Rtf);
    add({"deff"}, Action::Deff);
    add({"ansi", "mac", "pc", "pca"}, Action::CharacterSet);
    // "ansicpg" is the word RTF writers actually use for the code page.
    add({"ansicp", "ansicpg"}, Action::AnsiCodePage);
    add({"fonttbl"}, Action::FontTable);
    add({"colortbl"}, Action::ColorTable);
    add({"stylesheet"}, Action::Stylesheet);
    add({"s"}, Action::Style);
    add({"info"}, Action::Info);
    // Character and paragraph formatting.
    add({"plain"}, Action::Plain);
    add({"b"}, Action::Bold);
    add({"i"}, Action::Italic);
    add({"ul"}, Action::Underline);
    add({"uld", "uldb", "ulw"}, Action::UnderlineOn);
    add({"ulnone"}, Action::UnderlineNone);
    add({"outl"}, Action::Outline);
    add({"shad"}, Action::Shadow);
    add({"caps"}, Action::Capitals);
    add({"smcaps"}, Action::SmallCapitals);
    add({"fs"}, Action::FontSize);
    add({"expnd"}, Action::Expand);
    add({"f"}, Action::Font);
    add({"cf"}, Action::ForegroundColor);
    add({"cb"}, Action::BackgroundColor);
    add({"pard"}, Action::Pard);
    add({"ql"}, Action::AlignLeft);
    add({"qc"}, Action::AlignCenter);
    add({"qr"}, Action::AlignRight);
    add({"qj"}, Action::AlignJustify);
    // Text.
    add({"par", "line", "\n", "\r", "\x03"}, Action::LineBreak);
    add({"tab"}, Action::Tab);
    add({"emdash"}, Action::MacRomanByte, 0xD1);
    add({"endash"}, Action::MacRomanByte, 0xD0);
    add({"bullet"}, Action::MacRomanByte, 0xA5);
    add({"lquote"}, Action::MacRomanByte, 0xD4);
    add({"rquote"}, Action::MacRomanByte, 0xD5);
    add({"ldblquote"}, Action::MacRomanByte, 0xD2);
    add({"rdblquote"}, Action::MacRomanByte, 0xD3);
    add({"chdate", "chdpl"}, Action::LongDate);
    add({"chdpa"}, Action::ShortDate);
    add({"chtime"}, Action::ShortTime);
    add({"{", "}", "\\"}, Action::Symbol);
    add({"'"}, Action::HexCharacter);
    add({"u"}, Action::Unicode);
    add({"uc"}, Action::UnicodeSkip);
    // Destinations whose whole group is skipped: pictures, headers and footers, fields,
    // index and contents entries, objects, and whatever follows "*". A picture is skipped
    // from "pict" on, so that picture data of every kind (PNG and JPEG too) stays out of
    // the text.
    add({"*", "pict", "macpict", "pmmetafile", "wmetafile", "dibitmap", "wbitmap", "header", "headerl", "headerr", "headerf",
         "footer", "footerl", "footerr", "footerf", "field", "xe", "tc", "object"},
        Action::SkipGroup);
    return w;
  }();
  return words;
}

}  // namespace

void RtfParser::SkipFallback(qint32 count) {
  // Readers that know Unicode leave out the characters written for those that do not: a
  // plain byte, a control word or symbol, a hexadecimal escape or a whole group each count as
  // one. The fallback never reaches past the end of its group, and line ends are no text.
  QByteArray word;
  qint32 param = 0;
  // With a count of 1, the input "?x" after a Unicode escape loses the "?" and keeps the "x".
  while (count > 0 && !input->EndOfFile()) {
    const int c = input->Read();
    if (c == '}') {
      // Stepping back leaves the brace for the parser's next read, which has to see it to close
      // the group.
      input->SetPosition(input->Position() - 1);
      return;
    }
    if (c == '\r' || c == '\n') continue;
    if (c == '{') {
      RtfModule::RtfIgnoreGroup(*input);
    } else if (c == '\\') {
      RtfModule::RtfParseCommand(*input, word, param);
      // The raw bytes after "bin" may contain braces and backslashes, so they are jumped over by
      // their number and count as one with the word.
      if (RtfModule::SameWord(word, "bin")) RtfModule::SkipBinary(*input, param);
    }
    --count;
    RtfModule::Yield();
  }
}

void RtfParser::DoCommand(const QByteArray& word, qint32 parameter) {
  // The lookup ignores case, while the word itself is passed on as written.
  const auto found = vocabulary().constFind(word.toLower());
  // The entry is dereferenced again only for MacRomanByte, an action that can come only from a
  // word that was found.
  const Action action = found == vocabulary().constEnd() ? Action::Ignore : found->action;
  switch (action) {
    case Action::Ignore:
      break;
    case Action::Rtf:
      rtfversion = parameter;
      break;
    case Action::Deff:
      // Only stored here; the name is looked up when the font table has been read, so the number
      // has to precede the table to take effect.
      defaultfontid = parameter;
      break;
    case Action::CharacterSet:
      Current().SetEncoding(word, 0);
      break;
    case Action::AnsiCodePage:
      Current().SetEncoding("ansicp", parameter);
      break;
    case Action::FontTable:
      fonttable = std::make_unique<RtfFont>();
      // A table that fails to parse is dropped, and later font words then find no table and leave
      // the state alone.
      if (!fonttable->parse(*input)) {
        fonttable.reset();
      } else {
        // Set on the table group's own state, which stays current after the table.
        const QString name = fonttable->getfont(defaultfontid);
        if (!name.isEmpty()) Current().font = name;
      }
      break;
    case Action::ColorTable:
      colortable = std::make_unique<RtfColor>();
      colortable->parse(*input);
      break;
    case Action::Stylesheet:
      ParseStylesheet();
      break;
    case Action::Style:
      ApplyStyle(parameter);
      break;
    case Action::Info:
      ParseInfo();
      break;
    case Action::Plain:
      Current().SetPlain();
      break;
    case Action::Bold:
      // Exactly 1 turns the style on and every other number turns it off, here and in the toggles
      // below that test the parameter.
      Current().bold = parameter == 1;
      break;
    case Action::Italic:
      Current().italic = parameter == 1;
      break;
    case Action::Underline:
      Current().underline = parameter == 1;
      break;
    case Action::UnderlineOn:
      Current().underline = true;
      break;
    case Action::UnderlineNone:
      Current().underline = false;
      break;
    case Action::Outline:
      Current().outline = parameter == 1;
      break;
    case Action::Shadow:
      Current().shadow = parameter == 1;
      break;
    case Action::Capitals:
      Current().capitals = parameter == 1;
      break;
    case Action::SmallCapitals:
      Current().smallcapitals = parameter == 1;
      break;
    case Action::FontSize:
      // The parameter counts half points, so \fs25 gives 12.5; dividing by 2.0 keeps the half.
      Current().textsize = parameter / 2.0;
      break;
    case Action::Expand:
      // Quarter points: -6 gives -1.5, and RtfEditField shows a negative value as condensed text.
      Current().expanded = parameter / 4.0;
      break;
    case Action::Font:
      if (fonttable) {
        const QString name = fonttable->getfont(parameter);
        const qint32 charset = fonttable->getcharset(parameter);
        Current().font = name;
        // The font's character set goes along with its name, so that the bytes that follow are
        // decoded to suit the font.
        Current().SetEncoding("fcharset", charset);
      }
      break;
    case Action::ForegroundColor:
      if (colortable) Current().foregroundcolor = colortable->getcolor(parameter);
      break;
    case Action::BackgroundColor:
      if (colortable) Current().backgroundcolor = colortable->getcolor(parameter);
      break;
    case Action::Pard:
    case Action::AlignLeft:
      // Alignment codes run 1 left, 2 centre, 3 right, 4 justified; "pard" goes back to left.
      Current().alignment = 1;
      break;
    case Action::AlignCenter:
      Current().alignment = 2;
      break;
    case Action::AlignRight:
      Current().alignment = 3;
      break;
    case Action::AlignJustify:
      Current().alignment = 4;
      break;
    case Action::LineBreak:
      // RtfEditField starts a new paragraph at each carriage return.
      Write(QStringLiteral("\r"));
      break;
    case Action::Tab:
      Write(QStringLiteral(" "));
      break;
    case Action::MacRomanByte:
      Write(QString(NativeChar(found->byte)));
      break;
    case Action::LongDate:
      Write(QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat));
      break;
    case Action::ShortDate:
      Write(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
      break;
    case Action::ShortTime:
      Write(QLocale::system().toString(QTime::currentTime(), QLocale::ShortFormat));
      break;
    case Action::Symbol:
      // An escaped brace or backslash is its own word, so the first byte is the text.
      Write(QString(QLatin1Char(word[0])));
      break;
    case Action::HexCharacter:
      Write(Current().Decode(parameter));
      break;
    case Action::Unicode:
      // The character is written first, then the substitutes are passed over, as many as the
      // current state's skip count asks for.
      Write(Current().DecodeUnicode(parameter));
      SkipFallback(Current().unicodeskip);
      break;
    case Action::UnicodeSkip:
      // A negative count becomes 0, with which SkipFallback consumes nothing.
      Current().unicodeskip = qMax(0, parameter);
      break;
    case Action::SkipGroup:
      RtfModule::RtfIgnoreGroup(*input);
      break;
  }
  // Comes last so that the target sees the finished state. RtfEditField first sends out its
  // buffered text in the former style, so text written before a word keeps the look it had.
  if (currenttarget) currenttarget->SetState(Current().Clone());
}

}  // namespace zol
