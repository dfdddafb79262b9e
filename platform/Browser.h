#pragma once

#include <QUrl>

#include <functional>

namespace zol::platform {

// Opens an address in the user's default web browser: http, https and ftp only, anything
// else is dropped. False when it was dropped or the browser could not be asked.
bool openInBrowser(const QUrl& address);

// Replaces the browser (tests record the addresses instead); an empty function restores it.
void setBrowser(std::function<bool(const QUrl&)> browser);

}  // namespace zol::platform
