#pragma once

#include <QByteArray>
#include <QString>

namespace zol::http {

// The text an HTML named character reference stands for, its name given without "&" and ";"
// (letter case counts); a null text when HTML has no such name.
QString NamedEntity(const QByteArray& name);

// Longest name of a named reference, in bytes.
constexpr int kLongestEntityName = 32;

}  // namespace zol::http
