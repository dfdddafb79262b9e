#include "formats/rtf/RtfState.h"

#include "formats/rtf/RtfModule.h"

#include <iconv.h>

#include <cerrno>
#include <map>

namespace zol {

namespace {

// Mac OS Roman, bytes 0x80 to 0xFF; the lower half is ASCII.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// The converter's name for a platform text encoding, or nullptr when there is none.
const char* iconvName(qint32 encoding) {
  switch (encoding) {
    case RtfState::kDosPortuguese: return "CP860";
    case RtfState::kDosHebrew: return "CP862";
    case RtfState::kDosCanadianFrench: return "CP863";
    case RtfState::kDosArabic: return "CP864";
    case RtfState::kDosNordic: return "CP865";
    case RtfState::kDosRussian: return "CP866";
    case RtfState::kDosThai: return "CP874";
    case RtfState::kDosJapanese: return "CP932";
    case RtfState::kDosSimplifiedChinese: return "CP936";
    case RtfState::kDosKorean: return "CP949";
    case RtfState::kDosTraditionalChinese: return "CP950";
    case RtfState::kWindowsLatin1: return "CP1252";
    case RtfState::kWindowsLatin2: return "CP1250";
    case RtfState::kWindowsCyrillic: return "CP1251";
    case RtfState::kWindowsGreek: return "CP1253";
    case RtfState::kWindowsTurkish: return "CP1254";
    case RtfState::kWindowsHebrew: return "CP1255";
    case RtfState::kWindowsArabic: return "CP1256";
    case RtfState::kWindowsBaltic: return "CP1257";
    case RtfState::kWindowsVietnamese: return "CP1258";
    case RtfState::kWindowsKoreanJohab: return "JOHAB";
    case RtfState::kBig5: return "BIG5";
    default: return nullptr;
  }
}

// One converter per encoding into UTF-16, opened on first use and kept; nullptr when the
// system has none. The table is never destroyed: the converters live as long as the program,
// and stay reachable for the leak checker.
iconv_t converterFrom(qint32 encoding) {
  static auto& converters = *new std::map<qint32, iconv_t>;
  const auto found = converters.find(encoding);
  if (found != converters.end()) return found->second;
  const char* name = iconvName(encoding);
  iconv_t cd = name ? iconv_open("UTF-16LE", name) : iconv_t(-1);
  if (cd == iconv_t(-1)) cd = nullptr;
  converters.emplace(encoding, cd);
  return cd;
}

// One byte of the given encoding as text; empty when it is no whole character there (a lead
// byte of a two-byte code page, or a byte the code page leaves undefined).
QString convertByte(iconv_t cd, unsigned char byte) {
  char in[1] = {char(byte)};
  char out[16];
  char* inPtr = in;
  size_t inLeft = 1;
  char* outPtr = out;
  size_t outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const size_t converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  // Some converters hold a character back in case a combining mark follows: flush it.
  if (converted != size_t(-1)) iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  if (converted == size_t(-1) || inLeft != 0) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return {};
  }
  const qsizetype units = qsizetype(sizeof out - outLeft) / 2;
  QString text(units, Qt::Uninitialized);
  for (qsizetype i = 0; i < units; ++i)
    text[i] = QChar(char16_t(uchar(out[2 * i]) | (uchar(out[2 * i + 1]) << 8)));
  return text;
}

}  // namespace

QChar NativeChar(unsigned char byte) {
  return byte < 0x80 ? QChar(byte) : QChar(kMacRomanHigh[byte - 0x80]);
}

QString NativeText(const QByteArray& bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) text[i] = NativeChar(uchar(bytes[i]));
  return text;
}

RtfState::RtfState() { SetPlain(); }

void RtfState::SetPlain() {
  bold = italic = underline = outline = shadow = capitals = smallcapitals = false;
  expanded = 0;
}

QString RtfState::Decode(qint32 code) const {
  if (encoding <= 0) return QString(NativeChar(uchar(code)));
  iconv_t cd = converterFrom(encoding);
  if (!cd) return {};
  return convertByte(cd, uchar(code));
}

QString RtfState::DecodeUnicode(qint32 code) const {
  // Code points above 32767 come as negative numbers; anything that is no code point at
  // all gives nothing. The program's text is Unicode, so a character that Mac OS Roman
  // lacks is kept as it is, with or without a declared encoding.
  if (code < 0 && code >= -32768) code += 65536;
  if (code < 0 || code > 0x10FFFF) return {};
  // A character beyond 65535 comes as two halves, one "u" word each; they meet again in the
  // target's text.
  if (code <= 0xFFFF) return QString(QChar(char16_t(code)));
  const char32_t point = char32_t(code);
  return QString::fromUcs4(&point, 1);
}

void RtfState::SetEncoding(const QByteArray& keyword, qint32 value) {
  using RtfModule::SameWord;
  if (SameWord(keyword, "mac")) {
    encoding = kMacRoman;
  } else if (SameWord(keyword, "ansi") || SameWord(keyword, "pc") || SameWord(keyword, "pca")) {
    encoding = kWindowsLatin1;
  } else if (SameWord(keyword, "ansicp")) {
    switch (value) {
      case 860: encoding = kDosPortuguese; break;
      case 862: encoding = kDosHebrew; break;
      case 863: encoding = kDosCanadianFrench; break;
      case 864: encoding = kDosArabic; break;
      case 865: encoding = kDosNordic; break;
      case 866: encoding = kDosRussian; break;
      case 874: encoding = kDosThai; break;
      case 932: encoding = kDosJapanese; break;
      case 936: encoding = kDosSimplifiedChinese; break;
      case 949: encoding = kDosKorean; break;
      case 950: encoding = kDosTraditionalChinese; break;
      case 1250: encoding = kWindowsLatin2; break;
      case 1251: encoding = kWindowsCyrillic; break;
      case 1252: encoding = kWindowsLatin1; break;
      case 1253: encoding = kWindowsGreek; break;
      case 1254: encoding = kWindowsTurkish; break;
      case 1255: encoding = kWindowsHebrew; break;
      case 1256: encoding = kWindowsArabic; break;
      case 1257: encoding = kWindowsBaltic; break;
      case 1258: encoding = kWindowsVietnamese; break;
      case 1361: encoding = kWindowsKoreanJohab; break;
      default: break;  // 437, 708 to 711, 720, 819, 850, 852 and the rest: unchanged
    }
  } else if (SameWord(keyword, "fcharset")) {
    switch (value) {
      case 0: encoding = kWindowsLatin1; break;
      case 77: encoding = kMacRoman; break;
      case 136: encoding = kBig5; break;
      default: break;
    }
  }
  // "deflang" and every other word: unchanged.
}

}  // namespace zol
