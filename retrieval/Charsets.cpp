/*
 * Turns a charset label into an encoding name, and bytes in that encoding into text. The results
 * chain: the value MediaTypeCharset cuts out of a media type can go to EncodingOf, and the name
 * that gives can go to DecodeIn with the bytes. Two constant tables carry the work, kLabels from
 * label to encoding and kDecoders from encoding to the name Qt's decoder is asked for, so the
 * spelling of an encoding has to agree between them. An empty result passes through the chain
 * without a special case: no label gives no encoding, which gives a null string. No state is kept
 * between calls.
 */
#include "retrieval/Charsets.h"

#include <QStringDecoder>

#include <cstring>

namespace zol::http {

namespace {

// A row of the label table. Both pointers are to string literals, so a row owns nothing and the
// table is built at compile time.
struct Label {
  // Has to be in lower case: sameLabel lowers the text it is given but not this side, so a capital
  // letter here would keep the row from matching.
  const char* label;
  // Spelled letter for letter as DecodeIn and kDecoders spell it. Those comparisons heed letter
  // case, so a row saying "gbk" instead of "GBK" would be found by EncodingOf and then decode to a
  // null string.
  const char* encoding;
};

// Every label of the web's encodings, in lower case, with the encoding it names. Names that
// look alike but are not here ("iso8859-2\"", "utf-32", "x-euc-kr") name nothing.
constexpr Label kLabels[] = {
    // UTF-8
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"x-unicode20utf8", "UTF-8"},
    // Legacy single-byte encodings
    {"866", "IBM866"},
    {"cp866", "IBM866"},
    {"csibm866", "IBM866"},
    {"ibm866", "IBM866"},
    {"csisolatin2", "ISO-8859-2"},
    {"iso-8859-2", "ISO-8859-2"},
    {"iso-ir-101", "ISO-8859-2"},
    {"iso8859-2", "ISO-8859-2"},
    {"iso88592", "ISO-8859-2"},
    {"iso_8859-2", "ISO-8859-2"},
    {"iso_8859-2:1987", "ISO-8859-2"},
    {"l2", "ISO-8859-2"},
    {"latin2", "ISO-8859-2"},
    {"csisolatin3", "ISO-8859-3"},
    {"iso-8859-3", "ISO-8859-3"},
    {"iso-ir-109", "ISO-8859-3"},
    {"iso8859-3", "ISO-8859-3"},
    {"iso88593", "ISO-8859-3"},
    {"iso_8859-3", "ISO-8859-3"},
    {"iso_8859-3:1988", "ISO-8859-3"},
    {"l3", "ISO-8859-3"},
    {"latin3", "ISO-8859-3"},
    {"csisolatin4", "ISO-8859-4"},
    {"iso-8859-4", "ISO-8859-4"},
    {"iso-ir-110", "ISO-8859-4"},
    {"iso8859-4", "ISO-8859-4"},
    {"iso88594", "ISO-8859-4"},
    {"iso_8859-4", "ISO-8859-4"},
    {"iso_8859-4:1988", "ISO-8859-4"},
    {"l4", "ISO-8859-4"},
    {"latin4", "ISO-8859-4"},
    {"csisolatincyrillic", "ISO-8859-5"},
    {"cyrillic", "ISO-8859-5"},
    {"iso-8859-5", "ISO-8859-5"},
    {"iso-ir-144", "ISO-8859-5"},
    {"iso8859-5", "ISO-8859-5"},
    {"iso88595", "ISO-8859-5"},
    {"iso_8859-5", "ISO-8859-5"},
    {"iso_8859-5:1988", "ISO-8859-5"},
    {"arabic", "ISO-8859-6"},
    {"asmo-708", "ISO-8859-6"},
    {"csiso88596e", "ISO-8859-6"},
    {"csiso88596i", "ISO-8859-6"},
    {"csisolatinarabic", "ISO-8859-6"},
    {"ecma-114", "ISO-8859-6"},
    {"iso-8859-6", "ISO-8859-6"},
    {"iso-8859-6-e", "ISO-8859-6"},
    {"iso-8859-6-i", "ISO-8859-6"},
    {"iso-ir-127", "ISO-8859-6"},
    {"iso8859-6", "ISO-8859-6"},
    {"iso88596", "ISO-8859-6"},
    {"iso_8859-6", "ISO-8859-6"},
    {"iso_8859-6:1987", "ISO-8859-6"},
    {"csisolatingreek", "ISO-8859-7"},
    {"ecma-118", "ISO-8859-7"},
    {"elot_928", "ISO-8859-7"},
    {"greek", "ISO-8859-7"},
    {"greek8", "ISO-8859-7"},
    {"iso-8859-7", "ISO-8859-7"},
    {"iso-ir-126", "ISO-8859-7"},
    {"iso8859-7", "ISO-8859-7"},
    {"iso88597", "ISO-8859-7"},
    {"iso_8859-7", "ISO-8859-7"},
    {"iso_8859-7:1987", "ISO-8859-7"},
    {"sun_eu_greek", "ISO-8859-7"},
    {"csiso88598e", "ISO-8859-8"},
    {"csisolatinhebrew", "ISO-8859-8"},
    {"hebrew", "ISO-8859-8"},
    {"iso-8859-8", "ISO-8859-8"},
    {"iso-8859-8-e", "ISO-8859-8"},
    {"iso-ir-138", "ISO-8859-8"},
    {"iso8859-8", "ISO-8859-8"},
    {"iso88598", "ISO-8859-8"},
    {"iso_8859-8", "ISO-8859-8"},
    {"iso_8859-8:1988", "ISO-8859-8"},
    {"visual", "ISO-8859-8"},
    {"csiso88598i", "ISO-8859-8-I"},
    {"iso-8859-8-i", "ISO-8859-8-I"},
    {"logical", "ISO-8859-8-I"},
    {"csisolatin6", "ISO-8859-10"},
    {"iso-8859-10", "ISO-8859-10"},
    {"iso-ir-157", "ISO-8859-10"},
    {"iso8859-10", "ISO-8859-10"},
    {"iso885910", "ISO-8859-10"},
    {"l6", "ISO-8859-10"},
    {"latin6", "ISO-8859-10"},
    {"iso-8859-13", "ISO-8859-13"},
    {"iso8859-13", "ISO-8859-13"},
    {"iso885913", "ISO-8859-13"},
    {"iso-8859-14", "ISO-8859-14"},
    {"iso8859-14", "ISO-8859-14"},
    {"iso885914", "ISO-8859-14"},
    {"csisolatin9", "ISO-8859-15"},
    {"iso-8859-15", "ISO-8859-15"},
    {"iso8859-15", "ISO-8859-15"},
    {"iso885915", "ISO-8859-15"},
    {"iso_8859-15", "ISO-8859-15"},
    {"l9", "ISO-8859-15"},
    {"iso-8859-16", "ISO-8859-16"},
    {"cskoi8r", "KOI8-R"},
    {"koi", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi8-r", "KOI8-R"},
    {"koi8_r", "KOI8-R"},
    {"koi8-ru", "KOI8-U"},
    {"koi8-u", "KOI8-U"},
    {"csmacintosh", "macintosh"},
    {"mac", "macintosh"},
    {"macintosh", "macintosh"},
    {"x-mac-roman", "macintosh"},
    {"dos-874", "windows-874"},
    {"iso-8859-11", "windows-874"},
    {"iso8859-11", "windows-874"},
    {"iso885911", "windows-874"},
    {"tis-620", "windows-874"},
    {"windows-874", "windows-874"},
    {"cp1250", "windows-1250"},
    {"windows-1250", "windows-1250"},
    {"x-cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"windows-1251", "windows-1251"},
    {"x-cp1251", "windows-1251"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"ascii", "windows-1252"},
    {"cp1252", "windows-1252"},
    {"cp819", "windows-1252"},
    {"csisolatin1", "windows-1252"},
    {"ibm819", "windows-1252"},
    {"iso-8859-1", "windows-1252"},
    {"iso-ir-100", "windows-1252"},
    {"iso8859-1", "windows-1252"},
    {"iso88591", "windows-1252"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-1:1987", "windows-1252"},
    {"l1", "windows-1252"},
    {"latin1", "windows-1252"},
    {"us-ascii", "windows-1252"},
    {"windows-1252", "windows-1252"},
    {"x-cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"windows-1253", "windows-1253"},
    {"x-cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"csisolatin5", "windows-1254"},
    {"iso-8859-9", "windows-1254"},
    {"iso-ir-148", "windows-1254"},
    {"iso8859-9", "windows-1254"},
    {"iso88599", "windows-1254"},
    {"iso_8859-9", "windows-1254"},
    {"iso_8859-9:1989", "windows-1254"},
    {"l5", "windows-1254"},
    {"latin5", "windows-1254"},
    {"windows-1254", "windows-1254"},
    {"x-cp1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"windows-1255", "windows-1255"},
    {"x-cp1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"windows-1256", "windows-1256"},
    {"x-cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"windows-1257", "windows-1257"},
    {"x-cp1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"windows-1258", "windows-1258"},
    {"x-cp1258", "windows-1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"x-mac-ukrainian", "x-mac-cyrillic"},
    // Chinese, simplified
    {"chinese", "GBK"},
    {"csgb2312", "GBK"},
    {"csiso58gb231280", "GBK"},
    {"gb2312", "GBK"},
    {"gb_2312", "GBK"},
    {"gb_2312-80", "GBK"},
    {"gbk", "GBK"},
    {"iso-ir-58", "GBK"},
    {"x-gbk", "GBK"},
    {"gb18030", "gb18030"},
    // Chinese, traditional
    {"big5", "Big5"},
    {"big5-hkscs", "Big5"},
    {"cn-big5", "Big5"},
    {"csbig5", "Big5"},
    {"x-x-big5", "Big5"},
    // Japanese
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"euc-jp", "EUC-JP"},
    {"x-euc-jp", "EUC-JP"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"csshiftjis", "Shift_JIS"},
    {"ms932", "Shift_JIS"},
    {"ms_kanji", "Shift_JIS"},
    {"shift-jis", "Shift_JIS"},
    {"shift_jis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"windows-31j", "Shift_JIS"},
    {"x-sjis", "Shift_JIS"},
    // Korean
    {"cseuckr", "EUC-KR"},
    {"csksc56011987", "EUC-KR"},
    {"euc-kr", "EUC-KR"},
    {"iso-ir-149", "EUC-KR"},
    {"korean", "EUC-KR"},
    {"ks_c_5601-1987", "EUC-KR"},
    {"ks_c_5601-1989", "EUC-KR"},
    {"ksc5601", "EUC-KR"},
    {"ksc_5601", "EUC-KR"},
    {"windows-949", "EUC-KR"},
    // Encodings that would let markup hide from a reader: their text is one replacement character.
    {"csiso2022kr", "replacement"},
    {"hz-gb-2312", "replacement"},
    {"iso-2022-cn", "replacement"},
    {"iso-2022-cn-ext", "replacement"},
    {"iso-2022-kr", "replacement"},
    {"replacement", "replacement"},
    // UTF-16
    {"unicodefffe", "UTF-16BE"},
    {"utf-16be", "UTF-16BE"},
    {"csunicode", "UTF-16LE"},
    {"iso-10646-ucs-2", "UTF-16LE"},
    {"ucs-2", "UTF-16LE"},
    {"unicode", "UTF-16LE"},
    {"unicodefeff", "UTF-16LE"},
    {"utf-16", "UTF-16LE"},
    {"utf-16le", "UTF-16LE"},
    {"x-user-defined", "x-user-defined"},
};

// The decoder of this system that reads each encoding as the web reads it: GBK is read by the
// GB18030 decoder (a page labelled gb2312 holds GBK characters), EUC-KR by Windows' code page
// 949, Big5 with the Hong Kong additions.
struct Decoder {
  // The encoding as kLabels spells it; DecodeIn compares it exactly.
  const char* encoding;
  // The name handed to QStringDecoder, which may differ from the web's name for the encoding.
  const char* decoder;
};
// UTF-8, the two UTF-16 forms, "replacement", "x-user-defined" and ISO-8859-16 have no row because
// DecodeIn deals with them before it comes here. ISO-8859-8-I shares the decoder of ISO-8859-8:
// the two differ in the order the text is stored in, not in the characters the bytes stand for. A
// new encoding in kLabels needs a row here or a branch in DecodeIn.
constexpr Decoder kDecoders[] = {
    {"IBM866", "IBM866"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-3", "ISO-8859-3"},
    {"ISO-8859-4", "ISO-8859-4"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-6", "ISO-8859-6"},
    {"ISO-8859-7", "ISO-8859-7"},
    {"ISO-8859-8", "ISO-8859-8"},
    {"ISO-8859-8-I", "ISO-8859-8"},
    {"ISO-8859-10", "ISO-8859-10"},
    {"ISO-8859-13", "ISO-8859-13"},
    {"ISO-8859-14", "ISO-8859-14"},
    {"ISO-8859-15", "ISO-8859-15"},
    {"KOI8-R", "KOI8-R"},
    {"KOI8-U", "KOI8-U"},
    {"macintosh", "macintosh"},
    {"windows-874", "windows-874"},
    {"windows-1250", "windows-1250"},
    {"windows-1251", "windows-1251"},
    {"windows-1252", "windows-1252"},
    {"windows-1253", "windows-1253"},
    {"windows-1254", "windows-1254"},
    {"windows-1255", "windows-1255"},
    {"windows-1256", "windows-1256"},
    {"windows-1257", "windows-1257"},
    {"windows-1258", "windows-1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"GBK", "GB18030"},
    {"gb18030", "GB18030"},
    {"Big5", "Big5-HKSCS"},
    {"EUC-JP", "EUC-JP"},
    {"ISO-2022-JP", "ISO-2022-JP"},
    {"Shift_JIS", "windows-31j"},
    {"EUC-KR", "windows-949"},
};

// ISO-8859-16 from 0xA0 on; below that it is Latin-1. The system has no decoder of its own for it.
constexpr char16_t kIso885916[96] = {
    0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E, 0x0160, 0x00A7, 0x0161, 0x00A9, 0x0218, 0x00AB, 0x0179, 0x00AD,
    0x017A, 0x017B, 0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7, 0x017E, 0x010D, 0x0219, 0x00BB,
    0x0152, 0x0153, 0x0178, 0x017C, 0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0106, 0x00C6, 0x00C7, 0x00C8, 0x00C9,
    0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x015A,
    0x0170, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0118, 0x021A, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107,
    0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x0111, 0x0144, 0x00F2, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x015B, 0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF,
};

// A fixed set instead of isspace, so that the result does not hang on the locale; the vertical tab
// does not count as a blank.
bool isAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Narrows the view from both ends without copying, so the result points into the caller's bytes
// and is valid no longer than they are. The emptiness tests come first because front() and back()
// need at least one byte; a text of blanks alone ends up empty.
QByteArrayView trimmedAscii(QByteArrayView text) {
  while (!text.isEmpty() && isAsciiBlank(text.front())) text = text.sliced(1);
  while (!text.isEmpty() && isAsciiBlank(text.back())) text.chop(1);
  return text;
}

// Changes A to Z and leaves other bytes as they are, whatever the locale, so bytes from 0x80 up
// are compared unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Compares ignoring ASCII letter case in the text; the label must already be in lower case. It
// serves the label table and the parameter name "charset" alike.
bool sameLabel(QByteArrayView text, const char* label) {
  const std::size_t n = std::strlen(label);
  // Equal length is needed before the loop: it keeps the index inside the text, and it keeps
  // "iso-8859-1" from matching the start of "iso-8859-15".
  if (std::size_t(text.size()) != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (lower(text[qsizetype(i)]) != label[i]) return false;
  return true;
}

}  // namespace

// Walks kLabels from the top and copies the encoding of the first row that matches. An empty or
// blank label matches no row, since no label in the table is empty.
QByteArray EncodingOf(QByteArrayView label) {
  const QByteArrayView wanted = trimmedAscii(label);
  for (const Label& l : kLabels)
    if (sameLabel(wanted, l.label)) return QByteArray(l.encoding);
  return {};
}

// Tries the encodings with a branch of their own first, then looks for a row in kDecoders. The
// name must be spelled as EncodingOf returns it: "utf-8" in small letters matches nothing here and
// gives a null string.
QString DecodeIn(QByteArrayView encoding, const QByteArray& bytes) {
  if (encoding.isEmpty()) return {};
  // The bytes are one whole text, not a piece of a stream. Stateless tells the decoder so: a
  // sequence cut off at the end counts as an error now instead of being held back for a next call.
  if (encoding == "UTF-8")
    return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless).decode(bytes);
  if (encoding == "UTF-16LE")
    return QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless).decode(bytes);
  if (encoding == "UTF-16BE")
    return QStringDecoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless).decode(bytes);
  // The length of the input does not matter: one byte or a thousand give a single U+FFFD, and no
  // bytes give a null string.
  if (encoding == "replacement") return bytes.isEmpty() ? QString() : QString(QChar(0xFFFD));
  // Both are single-byte encodings decoded by hand, one character for each byte, so the text can
  // be sized before the loop.
  if (encoding == "x-user-defined" || encoding == "ISO-8859-16") {
    const bool user = encoding == "x-user-defined";
    // Left unfilled because the loop below writes every position.
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      // Plain char may be signed; without the cast a byte such as 0xA4 could be negative, pass the
      // test for ASCII and come out as the wrong character.
      const auto b = (unsigned char)bytes[i];
      // Bytes below 0x80 are ASCII in both. Above that, x-user-defined maps 0x80 to U+F780 and
      // 0xFF to U+F7FF, while ISO-8859-16 keeps 0x80 to 0x9F and reads the rest from its table:
      // 0xA4 is entry 4, U+20AC, and 0xFF is entry 95, the last.
      if (b < 0x80) text[i] = QChar(b);
      else if (user) text[i] = QChar(char16_t(0xF780 + (b - 0x80)));
      else text[i] = b < 0xA0 ? QChar(b) : QChar(kIso885916[b - 0xA0]);
    }
    return text;
  }
  for (const Decoder& d : kDecoders) {
    if (encoding != d.encoding) continue;
    QStringDecoder decoder(d.decoder, QStringConverter::Flag::Stateless);
    // Which names beyond Qt's built-in ones can be decoded depends on how Qt was built and on the
    // system, so a row in the table does not guarantee a decoder. Without one the result is a null
    // string.
    if (!decoder.isValid()) return {};
    // decode() gives a proxy that is converted as the returned QString is made, while the decoder
    // still exists. Keeping the proxy in an auto variable beyond the decoder's life would break
    // this.
    return decoder.decode(bytes);
  }
  return {};
}

// Scans once from left to right and returns the value of the first charset parameter, even when
// that value is empty. In "text/html; level=1; charset=koi8-r" the first pass reads level with the
// value 1 and stops on the second ";", and the next pass reads charset and returns koi8-r.
QByteArray MediaTypeCharset(QByteArrayView type) {
  // Parameters follow the type, each after a ";": a name, "=" and a value, bare up to the next
  // ";" or in double quotes with "\" escaping the character after it.
  const qsizetype n = type.size();
  qsizetype at = type.indexOf(';');
  if (at < 0) return {};
  // At the top of a pass the position is on a ";" or at the end. Each way through the body must
  // restore that, as the step below skips one byte unseen.
  while (at < n) {
    ++at;  // past ";"
    while (at < n && isAsciiBlank(type[at])) ++at;
    const qsizetype nameFrom = at;
    while (at < n && type[at] != ';' && type[at] != '=') ++at;
    // Blanks before the name are skipped but not those after it, so in "charset =utf-8" the name
    // keeps its blank and does not match.
    const QByteArrayView name = type.sliced(nameFrom, at - nameFrom);
    // The text ended within a name, so there is no value to read.
    if (at >= n) break;
    // A name without "=" has no value; the position already stands on the ";" that the next pass
    // steps over.
    if (type[at] == ';') continue;
    ++at;  // past "="
    QByteArray value;
    if (at < n && type[at] == '"') {
      // Inside quotes a ";" belongs to the value. A missing closing quote lets the value run to
      // the end of the text.
      for (++at; at < n && type[at] != '"'; ++at) {
        // Steps onto the escaped character so that it is taken as it is, and an escaped quote does
        // not end the value. A backslash that is the last byte has nothing to escape and is kept
        // itself.
        if (type[at] == '\\' && at + 1 < n) ++at;
        value += type[at];
      }
      while (at < n && type[at] != ';') ++at;
    } else {
      const qsizetype from = at;
      while (at < n && type[at] != ';') ++at;
      // Blanks around a bare value are dropped; a quoted value keeps its own, which EncodingOf
      // trims later if it is given the value.
      value = trimmedAscii(type.sliced(from, at - from)).toByteArray();
    }
    // Tested after the value is read, since the other parameters must be stepped over in the same
    // way, quotes included: a "charset=" inside another parameter's quoted value is not mistaken
    // for the parameter.
    if (sameLabel(name, "charset")) return value;
  }
  return {};
}

}  // namespace zol::http
