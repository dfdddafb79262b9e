#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zol::http {

// The text an HTML named character reference stands for, its name given without "&" and ";"
// (letter case counts); a null text when HTML has no such name.
QString NamedEntity(const QByteArray& name);

// Longest name of a named reference, in bytes.
constexpr int kLongestEntityName = 32;

// Whether HTML also reads the name without its ";" (the old names of HTML 2 and 3.2: the
// Latin-1 characters and amp, lt, gt, quot, some also in capitals).
bool IsLegacyEntity(QByteArrayView name);
// The longest of those names.
constexpr int kLongestLegacyName = 6;

}  // namespace zol::http
