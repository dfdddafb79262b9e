#pragma once

// The preference store's binding to the windows: the preferences window's controls in the
// modes "Show", "Modify", "Update" and "Revert", and the main window following the store.

#include "prefs/Cache.h"

#include <QPointer>

#include <functional>
#include <initializer_list>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;

namespace zol {

class ListBox;
class Switchex;
class Undertab;

namespace Cache {

// The main window follows the store from now on: the window itself and the given controls
// (known by their names) take the values of the keys whose live target they are, and the
// store gets the window's frame and opacity through MainHook.
void FollowMainWindow(QWidget& window, std::initializer_list<QObject*> controls);
// The object that a record's live target stands for now; null for none.
QObject* LiveTarget(const Options& record);

// "Show": every bound control of the preferences window gets its record's value.
void Prefshow();
// "Modify": the control (every bound control when null) gives its value to its record.
void Prefsmod(QWidget* control = nullptr);
// "Modify" then "Update" for one bound control; nothing while Settings.Releasing.
void Prefsupdate(QWidget* control);
// "Revert": the record's default into the control; with apply, then Prefsupdate.
void Prefrevert(QWidget* control, bool apply);

// The range of the number a bound field edits; none for any other control.
std::optional<NumberRange> RangeOf(const QWidget* control);
// A bound number field's text brought into its key's range; true when the text changed.
bool BringIntoRange(QLineEdit* field);

// The icon collection's installation shown in a progress bar and a label (either may be null);
// `stopped` ends it before the next item.
void ExpandIcons(QProgressBar* progress, QLabel* label, const std::function<bool()>& stopped = {});

// The accessors and their scratch state: one function per kind of control reads or writes
// one named property of the object in its target field.
namespace Types {
extern QString Type;
extern QVariant Value;
extern QPointer<ListBox> VListbox;
extern QPointer<QLineEdit> VEditField;
extern Holder VObjective;
extern QPointer<Switchex> VSwitch;
extern QPointer<QCheckBox> VCheckbox;
extern QPointer<QWidget> VWindow;
extern QPointer<QRadioButton> VRadio;
extern QPointer<QPushButton> VBevel;
extern QPointer<Undertab> VRectangle;
extern QPointer<QLabel> VStatic;
extern QPointer<QComboBox> VPopup;
extern QPointer<QSlider> VSlider;
extern QPointer<QLabel> VStaticText;

// Sets Type and Value from the record for the mode word.
void Upsetter(const Options& record, const QString& mode);
QVariant FListbox(const Options& record, const QString& mode);
QVariant FEditField(const Options& record, const QString& mode);
QVariant FSwitch(const Options& record, const QString& mode);
QVariant FCheckbox(const Options& record, const QString& mode);
QVariant FWindow(const Options& record, const QString& mode);
QVariant FRadio(const Options& record, const QString& mode);
QVariant FBevel(const Options& record, const QString& mode);
QVariant FRectangle(const Options& record, const QString& mode);
QVariant FStatic(const Options& record, const QString& mode);
QVariant FPopup(const Options& record, const QString& mode);
QVariant FSlider(const Options& record, const QString& mode);
QVariant FStaticText(const Options& record, const QString& mode);
// Empties the scratch state.
void Reset();
}  // namespace Types

}  // namespace Cache
}  // namespace zol
