#pragma once

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QString;
class QTreeWidget;
class QWidget;

namespace zol {

class plistDict;

// The records of windows and controls in a property-list node: the one part of property lists
// that needs Qt Widgets, in the library zol_plist_widgets, so that the dictionaries themselves
// stay on the engines' side. A control's name is its objectName, its index the property
// "controlIndex" (-1 when it has none).
namespace plistWidgets {

void SetWindow(plistDict& node, const QString& key, QWidget* window);
void GetWindow(plistDict& node, const QString& key, QWidget* window);
void AppendWindow(plistDict& node, QWidget* window);
void SetListbox(plistDict& node, QTreeWidget* listbox);
void SetPopup(plistDict& node, QComboBox* popup);
void GetListbox(plistDict& node, QTreeWidget* listbox, bool select);
void GetPopup(plistDict& node, QComboBox* popup, bool select);
void AppendListbox(plistDict& node, QTreeWidget* listbox);
void AppendPopup(plistDict& node, QComboBox* popup);
void SetEditField(plistDict& node, QLineEdit* field);
void GetEditField(plistDict& node, QLineEdit* field);
void GetCheckbox(plistDict& node, QCheckBox* checkbox);
void SetCheckbox(plistDict& node, QCheckBox* checkbox);
void SetStaticText(plistDict& node, QLabel* label);
void GetStaticText(plistDict& node, QLabel* label);
void SetRadio(plistDict& node, QRadioButton* radio);
void GetRadio(plistDict& node, QRadioButton* radio);

}  // namespace plistWidgets

}  // namespace zol
