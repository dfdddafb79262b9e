/*
 * Turns typed values into the text a node keeps for them, and back again. Apart from SetData, the
 * setters let CheckType decide whether the key is free or already of their type; a mismatch sets
 * the error and leaves the entry alone. The getters store the default under a missing key before
 * they read, so a read can add an entry. Numbers are written and parsed without regard to the
 * user's locale, and dates are written in UTC and read back as local time.
 */
#include "formats/plist/plistDict.h"
#include "formats/plist/plistValueText.h"


#include <charconv>
#include <cmath>
#include <limits>

namespace zol {

namespace plistValueText {

// 2.5 gives "3", -2.5 gives "-3" and -0.4 gives "0". The 'f' format keeps large values out of
// exponent form.
QString integerText(double value) {
  if (!std::isfinite(value)) return QStringLiteral("0");
  // Whole digits, half away from zero; + 0.0 makes a negative zero plain "0".
  return QString::number(std::round(value) + 0.0, 'f', 0);
}

// Writes the fewest digits that read back as the same double, so 0.1 is stored as "0.1".
QString realText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

double number(const QString& text) {
  // The leading number of the text, in the C locale whatever the user's locale is; 0 when
  // the text does not begin with one.
  const QByteArray bytes = text.trimmed().toLatin1();
  const char* begin = bytes.constData();
  const char* end = begin + bytes.size();
  // from_chars accepts neither leading spaces nor a plus sign, which is why the text is trimmed
  // and the plus skipped.
  if (begin != end && *begin == '+') ++begin;
  double value = 0.0;
  const std::from_chars_result result = std::from_chars(begin, end, value);
  // Only the error code counts, so text after the number is ignored: "12abc" gives 12. A number
  // too large for a double gives 0.
  return result.ec == std::errc() ? value : 0.0;
}

qint32 int32(double value) {
  // NaN must be caught first: it fails both comparisons below and would reach the cast.
  if (std::isnan(value)) return 0;
  // Clamping comes before the cast, whose result is undefined outside the range. Inside it the
  // fraction is cut off, so 2.9 gives 2 and -2.9 gives -2.
  if (value <= double(std::numeric_limits<qint32>::min())) return std::numeric_limits<qint32>::min();
  if (value >= double(std::numeric_limits<qint32>::max())) return std::numeric_limits<qint32>::max();
  return qint32(value);
}

QString dateText(const QDateTime& date) {
  // The clock fields in UTC, as the "Z" at the end says.
  const QDateTime utc = date.toUTC();
  const QDate day = utc.date();
  const QTime time = utc.time();
  // The result looks like "2024-03-05T07:08:09Z". Milliseconds are dropped, and the year is not
  // padded.
  return QString::number(day.year()) + u'-' + plistDict::MakeTwo(day.month()) + u'-' +
         plistDict::MakeTwo(day.day()) + u'T' + plistDict::MakeTwo(time.hour()) + u':' +
         plistDict::MakeTwo(time.minute()) + u':' + plistDict::MakeTwo(time.second()) + u'Z';
}

QString colorText(const QColor& color) {
  const auto pair = [](int component) {
    // 10 becomes "0A"; 255 becomes "0FF", of which right(2) keeps "FF".
    return (QStringLiteral("0") + QString::number(component, 16).toUpper()).right(2);
  };
  return pair(color.red()) + pair(color.green()) + pair(color.blue());
}

}  // namespace plistValueText

namespace {

const QString kDateType = QStringLiteral("date");

// An integer field of a date text, or false when the field is not one.
bool dateField(const QString& text, int* value) {
  bool ok = false;
  const QString trimmed = text.trimmed();
  // toInt would accept a leading plus sign, so it is turned away here, as is an empty field.
  if (trimmed.isEmpty() || trimmed.startsWith(u'+')) return false;
  *value = trimmed.toInt(&ok);
  return ok;
}

}  // namespace

using namespace plistValueText;

// Returns 2 for a free key, 1 for a matching type and 0 for a mismatch, the one result that sets
// the error. The setters go on for both 1 and 2.
int plistDict::CheckType(const QString& key, const QString& typeName) {
  SetError(false, QString());
  if (!types.contains(key)) return 2;
  const QString stored = types.value(key);
  if (stored == typeName) return 1;
  SetError(true, QStringLiteral("Type Mismatch: ") + key + QStringLiteral(" is a ") + stored);
  return 0;
}

// Only containers fail, as they have no text to read. A missing key passes, and an earlier error
// is not cleared.
bool plistDict::TypeOK(const QString& key) {
  const QString type = types.value(key);
  if (type == QLatin1String("dict") || type == QLatin1String("array")) {
    SetError(true, QStringLiteral("Illegal Type: ") + key + QStringLiteral(" is a ") + type);
    return false;
  }
  return true;
}

QString plistDict::MakeTwo(int n) { return n <= 9 ? QStringLiteral("0") + QString::number(n) : QString::number(n); }

void plistDict::SetString(const QString& key, const QString& value) {
  if (CheckType(key, QStringLiteral("string")) == 0) return;
  setEntry(key, QStringLiteral("string"), value);
  searched.insert(key, false);
}

// The value comes as a double, so whole numbers past 32 bits keep their digits: 3000000000 is
// stored in full, though GetInteger reads it as 2147483647.
void plistDict::SetInteger(const QString& key, double value) {
  if (CheckType(key, QStringLiteral("integer")) == 0) return;
  setEntry(key, QStringLiteral("integer"), integerText(value));
  searched.insert(key, false);
}

void plistDict::SetDouble(const QString& key, double value) {
  if (CheckType(key, QStringLiteral("real")) == 0) return;
  setEntry(key, QStringLiteral("real"), realText(value));
  searched.insert(key, false);
}

void plistDict::SetReal(const QString& key, double value) { SetDouble(key, value); }

void plistDict::SetBoolean(const QString& key, bool value) {
  if (CheckType(key, QStringLiteral("boolean")) == 0) return;
  setEntry(key, QStringLiteral("boolean"), value ? QStringLiteral("true") : QStringLiteral("false"));
  searched.insert(key, false);
}

void plistDict::SetDate(const QString& key, const QDateTime& date) {
  if (CheckType(key, kDateType) == 0) return;
  setEntry(key, kDateType, dateText(date));
  searched.insert(key, false);
}

void plistDict::SetData(const QString& key, const QString& value) {
  setEntry(key, QStringLiteral("data"), value);
  searched.insert(key, false);
}

QString plistDict::GetValue(const QString& key, const QString& defaultValue) {
  if (!Exists(key)) SetString(key, defaultValue);
  // Drops what the store above may have reported, so the error left behind belongs to the read.
  SetError(false, QString());
  if (!values.contains(key)) {
    SetError(true, QStringLiteral("Key ") + key + QStringLiteral(" does not exist"));
    return QString();
  }
  return TypeOK(key) ? values.value(key) : QString();
}

QString plistDict::GetString(const QString& key, const QString& defaultValue) { return GetValue(key, defaultValue); }

QString plistDict::GetData(const QString& key, const QString& defaultValue) { return GetValue(key, defaultValue); }

qint32 plistDict::GetInteger(const QString& key, qint32 defaultValue) {
  if (!Exists(key)) SetInteger(key, double(defaultValue));
  // Containers give 0 and dates give -1, both with the error set. Other types are read as numbers,
  // so a real "2.9" gives 2 and a boolean gives 0.
  if (!TypeOK(key)) return 0;
  if (types.value(key) == kDateType) {
    SetError(true, QStringLiteral("Type Mismatch: ") + key + QStringLiteral(" is a date"));
    return -1;
  }
  return int32(number(GetValue(key)));
}

double plistDict::GetDouble(const QString& key, double defaultValue) {
  if (!Exists(key)) SetDouble(key, defaultValue);
  if (!TypeOK(key)) return 0.0;
  if (types.value(key) == kDateType) {
    SetError(true, QStringLiteral("Type Mismatch: ") + key + QStringLiteral(" is a date"));
    return -1.0;
  }
  return number(GetValue(key));
}

double plistDict::GetReal(const QString& key, double defaultValue) {
  if (!Exists(key)) SetReal(key, defaultValue);
  return GetDouble(key, defaultValue);
}

bool plistDict::GetBoolean(const QString& key, bool defaultValue) {
  if (!Exists(key)) SetBoolean(key, defaultValue);
  const QString type = types.value(key);
  // Just the exact text "true" counts as true, and other types are not converted.
  if (type == QLatin1String("boolean")) return values.value(key) == QLatin1String("true");
  SetError(true, QStringLiteral("Type Mismatch: ") + key + QStringLiteral(" is a ") + type);
  return false;
}

// With this form a missing key is filled with the current time.
QDateTime plistDict::GetDate(const QString& key) { return GetDate(key, QDateTime::currentDateTime()); }

QDateTime plistDict::GetDate(const QString& key, const QDateTime& defaultValue) {
  if (!Exists(key)) SetDate(key, defaultValue);
  if (!TypeOK(key)) return QDateTime();
  const QDateTime now = QDateTime::currentDateTime();
  const QString text = GetValue(key);

  // Without a "T" the whole text is the date and the time is midnight. Without a "Z" the clock
  // fields are taken as local time.
  QString datePart = text;
  QString timePart;
  bool utc = false;
  const qsizetype t = text.indexOf(u'T', 0, Qt::CaseInsensitive);
  if (t >= 0) {
    datePart = text.left(t);
    timePart = text.mid(t + 1);
    if (timePart.endsWith(u'Z', Qt::CaseInsensitive)) {
      timePart.chop(1);
      utc = true;
    }
  }
  int year = 0;
  int month = 0;
  int day = 0;
  // Date fields do not carry over as clock fields do: month 13 or an empty field makes the date
  // invalid, and the caller gets the current time with the error set.
  const QDate date = dateField(datePart.section(u'-', 0, 0), &year) && dateField(datePart.section(u'-', 1, 1), &month) &&
                             dateField(datePart.section(u'-', 2, 2), &day)
                         ? QDate(year, month, day)
                         : QDate();
  if (!date.isValid()) {
    SetError(true, QStringLiteral("Could not create date object from ") + key + u'(' + text + u')');
    return now;
  }
  qint64 seconds = 0;
  if (!timePart.isEmpty()) {
    // Missing clock fields are empty and count as 0, so "07:08" is 25680 seconds. The products are
    // taken in 64 bits because a large hour field times 3600 would overflow 32.
    seconds = qint64(int32(number(timePart.section(u':', 0, 0)))) * 3600 +
              qint64(int32(number(timePart.section(u':', 1, 1)))) * 60 + int32(number(timePart.section(u':', 2, 2)));
  }
  // Fields past their range carry over, as setting a date's clock fields does.
  const QTime clock = seconds >= 0 && seconds < 86400 ? QTime(0, 0).addSecs(int(seconds)) : QTime();
  if (utc) {
    // "25:00:00" is 90000 seconds, more than a day, so clock is invalid and the seconds are added
    // to midnight, which gives 01:00 on the next day.
    const QDateTime result = clock.isValid() ? QDateTime(date, clock, Qt::UTC)
                                             : QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(seconds);
    return result.toLocalTime();
  }
  // A time within the day is set as clock fields rather than added to midnight, because on a day
  // when the local clocks change the two results differ by the shift.
  return clock.isValid() ? QDateTime(date, clock) : QDateTime(date, QTime(0, 0)).addSecs(seconds);
}

}  // namespace zol
