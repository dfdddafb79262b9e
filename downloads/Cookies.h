#pragma once

#include <QString>

namespace zol {

class DownloadEngine;

namespace Manager {

// The browser cookies of an address's host and its parent domain: as the jar holds them, and
// in request form ("name=value;name=value").
QString FindCookies(const QString& url);
QString Kukis2Req(const QString& url);
// Whether the cookie-sending policy ("Always", "Listed Only", "All Except" the file hosts of
// the membership list) lets the browser's cookies go to the address's host.
bool CookiesAllowed(const DownloadEngine& engine, const QString& url);
// The cookie string that a request for url carries: empty where the policy says no.
QString CookiesFor(const DownloadEngine& engine, const QString& url);

}  // namespace Manager

}  // namespace zol
