#include "fuzz/FuzzTarget.h"
#include "retrieval/HttpAnswer.h"
#include "retrieval/PageAnalysis.h"
#include "retrieval/URLParser.h"
#include "tests/retrieval/ReferenceReading.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

using namespace zol;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// What the client does with a redirect's header lines: cookies, and the next address.
void followRedirect(const http::AnswerReader& reader) {
  const QString location = QStringLiteral("/dir/page.html?x=1");
  for (const http::HeaderLine& h : http::HeaderLines(reader.HeaderBlock())) {
    if (http::Equal(h.name, "Set-Cookie:")) {
      const QByteArray cookie = http::CookieOf(h);
      for (char c : cookie) check((unsigned char)c >= 0x20 && c != 0x7F);
    } else if (http::Equal(h.name, "Location:")) {
      const http::Reference target = http::ResolveReference(location, h.line.mid(h.name.size()).trimmed());
      if (target.hasAuthority) {
        URLParser p;
        const QString host = p.Parse(QStringLiteral("http://") + target.authority + QLatin1Char('/'));
        check(p.Port > 0 && p.Port < 65536);
        check(!host.contains(QLatin1Char('/')));
        // A host with ":" is an IPv6 address from brackets.
        if (host.contains(QLatin1Char(':'))) {
          for (QChar c : host) check(QByteArrayView("0123456789abcdefABCDEF:.").contains(char(c.unicode())));
        }
        for (char c : http::RequestHost(host, p.Port)) check((unsigned char)c > 0x20 && c != 0x7F);
      }
      const QString next = target.location;
      // A request always asks a path, "/" at least, also of an address without one.
      if (target.scheme.isEmpty() || target.scheme == "http") check(next.startsWith(QLatin1Char('/')));
      // Bytes above 127 are escaped as they are; a fragment never goes to the server.
      for (QChar c : next) check(c.unicode() < 0x80);
      check(!http::RequestPath(next).contains('#'));
      // Nothing of an address may break the request line.
      for (char c : http::RequestPath(next)) check((unsigned char)c > 0x20 && (unsigned char)c < 0x7F);
    }
  }
}

// What a page socket does with a page it has read: a refresh scan, then the analysis.
void analyse(const QByteArray& response, int headEnd, bool got404) {
  const http::Refresh r = http::FindRefresh(response);
  if (r.found && r.start > 4) {
    const QString url = http::PlainText(http::RefreshURL(r.line, r.start));
    URLParser p;
    p.Parse(url);
    http::RequestPath(url.startsWith(QLatin1Char('/')) ? url : http::Getrelative(p.Location, url, false));
  }
  PageAnalysis a;
  a.ReadHeaders(response);
  a.ReadPage(response, headEnd, got404);
  check(!a.Fields.Title.isEmpty());
  // The title's blanks are folded and its line ends gone.
  check(!a.Fields.Title.contains(QLatin1Char('\n')));
  const QString domain = PageAnalysis::Domain(QString::fromLatin1(response.left(64)));
  check(!domain.startsWith(QLatin1Char('.')) && !domain.contains(QLatin1String("..")));
  check(PageAnalysis::ParseHTML(a.Fields.Description).size() <= a.Fields.Description.size());
  if (response.size() <= 4096) {
    const QString text = QString::fromLatin1(response);
    check(PageAnalysis::ParseHTML(text) == test::referenceReading(text));
  }
}

// The length a header block announces, read on its own: the values of the lines after the
// status line whose name is "Content-Length", whole and in any case, each a comma list of
// numbers of digits within 64 bits; 256000 without one, or when any is no such number or two
// disagree.
qint64 announcedLength(const QByteArray& block) {
  std::optional<qint64> length;
  qsizetype from = block.indexOf("\r\n");
  while (from >= 0) {
    from += 2;
    const qsizetype end = block.indexOf("\r\n", from);
    const QByteArray line = block.mid(from, end < 0 ? -1 : end - from);
    from = end;
    const qsizetype colon = line.indexOf(':');
    if (colon < 0 || line.left(colon).toLower() != "content-length") continue;
    for (QByteArray item : line.mid(colon + 1).split(',')) {
      while (item.startsWith(' ') || item.startsWith('\t')) item.remove(0, 1);
      while (item.endsWith(' ') || item.endsWith('\t')) item.chop(1);
      const bool digits =
          !item.isEmpty() && std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; });
      bool ok = false;
      const qint64 value = item.toLongLong(&ok);
      if (!digits || !ok || (length && *length != value)) return 256000;
      length = value;
    }
  }
  return length.value_or(256000);
}

}  // namespace

