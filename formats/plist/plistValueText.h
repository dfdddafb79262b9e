#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

// The text forms in which the typed setters and appenders store their values.
namespace zol::plistValueText {

// An integer's whole digits, "-" before a negative one, "0" for zero.
QString integerText(double value);
// The shortest text that reads back as the same double.
QString realText(double value);
// The leading decimal number of a text; 0 when there is none.
double number(const QString& text);
// A double as a 32-bit integer, cut toward zero and held within the type's range.
qint32 int32(double value);
// YYYY-MM-DDTHH:MM:SSZ in UTC; the year is not padded.
QString dateText(const QDateTime& date);
// Six upper-case hexadecimal digits, red, green, blue.
QString colorText(const QColor& color);

}  // namespace zol::plistValueText
