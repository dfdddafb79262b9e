#pragma once

#include <QByteArray>
#include <QString>

namespace zol::FileHostPage {

// The most of a file-host page that is read.
constexpr qint64 kMaxPage = 10485760;

// The link as the page viewer finds it: the HTML page parsed without running any script, the
// first element whose id is element, and the attribute of that element's first child node.
// Empty when there is no such element, child or attribute.
QString ViewerLink(const QByteArray& html, const QString& element, const QString& attribute);

// The link in a page's script: from the first "var dwnsrc", before the "</script>" after it,
// from the first "http://", up to the first double quote less the one character before it
// (the page writes the link with an escaped quote after it). Empty when a piece is missing.
QString ScriptLink(const QString& text);

// A link that may be downloaded: an http, https or ftp address with a host, without blanks or
// control characters. A relative link is resolved against base (the page's own address);
// with an empty base it must be absolute. Empty when the link does not pass.
QString CheckedLink(const QString& link, const QString& base);

// A link's last "/"-separated field, cut before its first "?" when cut is set; the fragment,
// never asked of the server, is no part of it.
QString LinkName(const QString& link, bool cut);

}  // namespace zol::FileHostPage
