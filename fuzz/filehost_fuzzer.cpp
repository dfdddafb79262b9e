#include "downloads/FileHostPage.h"
#include "fuzz/FuzzTarget.h"

#include <QUrl>

#include <cstdlib>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// A link that may reach curl: a web or ftp address with a host, nothing that ends a line.
void checkLink(const QString& link) {
  if (link.isEmpty()) return;
  const QUrl url(link);
  const QString scheme = url.scheme().toLower();
  check(scheme == "http" || scheme == "https" || scheme == "ftp");
  check(!url.host().isEmpty());
  for (const QChar c : link) check(c.unicode() > 0x20 && c.unicode() != 0x7f);
}

}  // namespace

// A file-host page from any server: read as HTML without script, and as script text. Neither
// reading may crash, and only a checked link may come out.
ZOL_FUZZ_TARGET(filehost) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  using namespace zol::FileHostPage;
  const QString viewer = ViewerLink(bytes, "download_html", "href");
  checkLink(CheckedLink(viewer, "http://files.example.com/page?d=1"));
  const QString script = ScriptLink(QString::fromUtf8(bytes));
  checkLink(CheckedLink(script, QString()));
  const QString name = LinkName(script, false);
  check(!name.contains('/'));
  return 0;
}
