#pragma once

#include <QString>

#include <functional>

namespace zol::platform {

// Opens an address in the default web browser: http, https and ftp only; anything else is
// refused (false). Tests replace the opener so that no real browser starts.
bool OpenURL(const QString& address);

using UrlOpener = std::function<bool(const QString& address)>;
// The opener that OpenURL hands an accepted address to; QDesktopServices by default.
UrlOpener& urlOpener();

}  // namespace zol::platform
