#pragma once

#include <QString>

namespace zol::Manager {

// The base of an address: scheme, host and "/", or "Bad address".
QString Basepath(const QString& url);

}  // namespace zol::Manager
