#pragma once

// The reading of character references spelled out, as the oracle of the fast one in the page
// analysis: one pass per "&", each replacing the first occurrence of its token in the output
// by a search from the start. Shared by the page analysis tests and the HTTP fuzzer.

#include <QString>

#include <iterator>

namespace zol::test {

inline QString referenceReading(const QString& text) {
  static const char* const kTokens[] = {"&amp;", "&#x26;", "&#038;", "&lt;", "&gt;", "&nbsp;", "&copy;", "&mdash;",
                                        "&#x2014;", "&#8211;", "&reg;", "&#174;", "&cent;", "&#9733;", "&middot;",
                                        "&#183;", "&trade;", "&#8482;", "&raquo;", "&#187;", "&laquo;", "&#171;",
                                        "&#39;", "&rsquo;", "&#8217;", "&#x2120;", "&bull;", "&rsaquo;", "&#8250;",
                                        "&lsaquo;", "&#8249;", "&#8216;"};
  // "&nbsp;" becomes a plain blank.
  static const char16_t kReplacements[] = u"&&&<> \u00a9\u2014\u2014\u2014\u00ae\u00ae\u00a2\u2605\u00b7\u00b7"
                                          u"\u2122\u2122\u00bb\u00bb\u00ab\u00ab'\u2019\u2019\u2120\u2022\u203a\u203a\u2039\u2039\u2018";
  static_assert(std::size(kReplacements) == std::size(kTokens) + 1);
  QString out = text;
  qsizetype pos = 0;
  const qsizetype count = text.count(QLatin1Char('&'));
  for (qsizetype pass = 0; pass < count; ++pass) {
    const qsizetype amp = text.indexOf(QLatin1Char('&'), pos);
    if (amp < 0) break;
    const qsizetype semi = text.indexOf(QLatin1Char(';'), amp);
    if (semi < 0) {
      pos = 0;
      continue;
    }
    pos = semi;
    const QString token = text.mid(amp, semi - amp + 1);
    for (std::size_t t = 0; t < std::size(kTokens); ++t) {
      if (token.compare(QLatin1String(kTokens[t]), Qt::CaseInsensitive) != 0) continue;
      const qsizetype at = out.indexOf(token);
      if (at >= 0) out.replace(at, token.size(), QChar(kReplacements[t]));
      break;
    }
  }
  return out;
}

}  // namespace zol::test
