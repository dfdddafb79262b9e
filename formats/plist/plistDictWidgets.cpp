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
  const QVariant index = control->property("controlIndex");
  return control->objectName() + u'.' + QString::number(index.isValid() ? index.toInt() : -1);
}

// The text of the selected row's first column, as a list box's Text reads.
QString listboxText(const QTreeWidget* listbox) {
  const QList<QTreeWidgetItem*> selected = listbox->selectedItems();
  return selected.isEmpty() ? QString() : selected.first()->text(0);
}

// Texts compared as the original platform compared them, ignoring letter case.
bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void selectRow(QTreeWidget* listbox, int row) {
  if (QTreeWidgetItem* item = listbox->topLevelItem(row)) {
    listbox->setCurrentItem(item);
    item->setSelected(true);
  }
}

void storeWindow(plistDict& record, QWidget* window) {
  const QRect frame = window->geometry();
  record.SetString(QStringLiteral("windowName"), window->windowTitle());
  if (!record.Exists(QStringLiteral("WindowPos"))) record.AddChild(QStringLiteral("WindowPos"));
  const plistDict::Ref position = record.child(QStringLiteral("WindowPos"));
  position->SetInteger(QStringLiteral("left"), frame.x());
  position->SetInteger(QStringLiteral("top"), frame.y());
  position->SetInteger(QStringLiteral("width"), frame.width());
  position->SetInteger(QStringLiteral("height"), frame.height());
}

}  // namespace

void plistDict::SetWindow(const QString& key, QWidget* window) {
  if (!window) return;
  if (!Exists(key)) AddChild(key);
  const Ref record = recordNode(key);
  if (!record) return;
  searched.insert(key, false);
  storeWindow(*record, window);
}

void plistDict::GetWindow(const QString& key, QWidget* window) {
  if (!window) return;
  if (!Exists(key)) SetWindow(key, window);
  const Ref record = recordNode(key);
  if (!record) return;
  const QString title = record->GetString(QStringLiteral("windowName"));
  const Ref position = record->child(QStringLiteral("WindowPos"));
  const int left = position->GetInteger(QStringLiteral("left"));
  const int top = position->GetInteger(QStringLiteral("top"));
  const int width = position->GetInteger(QStringLiteral("width"));
  const int height = position->GetInteger(QStringLiteral("height"));
  window->setWindowTitle(title);
  window->setGeometry(left, top, width, height);
}

void plistDict::AppendWindow(QWidget* window) {
  if (!window || !CheckArray()) return;
  AppendDict();
  storeWindow(*children.last(), window);
}

void plistDict::SetEditField(QLineEdit* field) {
  if (field) SetString(field->objectName(), field->text());
}

void plistDict::GetEditField(QLineEdit* field) {
  if (field) field->setText(GetString(field->objectName(), field->text()));
}

void plistDict::SetStaticText(QLabel* label) {
  if (label) SetString(label->objectName(), label->text());
}

void plistDict::GetStaticText(QLabel* label) {
  if (label) label->setText(GetString(label->objectName(), label->text()));
}

void plistDict::SetCheckbox(QCheckBox* checkbox) {
  if (checkbox) SetBoolean(checkbox->objectName(), checkbox->isChecked());
}

void plistDict::GetCheckbox(QCheckBox* checkbox) {
  if (checkbox) checkbox->setChecked(GetBoolean(checkbox->objectName(), checkbox->isChecked()));
}

void plistDict::SetRadio(QRadioButton* radio) {
  if (radio) SetBoolean(radio->objectName(), radio->isChecked());
}

void plistDict::GetRadio(QRadioButton* radio) {
  if (radio) radio->setChecked(GetBoolean(radio->objectName(), radio->isChecked()));
}

void plistDict::SetListbox(QTreeWidget* listbox) {
  if (!listbox) return;
  storeListRecord(controlKey(listbox), listboxText(listbox), listbox->topLevelItemCount(), listbox->columnCount(),
                  [listbox](int row, int column) { return listbox->topLevelItem(row)->text(column); });
}

void plistDict::SetPopup(QComboBox* popup) {
  if (!popup) return;
  storeListRecord(controlKey(popup), popup->currentText(), popup->count(), 1,
                  [popup](int row, int) { return popup->itemText(row); });
}

void plistDict::GetListbox(QTreeWidget* listbox, bool select) {
  if (!listbox) return;
  const QString key = controlKey(listbox);
  if (!Exists(key)) SetListbox(listbox);
  const Ref record = recordNode(key);
  if (!record) return;
  const QString defaultText = record->GetString(QStringLiteral("default"));
  const Ref elements = record->child(QStringLiteral("elements"));
  const int columns = listbox->columnCount();
  for (int position = 0; position <= elements->count() - 1; ++position) {
    const int row = position;
    if (columns < 2) {
      const QString text = elements->GetString(QString::number(position));
      auto* item = new QTreeWidgetItem(listbox);
      item->setText(0, text);
      if (select && sameText(text, defaultText)) selectRow(listbox, row);
    } else {
      new QTreeWidgetItem(listbox);
      // A row stored from a one-column list has no cells to read: it stays empty.
      const Ref stored = elements->index(position);
      QTreeWidgetItem* item = listbox->topLevelItem(row);
      for (int column = 0; stored && item && column <= stored->count() - 1; ++column) {
        if (column < columns) item->setText(column, stored->GetString(QString::number(column)));
      }
      // The stored text is the selected row's first column.
      if (select && item && !defaultText.isEmpty() && sameText(item->text(0), defaultText)) selectRow(listbox, row);
    }
    plistPause();
  }
}

void plistDict::GetPopup(QComboBox* popup, bool select) {
  if (!popup) return;
  const QString key = controlKey(popup);
  if (!Exists(key)) SetPopup(popup);
  const Ref record = recordNode(key);
  if (!record) return;
  const QString defaultText = record->GetString(QStringLiteral("default"));
  const Ref elements = record->child(QStringLiteral("elements"));
  for (int position = 0; position <= elements->count() - 1; ++position) {
    const QString text = elements->GetString(QString::number(position));
    popup->addItem(text);
    if (select && sameText(text, defaultText)) popup->setCurrentIndex(position);
    plistPause();
  }
}

void plistDict::AppendListbox(QTreeWidget* listbox) {
  if (listbox && CheckArray()) SetListbox(listbox);
}

void plistDict::AppendPopup(QComboBox* popup) {
  if (popup && CheckArray()) SetPopup(popup);
}

}  // namespace zol
