// The preference catalog, the binding record and the value holders; the text
// forms of the values.

#include "prefs/Cache.h"

#include "app/Additions.h"
#include "app/MainView.h"
#include "app/RowStore.h"
#include "platform/Paths.h"

#include <QDir>
#include <QLoggingCategory>

#include <charconv>
#include <cmath>
#include <limits>

namespace zol::Cache {

namespace {
// The store's run; Reset ends it.
constinit PrefsRun* current = nullptr;
}  // namespace

// Lazy creation: whichever caller comes first makes the run, and after Reset() the next call makes
// a fresh, empty one. A reference taken from here, or from an accessor built on it, dangles once
// Reset() has run, so look it up again at each use.
PrefsRun& PrefsRun::get() {
  if (!current) current = new PrefsRun;
  return *current;
}

bool PrefsRun::exists() { return current != nullptr; }

// The exchange empties `current` before the delete starts, so code reached from the run's
// destruction finds exists() false instead of a half-destroyed run. With no run, it deletes a null
// pointer, which does nothing.
void Reset() { delete std::exchange(current, nullptr); }

// The store is a member of the run, so it dies with it, and Qt drops its connections then.
Store& Store::get() { return PrefsRun::get().Announcer; }

namespace {

// Picks the target Setup() puts into the record's Objekt. None leaves it at monostate, Holder
// shares one of the run's value holders, MainWindow gives a Follower with an empty name, and
// MainControl gives a Follower carrying the control's name.
enum class Live { None, Holder, MainWindow, MainControl };
// How a live change of the row's control travels: into the record and on to the live target
// (held back while the preferences window is releasing); as a preview of the control that
// reaches the live target at every change and the record only at Save; or into the record,
// after which the main window's tabs, which read it there, are rebuilt.
enum class Road { Stored, Preview, Tabs };

// A typed default as a constant: made into its value when the catalog is built.
struct Default {
  enum class Kind { Nothing, Colour, Integer, Boolean, Text };
  Kind kind = Kind::Nothing;
  int number = 0;  // the colour's rgb, the integer, the Boolean
  const char* text = nullptr;
};

constexpr Default nothing() { return {}; }
constexpr Default colour(int rgb) { return {Default::Kind::Colour, rgb}; }
constexpr Default integer(int n) { return {Default::Kind::Integer, n}; }
constexpr Default boolean(bool b) { return {Default::Kind::Boolean, b ? 1 : 0}; }
constexpr Default text(const char* t) { return {Default::Kind::Text, 0, t}; }

// Keeps the type of the default in the QVariant, because Text() and the To... conversions choose
// their path by that type.
QVariant valueOf(const Default& d) {
  switch (d.kind) {
    case Default::Kind::Nothing:
      break;
    case Default::Kind::Colour:
      // fromRgb ignores the alpha byte, so 0xF1F5FA, whose top byte is 0, still gives an opaque
      // colour.
      return QVariant::fromValue(QColor::fromRgb(static_cast<QRgb>(d.number)));
    case Default::Kind::Integer:
      return d.number;
    case Default::Kind::Boolean:
      return d.number != 0;
    case Default::Kind::Text:
      return QString::fromUtf8(d.text);
  }
  // Nothing becomes an invalid QVariant, which Text() turns into the empty text.
  return {};
}

// One entry of the catalog.
struct Entry {
  const char* key;
  Default byDefault;  // empty for the download folder, which is taken when asked for
  // Decides which of the next two fields Setup() reads: `holder` for Live::Holder, `control` for
  // Live::MainControl.
  Live live;
  // A pointer to member, since the table is a compile-time constant while the holders belong to a
  // run and are replaced by every Instantiate().
  Holder PrefsRun::*holder;  // Live::Holder
  const char* control;  // Live::MainControl: the main window's control; else unused
  const char* modify;
  const char* widget;   // the preferences window's control, "" for none
  const char* through;
  Road road = Road::Stored;
};

// The 40 entries in catalog order; QVSpeedTestSpeedBracket is entered a second time after
// QVSendCookiesOption, and the second record replaces the first at its first place.
// clang-format off
constexpr Entry kEntries[]{
    {"QVMainListBackground", colour(0xFFFFFF), Live::Holder, &PrefsRun::Background, "", "", "Swatch2", "Hue"},
    {"QVMainListAlternateColor", colour(0xF1F5FA), Live::Holder, &PrefsRun::Alternate, "", "", "Swatch1", "Hue"},
    {"QVMainListTextColor", colour(0x000000), Live::Holder, &PrefsRun::ListTextColor, "", "", "Swatch3", "Hue"},
    {"QVMainListTextSize", integer(11), Live::MainControl, nullptr, "Bookmarks", "TextSize", "BookmarkSize", "Text"},
    {"QVMainListTextFont", text("Lucida Grande"), Live::MainControl, nullptr, "Bookmarks", "TextFont", "Popunder", "Caption", Road::Preview},
    {"QVMainListDefaultRowHeight", integer(18), Live::MainControl, nullptr, "Bookmarks", "DefaultRowHeight", "editfield99", "Text"},
    {"QVDownloadShellPath", nothing(), Live::None, nullptr, "", "", "EditField23", "Text"},
    {"QVDownloadAcceleration", boolean(true), Live::None, nullptr, "", "", "Switchex1", "Value"},
    {"QVMaximumRedirects", integer(10), Live::None, nullptr, "", "", "EditField20", "Text"},
    {"QVLimitHTTPRedirects", boolean(true), Live::None, nullptr, "", "", "CheckBox76", "Value"},
    {"QVAutoretDataCutoff", boolean(true), Live::None, nullptr, "", "", "CheckBox94", "Value"},
    {"QVAutoretDataCutoffValue", integer(64), Live::None, nullptr, "", "", "EditField2", "Text"},
    {"QVMainWindowTitle", text("Zol Tarnquill"), Live::MainWindow, nullptr, "", "Title", "EditField16", "Text"},
    {"QVUserAgentString", text("Zol Tarnquill/0.4 (Macintosh; N; Mac OS X)"), Live::None, nullptr, "", "", "EditField17", "Text"},
    {"QVSendUserAgentString", boolean(true), Live::None, nullptr, "", "", "CheckBox72", "Value"},
    {"QVAccelerationTreshold%", integer(70), Live::None, nullptr, "", "", "Percentage", "Text"},
    {"QVAccelerationTresholdState", boolean(true), Live::None, nullptr, "", "", "CheckBox17", "Value"},
    {"QVMainWindowPosition", text("300 200 650 550"), Live::None, nullptr, "", "", "", ""},
    {"QVRememberWindowPosition", boolean(true), Live::None, nullptr, "", "", "CtrlRemember", "Value"},
    {"QVMainWindowLiveResize", boolean(true), Live::MainWindow, nullptr, "", "LiveResize", "CtrlLiveresize", "Value", Road::Preview},
    {"QVActiveTabColor", colour(0x555F70), Live::MainControl, nullptr, "RoundBKG", "Kolor", "Swatch4", "Hue"},
    {"QVInactiveTabColor", colour(0xEEEEEE), Live::None, nullptr, "", "", "Swatch5", "Hue", Road::Tabs},
    {"QVRememberLastTab", boolean(true), Live::None, nullptr, "", "", "CheckBox82", "Value"},
    {"QVLastSelectedTab", text("Bookmarks"), Live::None, nullptr, "", "", "", ""},
    {"QVShowTabLink", boolean(true), Live::MainControl, nullptr, "TabLink", "Visible", "CheckBox28", "Value"},
    {"QVMaxDownloadConnections", integer(4), Live::None, nullptr, "", "Value", "BConnections", "Text"},
    {"QVMaxBookmarkConnections", integer(4), Live::Holder, &PrefsRun::Maxbookmarks, "", "Value", "BConnections", "Text"},
    {"QVManualBookmarkEntry", boolean(false), Live::None, nullptr, "", "", "Dryrunvalue", ""},
    {"QVDisplayFavicons", boolean(true), Live::Holder, &PrefsRun::Showfavicons, "", "Value", "CheckBox30", "Value"},
    {"QVShowHotzoneLinks", boolean(true), Live::Holder, &PrefsRun::Showlinks, "", "Value", "RowDisplay", "Value"},
    {"QVUseGenericFavicons", boolean(false), Live::Holder, &PrefsRun::Usegen, "", "Value", "FaviGeneric", "Value"},
    {"QVSpeedTestSpeedBracket", text("0"), Live::None, nullptr, "", "Value", "PopupMenu32", "ListIndex"},
    {"QVSpeedTestCity", text("0"), Live::None, nullptr, "", "Value", "PopupMenu29", "ListIndex"},
    {"QVMaximumDownloadSpeed", text("28"), Live::None, nullptr, "", "Value", "Slider1", "Value"},
    {"QVSendCookiesOption", text("Listed Only"), Live::None, nullptr, "", "", "Sendkukis", "Text"},
    {"QVSpeedTestSpeedBracket", text("0"), Live::None, nullptr, "", "Value", "PopupMenu32", "ListIndex"},
    {"QVTransperancyValue", integer(1), Live::None, nullptr, "", "", "", ""},
    {"QVTransperancyPosition", integer(100), Live::MainWindow, nullptr, "", "Transparency", "Transparency", "Value", Road::Preview},
    {"QVBoosterSegments", integer(6), Live::None, nullptr, "", "", "textfield", "Text"},
    {"QVCategoriesBackroundColor", colour(0xD1D7E2), Live::Holder, &PrefsRun::CategoriesBKG, "", "", "Swatch6", "Hue"},
};
// clang-format on

// The ranges of the numbers the preferences window's fields edit. The connection count's
// field edits both connection keys.
struct Bounds {
  const char* key;
  int low;
  int high;
};
// Both bounds are allowed values. A key missing here has no range, and BringIntoRange() then
// leaves its value alone.
constexpr Bounds kRanges[] = {
    {"QVMainListTextSize", 9, 32},         {"QVMainListDefaultRowHeight", 9, 32}, {"QVMaximumRedirects", 1, 25},
    {"QVAutoretDataCutoffValue", 1, 1024}, {"QVAccelerationTreshold%", 10, 95},   {"QVMaxDownloadConnections", 1, 50},
    {"QVMaxBookmarkConnections", 1, 50},   {"QVBoosterSegments", 1, 15},
};

std::optional<NumberRange> rangeOf(const char* key) {
  for (const Bounds& b : kRanges) {
    // This comparison minds letter case, unlike the dictionary's, so a key in kRanges must be
    // spelled exactly as in kEntries or its range is silently not found.
    if (qstrcmp(b.key, key) == 0) return NumberRange::Of(b.low, b.high);
  }
  return std::nullopt;
}

// The default of an entry. The download folder: the Desktop as a plain path (no shell
// escaping: nothing here ever goes through a shell), without a closing "/", since the
// launcher appends "/" and the file name.
QVariant defaultOf(const Entry& e) {
  if (qstrcmp(e.key, "QVDownloadShellPath") == 0) return QDir::cleanPath(platform::desktopFolder());
  return valueOf(e.byDefault);
}

// Cuts toward zero, 3.9 to 3 and -3.9 to -3, and stops at the ends of int: 3e9 gives 2147483647.
// The bounds are tested before the cast because casting a double outside int's range is undefined
// behaviour. NaN would pass both tests, so callers must rule it out first, as ToInteger() does
// with isfinite.
int truncateToInt(double d) {
  if (d >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (d <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(d);
}

}  // namespace

// Searches the constant table rather than the catalog, so it also answers before Setup() has run.
// It ignores letter case, as the dictionary does. For the key entered twice the first entry
// answers; the two entries must stay alike, since the record Setup() keeps comes from the second.
QVariant DefaultOf(const QString& key) {
  for (const Entry& e : kEntries) {
    if (key.compare(QLatin1String(e.key), Qt::CaseInsensitive) == 0) return defaultOf(e);
  }
  return {};
}

bool BringIntoRange(Options& record) {
  if (!record.Range) return false;
  // A text that is no number at all is of another kind: it takes the default where it is used.
  bool number = false;
  // Just the flag matters here; the converted number is dropped. The whole text must be a number,
  // so "12abc" stops at the next line, although Bring() would read the 12 it begins with.
  ToSingle(record.Value, 0, &number);
  if (!number) return false;
  const QString text = Text(record.Value);
  const QString brought = record.Range->Bring(text);
  // Comparing texts lets a value within the range keep its type: an integer 11 stays an integer. A
  // changed one becomes text: with the range 9 to 32, "100" becomes "32" and an integer 5 becomes
  // "9".
  if (brought == text) return false;
  record.Value = brought;
  return true;
}

// Records keep the holder they were given in Setup(), so holders made here reach a record once
// Setup() binds it to them. Called alone, it would leave the records delivering into the old
// holders while readers look at the new ones.
void Instantiate() {
  PrefsRun& run = PrefsRun::get();
  for (Holder* holder : {&run.Alternate, &run.Background, &run.ListTextColor, &run.Showfavicons, &run.Showlinks,
                         &run.Usegen, &run.Maxbookmarks, &run.CategoriesBKG})
    *holder = std::make_shared<Objective>();
}

// Gives every record its default and bindings but leaves Value invalid; reading the file, or the
// fallback in Prefsread(), fills it. Values held by an earlier catalog are gone after this.
void Setup() {
  PrefsRun& run = PrefsRun::get();
  run.Masterprefs = std::make_shared<Catalog>();
  run.Controls = std::make_shared<Dictionary<QString>>();
  // Must come before the loop, which copies the holders' pointers into the records.
  Instantiate();
  for (const Entry& e : kEntries) {
    auto record = std::make_shared<Options>();
    switch (e.live) {
      case Live::None:
        break;
      case Live::Holder:
        // Copies the shared pointer, not the value: record and run point to the same Objective, so
        // what Deliver() writes is what readers of the run's holder see.
        record->Objekt = run.*e.holder;
        break;
      case Live::MainWindow:
        record->Objekt = Follower{};
        break;
      case Live::MainControl:
        record->Objekt = Follower{QString::fromLatin1(e.control)};
        break;
    }
    record->Modify = QString::fromLatin1(e.modify);
    record->Through = QString::fromLatin1(e.through);
    record->Default = defaultOf(e);
    record->Preview = e.road == Road::Preview;
    record->RebuildsTabs = e.road == Road::Tabs;
    record->Range = rangeOf(e.key);
    // One control maps to one key, and a later entry replaces an earlier one. BConnections, named
    // by two entries, ends up at QVMaxBookmarkConnections, so code that must also reach
    // QVMaxDownloadConnections can't find it through this map.
    if (*e.widget) run.Controls->Insert(QString::fromLatin1(e.widget), QString::fromLatin1(e.key));
    run.Masterprefs->Insert(QString::fromLatin1(e.key), record);
  }
  // The fixed frame's fields move the main window while they are edited; the frame they give
  // is never stored.
  run.Previews = std::make_shared<Catalog>();
  // These records are kept out of Masterprefs, so the loop in Prefsread() doesn't deliver them.
  // They have no default and no range.
  for (const auto& [field, side] : {std::pair{"WinTop", "Top"}, std::pair{"WinLeft", "Left"},
                                    std::pair{"WinWidth", "Width"}, std::pair{"WinHeight", "Height"}}) {
    auto record = std::make_shared<Options>();
    record->Objekt = Follower{};
    record->Modify = QString::fromLatin1(side);
    record->Through = QStringLiteral("Text");
    record->Preview = true;
    run.Previews->Insert(QString::fromLatin1(field), record);
  }
}

// The new value must be in the record before this call: the holder copies it from there, and the
// announcement carries the key alone.
void Deliver(const QString& key, Options& record, bool update) {
  if (const Holder* holder = std::get_if<Holder>(&record.Objekt)) {
    if (!*holder) return;
    (*holder)->Value = record.Value;  // copy
    // The main lists' painting reads the holders.
    if (update && MainView::exists()) {
      MainView& main = MainView::get();
      if (main.Bookmarks) main.Bookmarks->redraw();
      if (main.Categories) main.Categories->redraw();
    }
    // Holder keys end here without an announcement; their readers pick the value up from the
    // holder.
    return;
  }
  const Follower* follower = std::get_if<Follower>(&record.Objekt);
  // A monostate target, as QVMaximumRedirects has, needs no delivery; its value is read from the
  // record.
  if (!follower) return;
  // The window itself follows the controls that preview it (live resizing, transparency);
  // its title takes its value when the file is read again.
  if (update && follower->Control.isEmpty() && !record.Preview) return;
  emit Store::get().changed(key);
}

void Prefsread(bool reload) {
  if (reload) {
    if (!Readfile()) {
      if (!Readfile()) {
        // The file can neither be read nor made again: the run goes on with the defaults.
        Setup();
        // Setup() has just left every Value invalid. The defaults go in as text, the form a read
        // of the file gives, so colour 0xFFFFFF is stored as "&h00FFFFFF".
        for (int i = 0; i < Masterprefs()->Count(); ++i) {
          Options& record = *Masterprefs()->At(i);
          record.Value = Text(record.Default);
        }
      }
    }
  }
  // The catalog is looked up anew on each turn, since it may be null and receivers of the
  // announcement run inside Deliver().
  for (int i = 0; Masterprefs() && i <= Masterprefs()->Count() - 1; ++i) {
    const QString key = Masterprefs()->Key(i);
    // The copied key and shared pointer keep the record alive through Deliver(), even if a
    // receiver replaces the catalog meanwhile.
    const std::shared_ptr<Options> record = Masterprefs()->At(i);
    Deliver(key, *record, false);
  }
}

QVariant Getprefs(const QString& key) {
  if (!Masterprefs()) return {};
  const auto* record = Masterprefs()->Find(key);
  if (!record) {
    // Every caller passes a literal key: another name is a mistake in the calling code.
    qWarning("Cache::Getprefs: no preference key \"%s\"", qPrintable(key));
    // An unknown key and a catalog not yet built both give an invalid value, which the typed
    // getters turn into their fallback.
    return {};
  }
  return (*record)->Value;
}

// ---- Text forms ----

QString Text(const QVariant& value) {
  if (!value.isValid()) return QString();
  switch (value.typeId()) {
    case QMetaType::QString:
      return value.toString();
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QColor: {
      const QColor c = value.value<QColor>().toRgb();
      // Two padded digits for each part and a fixed 00 in front, so alpha is lost: red 85, green
      // 95, blue 112 gives "&h00555F70". ToColor() reads this form back.
      return QString::asprintf("&h00%02X%02X%02X", c.red(), c.green(), c.blue());
    }
    case QMetaType::Float:
    case QMetaType::Double: {
      // Narrowed to float first, so the shortest text is sought for single precision: 0.1 comes
      // out as "0.1" and not with the digits of its double expansion.
      const float f = value.typeId() == QMetaType::Float ? value.value<float>() : float(value.toDouble());
      char buffer[64];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
      // to_chars writes no closing zero, so the length comes from its end pointer. It also ignores
      // the locale, which keeps "." as the decimal sign.
      return QString::fromLatin1(buffer, int(result.ptr - buffer));
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
      return QString::number(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      // Separate from the signed types, because values above the signed 64-bit maximum would come
      // out negative there.
      return QString::number(value.toULongLong());
    case QMetaType::QByteArray:
      return QString::fromUtf8(value.toByteArray());
    default:
      return value.toString();
  }
}

bool ToBoolean(const QVariant& value, bool fallback, bool* ok) {
  bool good = true;
  bool result = fallback;
  switch (value.typeId()) {
    case QMetaType::Bool:
      result = value.toBool();
      break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      result = value.toLongLong() != 0;
      break;
    case QMetaType::QString: {
      const QString t = value.toString().trimmed();
      // Of number texts just "1" and "0" count: the text "2" gives the fallback, while an integer
      // 2 is true.
      if (t.compare("True", Qt::CaseInsensitive) == 0 || t == "1") {
        result = true;
      } else if (t.compare("False", Qt::CaseInsensitive) == 0 || t == "0") {
        result = false;
      } else {
        good = false;
      }
      break;
    }
    default:
      good = false;
  }
  if (ok) *ok = good;
  return good ? result : fallback;
}

int ToInteger(const QVariant& value, int fallback, bool* ok) {
  bool good = true;
  int result = fallback;
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      // Going through double lets one function clamp every integer type: an unsigned 4294967295
      // becomes 2147483647.
      result = truncateToInt(value.toDouble());
      break;
    case QMetaType::Bool:
      result = value.toBool() ? 1 : 0;
      break;
    case QMetaType::Float:
    case QMetaType::Double: {
      const double d = value.toDouble();
      good = std::isfinite(d);
      if (good) result = truncateToInt(d);
      break;
    }
    case QMetaType::QColor:
      // The mask removes the alpha byte, so opaque red gives 0xFF0000 and matches the form of the
      // catalog's colours.
      result = int(value.value<QColor>().rgb() & 0xFFFFFF);
      break;
    case QMetaType::QString: {
      const QString t = value.toString().trimmed();
      bool parsed = false;
      const int i = t.toInt(&parsed);
      if (parsed) {
        result = i;
      } else {
        // Reached by fractions and by whole numbers too large for int: "11.7" gives 11 and
        // "3000000000" gives 2147483647.
        const double d = t.toDouble(&parsed);
        good = parsed && std::isfinite(d);
        if (good) result = truncateToInt(d);
      }
      break;
    }
    default:
      good = false;
  }
  if (ok) *ok = good;
  return good ? result : fallback;
}

float ToSingle(const QVariant& value, float fallback, bool* ok) {
  bool good = true;
  double result = fallback;
  switch (value.typeId()) {
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      result = value.toDouble();
      break;
    case QMetaType::QString:
      // A failed parse clears `good`, so its 0 isn't returned; the fallback is.
      result = value.toString().trimmed().toDouble(&good);
      break;
    default:
      good = false;
  }
  // Qt parses the texts "inf" and "nan" successfully, so they are turned away here. A Boolean is
  // no number in this function, unlike in ToInteger().
  good = good && std::isfinite(result);
  if (ok) *ok = good;
  return good ? float(result) : fallback;
}

QColor ToColor(const QVariant& value, const QColor& fallback, bool* ok) {
  bool good = false;
  QColor result = fallback;
  switch (value.typeId()) {
    case QMetaType::QColor:
      result = value.value<QColor>();
      good = result.isValid();
      break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      result = QColor::fromRgb(QRgb(value.toLongLong() & 0xFFFFFF));
      good = true;
      break;
    case QMetaType::QString: {
      const QString t = value.toString().trimmed();
      // At most eight hex digits after "&h", which is what fits in a uint. The mask below then
      // drops the top byte, so "&h00D1D7E2" gives 0xD1D7E2.
      if (t.startsWith("&h", Qt::CaseInsensitive) && t.size() > 2 && t.size() <= 10) {
        const uint rgb = t.mid(2).toUInt(&good, 16);
        if (good) result = QColor::fromRgb(QRgb(rgb & 0xFFFFFF));
      } else if (t.startsWith('#') && (t.size() == 7 || t.size() == 4)) {
        result = QColor(t);
        good = result.isValid();
      }
      break;
    }
    default:
      break;
  }
  if (ok) *ok = good;
  return good ? result.toRgb() : fallback;
}

// DefaultOf() doesn't need the catalog, so these getters give the key's default even before
// Setup(). For a name that is no key both steps are empty and the conversion's own fallback
// remains: false, 0 or black.
bool GetBoolean(const QString& key) { return ToBoolean(Getprefs(key), ToBoolean(DefaultOf(key))); }
int GetInteger(const QString& key) { return ToInteger(Getprefs(key), ToInteger(DefaultOf(key))); }

bool HeldBoolean(const Holder& holder, const QString& key) {
  bool ok = false;
  // `ok` stays false when the holder is null or its value invalid, because && stops before the
  // conversion. The next line then reads the key itself.
  const bool value = holder && holder->Value.isValid() && ToBoolean(holder->Value, false, &ok);
  return ok ? value : GetBoolean(key);
}

int HeldInteger(const Holder& holder, const QString& key) {
  bool ok = false;
  const int value = holder && holder->Value.isValid() ? ToInteger(holder->Value, 0, &ok) : 0;
  return ok ? value : GetInteger(key);
}
float GetSingle(const QString& key) { return ToSingle(Getprefs(key), ToSingle(DefaultOf(key))); }
QColor GetColor(const QString& key) { return ToColor(Getprefs(key), ToColor(DefaultOf(key))); }
QString GetText(const QString& key) {
  const QVariant v = Getprefs(key);
  // Just an invalid value takes the default; a stored empty text is valid and is returned empty.
  return v.isValid() ? Text(v) : Text(DefaultOf(key));
}

}  // namespace zol::Cache

namespace zol {

// Each bound is kept twice: as a double for comparing and as the text put in its place.
NumberRange NumberRange::Of(int low, int high) {
  return {double(low), QString::number(low), double(high), QString::number(high)};
}

QString NumberRange::Bring(const QString& text) const {
  QString brought = text;
  if (Additions::Val(brought) < Low) brought = LowText;
  // Reads `brought` again, so a text just raised to LowText is checked against High too. With 9 to
  // 32, "5" gives "9", "40" gives "32", and "32" stands.
  if (Additions::Val(brought) > High) brought = HighText;
  return brought;
}

}  // namespace zol