// An HTTP answer from any web server, read as the client reads it: in chunks, with the size
// limit, the head-end cut, the status classes, then the redirect's header lines or the
// page's analysis.
// Byte 0: bit 0 a favicon fetch, bit 1 a small size limit; byte 1: the size of the chunks the
// network delivers (0: all at once); the rest: the answer.
ZOL_FUZZ_TARGET(http) {
  if (size < 2) return 0;
  const int mode = (data[0] & 1) ? 2 : 0;
  const qint64 cutoff = (data[0] & 2) ? 512 : 65536;
  const qsizetype slice = data[1] ? data[1] : qsizetype(size);
  const QByteArray answer(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

  http::AnswerReader reader;
  int htcode = 0;
  bool got404 = false;
  http::AnswerReader::Decision d;
  qsizetype at = 0;
  while (at < answer.size()) {
    d = reader.Take(answer.mid(at, slice), htcode, got404, mode, cutoff);
    at += slice;
    // New bytes come only once the decoder holds none: it never holds more than one read.
    check(reader.Held() <= slice);
    // A coded body that goes on has used no more than what it decoded allows (a deflate body's
    // first byte may wait for its second).
    if (d.step == http::AnswerReader::Step::More)
      check(reader.CodedSize() - reader.Held() <=
            coding::kCodedAhead + coding::kCodedPerDecoded * reader.BodySize() + 1);
    // A coded body's slices go on without new bytes, at most one slice a call.
    while (d.step == http::AnswerReader::Step::More && reader.Pending()) {
      const qint64 before = reader.BodySize();
      d = reader.Take({}, htcode, got404, mode, cutoff);
      check(reader.BodySize() - before <= http::kDecodeSlice);
    }
    if (d.step != http::AnswerReader::Step::More) break;
  }
  if (reader.Decoding()) {
    // The header block as it came, then the body as it decoded, never beyond the limit: a
    // favicon's an icon's.
    const qsizetype bodyAt = http::BodyStart(reader.Joined());
    check(reader.Joined().left(bodyAt) == answer.left(bodyAt));
    check(reader.BodySize() <= (mode == 2 ? qMin(cutoff, http::kIconBytes) : cutoff) + 1);
    // Without a length a page no further than the 256000 bytes a plain body is read to; a favicon
    // to its limit.
    if (mode == 0 && !http::ContentLength(reader.HeaderBlock())) check(reader.BodySize() <= 256000);
    // A page is decoded only as far as it is read: to a slice past where its head and the
    // bytes after it were all there.
    if (mode == 0 && d.step == http::AnswerReader::Step::Done && reader.HeadEnd() > 0) {
      const qint64 needed = qMax<qint64>(reader.HeadEnd(), bodyAt + http::kPrescanBytes);
      check(reader.Joined().size() < needed + http::kDecodeSlice);
    }
  } else {
    check(reader.Joined() == answer.left(reader.Joined().size()));
  }
  // A header whose name only ends or starts like "Content-Length" announces nothing.
  if (reader.Length != 0) check(reader.Length == announcedLength(reader.HeaderBlock()));
  using Step = http::AnswerReader::Step;
  // The head end lies in the body, or there is none.
  const auto checkHeadEnd = [&reader](int headEnd) {
    if (headEnd == 0) return;
    check(headEnd >= http::BodyStart(reader.Joined()) + 7 && headEnd <= reader.Joined().size());
    check(reader.Joined().mid(headEnd - 7, 7).toLower() == "</head>");
  };
  switch (d.step) {
    case Step::Done:
      check(htcode == 200);
      checkHeadEnd(d.value);
      if (mode == 0) analyse(reader.Joined(), d.value, got404);
      break;
    case Step::Errorize:
      check(d.value == 1102 || htcode == d.value);
      break;
    case Step::Redirect:
      check(htcode == 301 || htcode == 302);
      check(reader.HeadersComplete());
      followRedirect(reader);
      break;
    case Step::NoFavicon:
      check(mode == 2);
      break;
    case Step::More:
      check(reader.Totall <= cutoff);
      // The server closed the connection, or the rest of the page's first bytes was slow to
      // come: a page that had begun is handed over as it came.
      checkHeadEnd(reader.HeadEnd());
      if (mode == 0 && htcode == 200) analyse(reader.Joined(), reader.HeadEnd(), got404);
      break;
  }
  return 0;
}
