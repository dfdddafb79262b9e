#pragma once

// The preference store: the catalog of 39 preference keys with their
// defaults, live targets and preferences-window controls; the preferences file; the five
// binding modes; the installation of the icon collection.

#include <QColor>
#include <QDomDocument>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace zol {

// The value holder: carries a live preference value that other code reads at each use.
class Objective {
 public:
  QVariant Value;
};
using Holder = std::shared_ptr<Objective>;

// A live target in a window: the main window's control of this name, or the main window
// itself for an empty name. The window follows the store's announcements of the key.
struct Follower {
  QString Control;
};

// A live target: nothing, the main window or one of its controls, or a value holder.
using Target = std::variant<std::monostate, Follower, Holder>;

// The range of a number that a field edits. The number of a text is the one it begins with
// (0 for none); below Low the text becomes LowText, then, read again, above High it becomes
// HighText. A number on a bound stands, and a text within the range stays exactly as it is.
struct NumberRange {
  double Low = 0;
  QString LowText;
  double High = 0;
  QString HighText;
  // The bounds themselves as the replacements.
  static NumberRange Of(int low, int high);
  QString Bring(const QString& text) const;
};

// The binding record of one preference key.
class Options {
 public:
  QVariant Default;  // typed: a colour, an integer, a Boolean or a text
  QVariant Value;    // nothing until the file is read; then its text, or a typed value
  Target Objekt;     // the live target
  QString Modify;    // the live target's property that receives the value
  QString Through;   // the preferences-window control's property that shows it
  // The live target previews the control: every change of the control reaches it at once,
  // also while the preferences window is releasing, and the record takes the value at Save.
  bool Preview = false;
  // The main window's tabs read the value from the record: an update rebuilds them.
  bool RebuildsTabs = false;
  // The range of a key whose control is a number field; its value is kept within it.
  std::optional<NumberRange> Range;
};

// A dictionary with text keys that compares them ignoring letter case and enumerates them
// in the order of their first insertion; a key inserted again keeps its first place.
template <typename T>
class Dictionary {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  bool HasKey(const QString& key) const { return index_.contains(key.toCaseFolded()); }
  // The i-th key and value, in enumeration order.
  const QString& Key(int i) const { return items_.at(static_cast<size_t>(i)).first; }
  T& At(int i) { return items_.at(static_cast<size_t>(i)).second; }
  const T& At(int i) const { return items_.at(static_cast<size_t>(i)).second; }
  // The value of a key, nullptr when the key is missing.
  T* Find(const QString& key) {
    const auto it = index_.constFind(key.toCaseFolded());
    return it == index_.constEnd() ? nullptr : &items_[static_cast<size_t>(*it)].second;
  }
  const T* Find(const QString& key) const { return const_cast<Dictionary*>(this)->Find(key); }
  void Insert(const QString& key, T value) {
    const QString folded = key.toCaseFolded();
    const auto it = index_.constFind(folded);
    if (it != index_.constEnd()) {
      items_[static_cast<size_t>(*it)].second = std::move(value);
      return;
    }
    index_.insert(folded, Count());
    items_.emplace_back(key, std::move(value));
  }

 private:
  std::vector<std::pair<QString, T>> items_;
  QHash<QString, int> index_;
};

using Catalog = Dictionary<std::shared_ptr<Options>>;

namespace Cache {

// ---- The catalog and the value holders ----

// Announces the keys whose live target is a window; the windows connect to it.
class Store : public QObject {
  Q_OBJECT

 public:
  // The run's store: windows of a later run connect to that run's.
  static Store& get();

 signals:
  // The key's value was read or updated: the windows that show it take the record's Value.
  void changed(const QString& key);
};

// What the store needs of the main window, handed in by the window when it is made: its
// frame, the placing of a frame onto the screen, its opacity. A member left empty stands for
// a main window that cannot give it.
struct MainFrame {
  std::function<QRect()> Frame;
  std::function<void(const QRect&)> Place;
  std::function<double()> Opacity;
};

// What the preference store holds for one run. Made on first use; Reset() ends it, and the
// run's reset (EngineStart::ResetRun) ends it before the application does, so nothing of it is
// left for the process's end, when the window system may be gone.
class PrefsRun {
 public:
  static PrefsRun& get();
  static bool exists();

