#pragma once

#include <QString>

#include <functional>

namespace zol::platform {

// Opens an address in the default web browser: http, https and ftp only; anything else is
// refused (false). Tests replace the opener so that no real browser starts.
bool OpenURL(const QString& address);

// An address as the program stores or shows it, made ready for the browser: "http://" goes
// before an address that does not begin with a scheme of its own ("http://", "HTTPS://", ...,
// in any letter case). The one normaliser of every place that opens an address.
QString BrowserAddress(const QString& address);
// Opens such an address: normalised as above; one that names no host is refused (false).
bool OpenAddress(const QString& address);

using UrlOpener = std::function<bool(const QString& address)>;
// The opener that OpenURL hands an accepted address to; QDesktopServices by default.
UrlOpener& urlOpener();

}  // namespace zol::platform
