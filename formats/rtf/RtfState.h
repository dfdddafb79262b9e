#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

namespace zol {

// The formatting in force inside one RTF group, and the text encoding in which the group's
// 8-bit characters are read. A state is a plain value: every copy stands on its own.
class RtfState {
 public:
  // Platform text-encoding numbers of the code pages a document can declare.
  enum Encoding : qint32 {
    kMacRoman = 0,
    kUnicode = 0x100,
    kDosPortuguese = 0x415,
    kDosHebrew = 0x417,
    kDosCanadianFrench = 0x418,
    kDosArabic = 0x419,
    kDosNordic = 0x41A,
    kDosRussian = 0x41B,
    kDosThai = 0x41D,
    kDosJapanese = 0x420,
    kDosSimplifiedChinese = 0x421,
    kDosKorean = 0x422,
    kDosTraditionalChinese = 0x423,
    kWindowsLatin1 = 0x500,
    kWindowsLatin2 = 0x501,
    kWindowsCyrillic = 0x502,
    kWindowsGreek = 0x503,
    kWindowsTurkish = 0x504,
    kWindowsHebrew = 0x505,
    kWindowsArabic = 0x506,
    kWindowsBaltic = 0x507,
    kWindowsVietnamese = 0x508,
    kWindowsKoreanJohab = 0x510,
    kBig5 = 0xA03,
  };

  RtfState();

  // Character attributes off; font, size, colours, alignment and encodings stay.
  void SetPlain();
  RtfState Clone() const { return *this; }
  // The character of a hexadecimal escape, read in the state's encoding.
  QString Decode(qint32 code) const;
  // Sets the encoding from a character-set word ("mac", "ansi", "pc", "pca", "ansicp",
  // "fcharset"); other words and unknown values leave it as it is.
  void SetEncoding(const QByteArray& keyword, qint32 value);
  // The character of a "u" word: a Unicode code point, negative ones counted from 65536.
  QString DecodeUnicode(qint32 code) const;
  void Version() const {}

  bool operator==(const RtfState&) const = default;

  bool bold = false;
  bool italic = false;
  bool underline = false;
  QString font = QStringLiteral("System");
  double textsize = 12.0;
  bool outline = false;
  bool shadow = false;
  QColor foregroundcolor = QColor(0, 0, 0);
  QColor backgroundcolor = QColor(0, 0, 0);
  double expanded = 0;
  qint32 encoding = kMacRoman;
  bool capitals = false;
  bool smallcapitals = false;
  qint32 alignment = 1;
  qint32 nativeencoding = kMacRoman;
  // How many fallback characters follow a "u" word in this group ("uc"); never negative.
  qint32 unicodeskip = 1;
};

// Text in the native encoding (Mac OS Roman) as the program's text: the bytes the reader
// writes itself and the bytes of the document that it writes unchanged.
QString NativeText(const QByteArray& bytes);
QChar NativeChar(unsigned char byte);

}  // namespace zol