  // The catalog, key to binding record; null until the first Setup, replaced by every Setup.
  std::shared_ptr<Catalog> Masterprefs;
  // Control name of the preferences window to key; null until the first Setup.
  std::shared_ptr<Dictionary<QString>> Controls;
  // Controls of the preferences window that preview the main window without a key of their
  // own (the fixed frame's fields), control name to record; never read from or saved to the
  // file. Null until the first Setup, replaced by every Setup.
  std::shared_ptr<Catalog> Previews;
  // The preferences file's document as last read, with the pairs the top-up appended.
  QDomDocument Propertylist;

  // The eight value holders; null until Instantiate, replaced by every Setup. Readers look
  // them up at each use.
  Holder Background;
  Holder Alternate;
  Holder ListTextColor;
  Holder CategoriesBKG;
  Holder Showfavicons;
  Holder Showlinks;
  Holder Usegen;
  Holder Maxbookmarks;

  // The icon picked in the icon chooser: [0] the picture, [1] its mask.
  std::array<QImage, 2> ChosenIcon;
  // True when the preferences file was made in this run.
  bool Newbie = false;
  // The main window's frame and opacity, handed in by the window of this run.
  MainFrame MainHook;
  // The announcements of the keys that windows show.
  Store Announcer;

 private:
  friend void Reset();
  PrefsRun() = default;
  ~PrefsRun() = default;
};

// Ends the store's run: no catalog, no holders, no file read; the next use starts afresh.
void Reset();

// The run's state under the names code reads it by.
inline std::shared_ptr<Catalog>& Masterprefs() { return PrefsRun::get().Masterprefs; }
inline std::shared_ptr<Dictionary<QString>>& Controls() { return PrefsRun::get().Controls; }
inline std::shared_ptr<Catalog>& Previews() { return PrefsRun::get().Previews; }
inline QDomDocument& Propertylist() { return PrefsRun::get().Propertylist; }
inline Holder& Background() { return PrefsRun::get().Background; }
inline Holder& Alternate() { return PrefsRun::get().Alternate; }
inline Holder& ListTextColor() { return PrefsRun::get().ListTextColor; }
inline Holder& CategoriesBKG() { return PrefsRun::get().CategoriesBKG; }
inline Holder& Showfavicons() { return PrefsRun::get().Showfavicons; }
inline Holder& Showlinks() { return PrefsRun::get().Showlinks; }
inline Holder& Usegen() { return PrefsRun::get().Usegen; }
inline Holder& Maxbookmarks() { return PrefsRun::get().Maxbookmarks; }
inline std::array<QImage, 2>& ChosenIcon() { return PrefsRun::get().ChosenIcon; }
inline bool& Newbie() { return PrefsRun::get().Newbie; }
inline MainFrame& MainHook() { return PrefsRun::get().MainHook; }

// The shaded rows' colour of three lists of other windows (F1F5FA); never changed.
inline constexpr QColor OddColor(0xF1, 0xF5, 0xFA);

// The number of catalog keys.
constexpr int kKeyCount = 39;
// The file's name in the Preferences folder, and the name a corrupt file is kept under.
inline constexpr QLatin1StringView kFileName("com.zolvane.tarnquill04.plist");
inline constexpr QLatin1StringView kCorruptName("com.zolvane.tarnquill04.plist.corrupt");
// The text that stands for an empty value in the file.
inline constexpr QLatin1StringView kNull("@QVNULL");

// Builds the catalog anew and the holders.
void Setup();
// Creates the eight value holders anew.
void Instantiate();
// The current value of a key, unchanged: after a read of the file its stored text. Empty
// before the catalog exists and for a name that is not a key.
QVariant Getprefs(const QString& key);
// The default of a key as Setup gives it (empty for a name that is not a key).
QVariant DefaultOf(const QString& key);
// Brings the record's number into the record's range, if it has one; true when it changed.
// Every number a field edits passes here before it is used from the file or written to it; a
// value that is no number is left to the default where it is used.
bool BringIntoRange(Options& record);

// ---- Text forms and conversions ----

// A value's text form: texts unchanged, integers in decimal, Booleans "True"/"False",
// colours "&h00RRGGBB", single-precision numbers in their shortest decimal with ".",
// nothing as the empty text.
QString Text(const QVariant& value);
// Conversions that read both the typed values and their text forms; ok tells whether the
// value held one, and the fallback is returned when it did not.
bool ToBoolean(const QVariant& value, bool fallback = false, bool* ok = nullptr);
int ToInteger(const QVariant& value, int fallback = 0, bool* ok = nullptr);
float ToSingle(const QVariant& value, float fallback = 0, bool* ok = nullptr);
QColor ToColor(const QVariant& value, const QColor& fallback = QColor(0, 0, 0), bool* ok = nullptr);
// The current value of a key converted; the key's default when the stored text holds no
// value of the type (a hand-edited file).
bool GetBoolean(const QString& key);
int GetInteger(const QString& key);
float GetSingle(const QString& key);
QColor GetColor(const QString& key);
QString GetText(const QString& key);
// A value holder's live value; the key's own value while the holder is unset or holds no
// value of the type.
bool HeldBoolean(const Holder& holder, const QString& key);
int HeldInteger(const Holder& holder, const QString& key);

// ---- The preferences file ----

// The file's path: the Preferences folder's "com.zolvane.tarnquill04.plist".
QString PrefsFile();
// Reads the file into the catalog; false when it was unreadable, reported and set aside.
bool Readfile();
// Appends a key/string pair with its default for the first key without a value.
void AddNode();
// Records the live window state, writes "Bookmark Icon.png" and writes the file. False when
// the file could not be written (no room): it keeps what it held, the catalog what was chosen.
bool Save();
// With "None" the frame text to store; with a frame text applies it to the main window
// (clamped onto the screen) and returns "".
QString Mainposition(const QString& frame);
// The frame text of a window's geometry: left, top, width and height in decimal, joined by
// single blanks.
QString FrameText(const QRect& geometry);

namespace Functions {
// The refresh before saving of the four values without a control, and the link icon.
void Specialprefs();
// Marks the file with Mac type "pled" and creator "TEXT" (extended attributes).
void Typeset(const QString& file);
// Reports an unreadable file and keeps it aside as ".corrupt"; false.
bool Corrupt(const QString& file);
// Builds the empty document in Propertylist, writes it as the file and sets Newbie.
void Newbase(QDomDocument& document);
}  // namespace Functions

// ---- The live targets ----

// Modes "Read" and "Update" of a record: its value to its live target. A holder is set (and
// on update the main lists redrawn); a window target is announced, but the main window's own
// title only at a read.
void Deliver(const QString& key, Options& record, bool update);

// ---- The binding modes ----

// "Read": with reload reads the file first (once more after a corrupt one); then applies
// every record to its live target.
void Prefsread(bool reload);
// ---- The icon collection installation ----

// Copies every item of the Resources' "Showcase" into the support folder's "icons"; stops
// before the next item once the program quits (App.Quitting) or `stopped` says so (the icon
// chooser's Cancel). total is told the number of items first, copied each item's number (from 1)
// and the text that names where it went. In a fiber it yields after each item (the icon
// chooser's copy); on the main stack it copies the few dozen icons in one go.
void ExpandIcons(const std::function<void(int total)>& total,
                 const std::function<void(int number, const QString& target)>& copied,
                 const std::function<bool()>& stopped = {});

}  // namespace Cache
}  // namespace zol
