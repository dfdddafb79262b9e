/*
 * Saves the state of windows and controls in a dictionary node and puts it back. Simple controls
 * become one string or boolean under their object name, windows become a dict with a title and a
 * position, and list controls become the record that storeListRecord builds. The functions that
 * read first store the widget's present state when the key is missing, and then carry on as if it
 * had been there. A null widget is ignored throughout.
 */
#include "formats/plist/plistDictWidgets.h"

#include "formats/plist/plistDict.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QWidget>

// The records of windows and controls: the part of the dictionaries that needs Qt Widgets.

namespace zol {

namespace {

// A control's key for its list record: its name, "." and its index in its control array.
QString controlKey(const QObject* control) {
  // A control without the controlIndex property gets -1, so its key looks like "list.-1", while
  // one with index 2 gives "list.2".
  const QVariant index = control->property("controlIndex");
  return control->objectName() + u'.' + QString::number(index.isValid() ? index.toInt() : -1);
}

// The text of the selected row's first column, as a list box's Text reads.
QString listboxText(const QTreeWidget* listbox) {
  const QList<QTreeWidgetItem*> selected = listbox->selectedItems();
  return selected.isEmpty() ? QString() : selected.first()->text(0);
}

// Texts compared ignoring letter case, as every name the program looks up is.
bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void selectRow(QTreeWidget* listbox, int row) {
  // topLevelItem returns null for a row that does not exist, and nothing is selected then.
  if (QTreeWidgetItem* item = listbox->topLevelItem(row)) {
    listbox->setCurrentItem(item);
    // Being current and being selected are separate states in Qt, and listboxText reads the
    // selected one.
    item->setSelected(true);
  }
}

void storeWindow(plistDict& record, QWidget* window) {
  // geometry leaves out the window frame, and so does setGeometry in GetWindow, so the stored
  // numbers fit when they are applied again.
  const QRect frame = window->geometry();
  record.SetString(QStringLiteral("windowName"), window->windowTitle());
  // An existing WindowPos is reused, so storing a window again overwrites its numbers in place.
  if (!record.Exists(QStringLiteral("WindowPos"))) record.AddChild(QStringLiteral("WindowPos"));
  const plistDict::Ref position = record.child(QStringLiteral("WindowPos"));
  position->SetInteger(QStringLiteral("left"), frame.x());
  position->SetInteger(QStringLiteral("top"), frame.y());
  position->SetInteger(QStringLiteral("width"), frame.width());
  position->SetInteger(QStringLiteral("height"), frame.height());
}

}  // namespace

namespace plistWidgets {

void SetWindow(plistDict& node, const QString& key, QWidget* window) {
  if (!window) return;
  if (!node.Exists(key)) node.AddChild(key);
  // When the key already holds a plain value there is no record to fill: recordNode sets the error
  // and the value stays as it is.
  const plistDict::Ref record = node.recordNode(key);
  if (!record) return;
  node.searched.insert(key, false);
  storeWindow(*record, window);
}

void GetWindow(plistDict& node, const QString& key, QWidget* window) {
  if (!window) return;
  // A missing record is filled from the window itself, which then gets its own title and position
  // back.
  if (!node.Exists(key)) SetWindow(node, key, window);
  const plistDict::Ref record = node.recordNode(key);
  if (!record) return;
  const QString title = record->GetString(QStringLiteral("windowName"));
  const plistDict::Ref position = record->child(QStringLiteral("WindowPos"));
  const int left = position->GetInteger(QStringLiteral("left"));
  const int top = position->GetInteger(QStringLiteral("top"));
  const int width = position->GetInteger(QStringLiteral("width"));
  const int height = position->GetInteger(QStringLiteral("height"));
  window->setWindowTitle(title);
  window->setGeometry(left, top, width, height);
}

void AppendWindow(plistDict& node, QWidget* window) {
  if (!window || !node.CheckArray()) return;
  node.AppendDict();
  // AppendDict has just registered the new item's node as the last child; CheckArray had to pass
  // first, or the last child would be some other node.
  storeWindow(*node.children.last(), window);
}

void SetEditField(plistDict& node, QLineEdit* field) {
  // The key is the bare object name, without the index that list controls add, so two such
  // controls with one name share an entry in the same node.
  if (field) node.SetString(field->objectName(), field->text());
}

void GetEditField(plistDict& node, QLineEdit* field) {
  // The present text serves as the default: under a missing key it is stored, and the field keeps
  // it.
  if (field) field->setText(node.GetString(field->objectName(), field->text()));
}

void SetStaticText(plistDict& node, QLabel* label) {
  if (label) node.SetString(label->objectName(), label->text());
}

void GetStaticText(plistDict& node, QLabel* label) {
  if (label) label->setText(node.GetString(label->objectName(), label->text()));
}

void SetCheckbox(plistDict& node, QCheckBox* checkbox) {
  if (checkbox) node.SetBoolean(checkbox->objectName(), checkbox->isChecked());
}

void GetCheckbox(plistDict& node, QCheckBox* checkbox) {
  // An entry of another type reads as false with the error set, so the box is then unchecked.
  if (checkbox) checkbox->setChecked(node.GetBoolean(checkbox->objectName(), checkbox->isChecked()));
}

void SetRadio(plistDict& node, QRadioButton* radio) {
  if (radio) node.SetBoolean(radio->objectName(), radio->isChecked());
}

void GetRadio(plistDict& node, QRadioButton* radio) {
  if (radio) radio->setChecked(node.GetBoolean(radio->objectName(), radio->isChecked()));
}

void SetListbox(plistDict& node, QTreeWidget* listbox) {
  if (!listbox) return;
  // The selected row's text becomes the record's "default", which is empty when no row is
  // selected. The lambda reads cells straight from the widget while the record is being built.
  node.storeListRecord(controlKey(listbox), listboxText(listbox), listbox->topLevelItemCount(), listbox->columnCount(),
                       [listbox](int row, int column) { return listbox->topLevelItem(row)->text(column); });
}

void SetPopup(plistDict& node, QComboBox* popup) {
  if (!popup) return;
  // Passing one column makes storeListRecord keep plain strings, which is the form GetPopup reads.
  node.storeListRecord(controlKey(popup), popup->currentText(), popup->count(), 1,
                       [popup](int row, int) { return popup->itemText(row); });
}

void GetListbox(plistDict& node, QTreeWidget* listbox, bool select) {
  if (!listbox) return;
  const QString key = controlKey(listbox);
  if (!node.Exists(key)) SetListbox(node, listbox);
  const plistDict::Ref record = node.recordNode(key);
  if (!record) return;
  const QString defaultText = record->GetString(QStringLiteral("default"));
  const plistDict::Ref elements = record->child(QStringLiteral("elements"));
  const int columns = listbox->columnCount();
  for (int position = 0; position <= elements->count() - 1; ++position) {
    // Rows are added at the end of the list box but addressed by their stored position, which
    // matches when the list box starts out empty.
    const int row = position;
    if (columns < 2) {
      const QString text = elements->GetString(QString::number(position));
      // The constructor adds the item to the tree, which then owns it.
      auto* item = new QTreeWidgetItem(listbox);
      item->setText(0, text);
      // An empty default matches a row with empty text here, unlike in the branch for several
      // columns. If several rows match, the last one ends up current.
      if (select && sameText(text, defaultText)) selectRow(listbox, row);
    } else {
      new QTreeWidgetItem(listbox);
      // A row stored from a one-column list has no cells to read: it stays empty.
      const plistDict::Ref stored = elements->index(position);
      QTreeWidgetItem* item = listbox->topLevelItem(row);
      // Stored cells beyond the widget's columns are skipped, and columns beyond the stored cells
      // stay empty.
      for (int column = 0; stored && item && column <= stored->count() - 1; ++column) {
        if (column < columns) item->setText(column, stored->GetString(QString::number(column)));
      }
      // The stored text is the selected row's first column.
      if (select && item && !defaultText.isEmpty() && sameText(item->text(0), defaultText)) selectRow(listbox, row);
    }
    plistPause();
  }
}

void GetPopup(plistDict& node, QComboBox* popup, bool select) {
  if (!popup) return;
  const QString key = controlKey(popup);
  if (!node.Exists(key)) SetPopup(node, popup);
  // The key may hold something other than a record, and then the popup is left unchanged with the
  // error set.
  const plistDict::Ref record = node.recordNode(key);
  if (!record) return;
  const QString defaultText = record->GetString(QStringLiteral("default"));
  const plistDict::Ref elements = record->child(QStringLiteral("elements"));
  for (int position = 0; position <= elements->count() - 1; ++position) {
    const QString text = elements->GetString(QString::number(position));
    popup->addItem(text);
    // Letter case is ignored, and when several items match the last one stays chosen.
    if (select && sameText(text, defaultText)) popup->setCurrentIndex(position);
    plistPause();
  }
}

void AppendListbox(plistDict& node, QTreeWidget* listbox) {
  if (listbox && node.CheckArray()) SetListbox(node, listbox);
}

void AppendPopup(plistDict& node, QComboBox* popup) {
  if (popup && node.CheckArray()) SetPopup(node, popup);
}

}  // namespace plistWidgets

}  // namespace zol
