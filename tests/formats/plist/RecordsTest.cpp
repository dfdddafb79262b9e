/*
 * Exercises the round trip of colours, window placement, widget contents and text lists through a
 * property-list tree. A test starts from the root node of its own document, stores content with
 * the Set or Append calls and checks the tree directly or as text. The Get calls then carry an
 * entry back into a widget, which finds it by object name, so the storing and the restoring widget
 * must carry the same one. Reading an absent entry is no failure in these tests: it creates one,
 * usually from the current content or the default. Refused calls report through the error state of
 * the document, which the fixture compares.
 */
#include "formats/plist/plist.h"
#include "formats/plist/plistDictWidgets.h"
#include "tests/formats/plist/PlistTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zol {
namespace {

using test::treeText;

class Records : public ::testing::Test {
 protected:
  // Compares the message as well as the flag. A test can provoke several refusals in a row without
  // resetting the flag, so only the message tells which one came last.
  void expectError(const QString& message) {
    EXPECT_TRUE(document.error);
    EXPECT_EQ(document.errorMessage, message);
  }

  // The box has no parent, so the caller owns it and the tests wrap it in a unique_ptr. The
  // controlIndex property becomes the suffix of the record's key: name "List" with index 0 is
  // stored under "List.0".
  static QTreeWidget* listbox(const char* name, int columns, int index = 0) {
    auto* box = new QTreeWidget;
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("controlIndex", index);
    box->setColumnCount(columns);
    return box;
  }

  // Constructing the item with the box as parent appends it as the last top-level row and hands
  // its ownership to the box.
  static void addRow(QTreeWidget* box, const QStringList& cells) {
    auto* item = new QTreeWidgetItem(box);
    for (int c = 0; c < cells.size(); ++c) item->setText(c, cells.at(c));
  }

  // Joins the cells of a row over the box's own column count, so an unfilled last column shows as
  // a trailing bar: two stored cells in three columns read "r0c0|r0c1|".
  static QStringList rows(const QTreeWidget* box) {
    QStringList all;
    for (int r = 0; r < box->topLevelItemCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < box->columnCount(); ++c) cells << box->topLevelItem(r)->text(c);
      all << cells.join(u'|');
    }
    return all;
  }

  // Gives -1 when nothing is selected, so a test can tell "no selection" from row 0.
  static int selectedRow(const QTreeWidget* box) {
    const QList<QTreeWidgetItem*> selected = box->selectedItems();
    return selected.isEmpty() ? -1 : box->indexOfTopLevelItem(selected.first());
  }

  plist document;
  // Bound while the fixture is constructed, so document has to stay declared before it.
  plistDict& node = *document.root;
};

TEST_F(Records, ColoursAreSixHexDigits) {
  // Small components need their leading zeros: 1, 2, 3 must give "010203", or the digit pairs
  // could not be told apart on reading.
  node.SetColor(QStringLiteral("c"), QColor(1, 2, 3));
  EXPECT_EQ(node.values.value(QStringLiteral("c")), QStringLiteral("010203"));
  node.SetColor(QStringLiteral("c"), QColor(0, 0, 0));
  EXPECT_EQ(node.values.value(QStringLiteral("c")), QStringLiteral("000000"));
  // Red and green run through 0 to 255 in opposite directions. Blue steps by 7, which shares no
  // factor with 256, so it also takes each value once, in another order: v = 100 gives (100, 155,
  // 188).
  for (int v = 0; v <= 255; ++v) {
    const QColor colour(v, 255 - v, (v * 7) % 256);
    node.SetColor(QStringLiteral("c"), colour);
    ASSERT_EQ(node.GetColor(QStringLiteral("c")), colour) << v;
  }

  // Reading an absent key returns the default and stores it as well: 10, 20, 30 becomes "0A141E".
  // With no default given, black is returned and stored.
  EXPECT_EQ(node.GetColor(QStringLiteral("new"), QColor(10, 20, 30)), QColor(10, 20, 30));
  EXPECT_EQ(node.values.value(QStringLiteral("new")), QStringLiteral("0A141E"));
  EXPECT_EQ(node.GetColor(QStringLiteral("black")), QColor(0, 0, 0));
  EXPECT_EQ(node.values.value(QStringLiteral("black")), QStringLiteral("000000"));

  // Red and green come from the first two digit pairs but blue from the last two digits of the
  // text, so twelve digits give 10, 20 and 60. With six digits both ways of counting meet.
  node.SetString(QStringLiteral("long"), QStringLiteral("102030405060"));
  EXPECT_EQ(node.GetColor(QStringLiteral("long")), QColor(0x10, 0x20, 0x60));
  node.SetString(QStringLiteral("bad"), QStringLiteral("zz"));
  EXPECT_EQ(node.GetColor(QStringLiteral("bad")), QColor(0, 0, 0));

  // A value of another type yields black, not the white passed as default, and the integer stays
  // in place.
  node.SetInteger(QStringLiteral("n"), 5);
  EXPECT_EQ(node.GetColor(QStringLiteral("n"), QColor(255, 255, 255)), QColor(0, 0, 0));
  expectError(QStringLiteral("Type Mismatch: n is a integer"));
  EXPECT_EQ(node.values.value(QStringLiteral("n")), QStringLiteral("5"));

  // Appending needs an array. The root is a dictionary and refuses, while the array accepts the
  // colour as its entry 0.
  node.AppendColor(QColor(1, 2, 3));
  expectError(QStringLiteral("root is not an array"));
  node.AddArray(QStringLiteral("colours"));
  node.child(QStringLiteral("colours"))->AppendColor(QColor(255, 0, 128));
  EXPECT_EQ(treeText(*node.child(QStringLiteral("colours"))), QStringLiteral("0 string = FF0080\n"));
}

TEST_F(Records, WindowsKeepTitlePositionAndSize) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("Main"));
  window.setGeometry(40, 50, 300, 200);
  plistWidgets::SetWindow(node, QStringLiteral("w"), &window);
  const plistDict::Ref record = node.child(QStringLiteral("w"));
  // A foreign entry in the record shows that storing again updates the record in place: it
  // survives, and the reference taken earlier sees the new geometry.
  record->SetString(QStringLiteral("extra"), QStringLiteral("kept"));
  window.setGeometry(60, 70, 320, 220);
  plistWidgets::SetWindow(node, QStringLiteral("w"), &window);
  EXPECT_EQ(treeText(*record), QStringLiteral("windowName string = Main\nWindowPos dict\n{\n  left integer = 60\n"
                                              "  top integer = 70\n  width integer = 320\n  height integer = 220\n}\n"
                                              "extra string = kept\n"));

  // Title and geometry are moved away from the stored ones, so the checks pass only if GetWindow
  // really puts them back.
  window.setWindowTitle(QStringLiteral("Changed"));
  window.setGeometry(1, 2, 330, 230);
  plistWidgets::GetWindow(node, QStringLiteral("w"), &window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Main"));
  EXPECT_EQ(window.geometry(), QRect(60, 70, 320, 220));

  QWidget other;
  other.setWindowTitle(QStringLiteral("Other"));
  other.setGeometry(5, 6, 150, 160);
  // With no record under the name, the window keeps its title and geometry and a record is created
  // from them.
  plistWidgets::GetWindow(node, QStringLiteral("fresh"), &other);
  EXPECT_EQ(other.windowTitle(), QStringLiteral("Other"));
  EXPECT_EQ(other.geometry(), QRect(5, 6, 150, 160));
  EXPECT_EQ(node.child(QStringLiteral("fresh"))->GetString(QStringLiteral("windowName")), QStringLiteral("Other"));

  // A value under the name holds no record: the window is left alone.
  node.SetString(QStringLiteral("plain"), QStringLiteral("text"));
  plistWidgets::GetWindow(node, QStringLiteral("plain"), &other);
  expectError(QStringLiteral("Type Mismatch: plain is a string"));
  EXPECT_EQ(other.windowTitle(), QStringLiteral("Other"));
  EXPECT_EQ(node.GetString(QStringLiteral("plain")), QStringLiteral("text"));

  node.AddArray(QStringLiteral("windows"));
  const plistDict::Ref windows = node.child(QStringLiteral("windows"));
  // Three integers come first, so the appended window has to land at index 3.
  for (int i = 0; i < 3; ++i) windows->AppendInteger(i);
  plistWidgets::AppendWindow(*windows, &window);
  // The width is 320, not 330, because GetWindow restored the stored geometry above.
  EXPECT_EQ(windows->index(3)->child(QStringLiteral("WindowPos"))->GetInteger(QStringLiteral("width")), 320);
  plistWidgets::AppendWindow(node, &window);
  expectError(QStringLiteral("root is not an array"));
}

TEST_F(Records, SingleControlsShareTheirNamesEntry) {
  QLineEdit field;
  field.setObjectName(QStringLiteral("Name"));
  field.setText(QStringLiteral("first"));
  // Nothing is stored yet, so this read leaves the field's text alone and writes it to the tree.
  plistWidgets::GetEditField(node, &field);
  EXPECT_EQ(field.text(), QStringLiteral("first"));
  EXPECT_EQ(node.GetString(QStringLiteral("Name")), QStringLiteral("first"));
  plistWidgets::SetEditField(node, &field);
  field.setText(QStringLiteral("second"));
  plistWidgets::GetEditField(node, &field);
  EXPECT_EQ(field.text(), QStringLiteral("first"));

  // The key is the bare object name, without the kind of control. A check box called "Name"
  // therefore meets the string the edit field left there and is refused.
  QCheckBox box;
  box.setObjectName(QStringLiteral("Name"));
  plistWidgets::SetCheckbox(node, &box);
  expectError(QStringLiteral("Type Mismatch: Name is a string"));

  QLabel label;
  label.setObjectName(QStringLiteral("Caption"));
  label.setText(QStringLiteral("shown"));
  plistWidgets::SetStaticText(node, &label);
  label.setText(QString());
  plistWidgets::GetStaticText(node, &label);
  EXPECT_EQ(label.text(), QStringLiteral("shown"));

  QCheckBox check;
  check.setObjectName(QStringLiteral("Check"));
  check.setChecked(true);
  plistWidgets::SetCheckbox(node, &check);
  check.setChecked(false);
  plistWidgets::GetCheckbox(node, &check);
  EXPECT_TRUE(check.isChecked());

  QRadioButton radio;
  radio.setObjectName(QStringLiteral("Radio"));
  // An absent radio entry is created from the button's unchecked state, kept in the tree as the
  // text "false".
  plistWidgets::GetRadio(node, &radio);
  EXPECT_FALSE(radio.isChecked());
  EXPECT_EQ(node.values.value(QStringLiteral("Radio")), QStringLiteral("false"));
  radio.setChecked(true);
  plistWidgets::SetRadio(node, &radio);
  radio.setChecked(false);
  plistWidgets::GetRadio(node, &radio);
  EXPECT_TRUE(radio.isChecked());
}

TEST_F(Records, ListBoxesAreStoredAndRestoredRowByRow) {
  std::unique_ptr<QTreeWidget> stored(listbox("List", 1));
  for (const char* text : {"a", "b", "c"}) addRow(stored.get(), {QString::fromLatin1(text)});
  // The record keeps the selection as the text of the row, not its number: row 1 is stored as "b".
  stored->topLevelItem(1)->setSelected(true);
  plistWidgets::SetListbox(node, stored.get());
  const plistDict::Ref record = node.child(QStringLiteral("List.0"));
  EXPECT_EQ(treeText(*record), QStringLiteral("default string = b\nelements array\n[\n  0 string = a\n  1 string = b\n"
                                              "  2 string = c\n]\n"));

  std::unique_ptr<QTreeWidget> selecting(listbox("List", 1));
  // The last argument decides about the selection. With true the row matching the stored default
  // is selected, here row 1; with false the rows are filled in and none is selected.
  plistWidgets::GetListbox(node, selecting.get(), true);
  EXPECT_EQ(rows(selecting.get()), QStringList({"a", "b", "c"}));
  EXPECT_EQ(selectedRow(selecting.get()), 1);
  std::unique_ptr<QTreeWidget> plain(listbox("List", 1));
  plistWidgets::GetListbox(node, plain.get(), false);
  EXPECT_EQ(rows(plain.get()), QStringList({"a", "b", "c"}));
  EXPECT_EQ(selectedRow(plain.get()), -1);

  // A second record replaces the first as a whole; another index is another record.
  std::unique_ptr<QTreeWidget> shorter(listbox("List", 1));
  addRow(shorter.get(), {QStringLiteral("z")});
  plistWidgets::SetListbox(node, shorter.get());
  EXPECT_EQ(node.child(QStringLiteral("List.0"))->child(QStringLiteral("elements"))->count(), 1);
  // An empty box still gets its record: an elements array of count 0, and a default that reads
  // back as empty text.
  std::unique_ptr<QTreeWidget> second(listbox("List", 1, 1));
  plistWidgets::SetListbox(node, second.get());
  EXPECT_TRUE(node.Exists(QStringLiteral("List.1")));
  EXPECT_EQ(node.child(QStringLiteral("List.1"))->child(QStringLiteral("elements"))->count(), 0);
  EXPECT_EQ(node.child(QStringLiteral("List.1"))->GetString(QStringLiteral("default")), QString());
}

TEST_F(Records, ListBoxesWithColumnsKeepTheirCells) {
  std::unique_ptr<QTreeWidget> stored(listbox("Grid", 2));
  for (int r = 0; r < 3; ++r) addRow(stored.get(), {QStringLiteral("r%1c0").arg(r), QStringLiteral("r%1c1").arg(r)});
  plistWidgets::SetListbox(node, stored.get());
  // With more than one column each row is an array of its own inside elements, so the third row
  // holds two cells.
  EXPECT_EQ(node.child(QStringLiteral("Grid.0"))->child(QStringLiteral("elements"))->index(2)->count(), 2);

  // The box reading the record decides the number of columns. A third column without a stored cell
  // stays empty.
  std::unique_ptr<QTreeWidget> wider(listbox("Grid", 3));
  plistWidgets::GetListbox(node, wider.get(), false);
  EXPECT_EQ(rows(wider.get()), QStringList({"r0c0|r0c1|", "r1c0|r1c1|", "r2c0|r2c1|"}));
  // A one-column box does not take its text from rows stored as arrays of cells: the three rows
  // come back, but empty.
  std::unique_ptr<QTreeWidget> narrow(listbox("Grid", 1));
  plistWidgets::GetListbox(node, narrow.get(), false);
  EXPECT_EQ(rows(narrow.get()), QStringList({"", "", ""}));
}

TEST_F(Records, PopupsSelectTheLastRowEqualToTheirText) {
  QComboBox popup;
  popup.setObjectName(QStringLiteral("Pop"));
  popup.addItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")});
  // The popup's current text "x" stands in rows 0 and 2. Only the text decides on restoring and
  // the last match wins, so index 0 comes back as 2.
  popup.setCurrentIndex(0);
  plistWidgets::SetPopup(node, &popup);
  QComboBox restored;
  restored.setObjectName(QStringLiteral("Pop"));
  plistWidgets::GetPopup(node, &restored, true);
  EXPECT_EQ(restored.count(), 3);
  EXPECT_EQ(restored.currentIndex(), 2);

  node.AddArray(QStringLiteral("controls"));
  const plistDict::Ref controls = node.child(QStringLiteral("controls"));
  controls->AppendString(QStringLiteral("first"));
  plistWidgets::AppendPopup(*controls, &popup);
  EXPECT_EQ(controls->count(), 2);
  EXPECT_TRUE(controls->Exists(QStringLiteral("Pop.-1"))) << "a control of no control array has index -1";
  plistWidgets::AppendPopup(node, &popup);
  expectError(QStringLiteral("root is not an array"));
}

TEST_F(Records, TextListsTakeTheirRange) {
  const QStringList list({QStringLiteral("e0"), QStringLiteral("e1"), QStringLiteral("e2")});
  struct Case {
    int first;
    int last;
    QStringList stored;
  };
  // Both bounds are inclusive. A last beyond the end stops at the final entry, and a first outside
  // the list counts as 0: 1..10 gives e1 and e2, 5..1 gives e0 and e1, -3..0 gives e0. When first
  // exceeds last inside the list, as in 2..1, the stored array is empty.
  for (const Case& c : {Case{1, 10, {"e1", "e2"}}, Case{5, 1, {"e0", "e1"}}, Case{2, 1, {}}, Case{-3, 0, {"e0"}}}) {
    node.SetList(QStringLiteral("L"), list, c.first, c.last);
    QStringList back;
    node.GetList(QStringLiteral("L"), back, 0);
    EXPECT_EQ(back, c.stored) << c.first << ".." << c.last;
    EXPECT_EQ(node.GetType(QStringLiteral("L")), QStringLiteral("array"));
  }
  node.SetList(QStringLiteral("L"), list, 0, 2);
  QStringList based({QStringLiteral("old")});
  // The last argument is the index given to the first entry. Base 1 puts an empty slot at 0 and e0
  // at 1; the old content is dropped.
  node.GetList(QStringLiteral("L"), based, 1);
  EXPECT_EQ(based, QStringList({"", "e0", "e1", "e2"}));

  // Reading an absent list empties the target and leaves a dictionary under the key, not an array.
  QStringList missing({QStringLiteral("old")});
  node.GetList(QStringLiteral("none"), missing, 0);
  EXPECT_TRUE(missing.isEmpty());
  EXPECT_EQ(node.GetType(QStringLiteral("none")), QStringLiteral("dict"));

  // In a dictionary "3" is an ordinary key, not a position. SetList replaces the string there with
  // an array.
  node.SetString(QStringLiteral("3"), QStringLiteral("a numeric key"));
  node.SetList(QStringLiteral("3"), list, 0, 0);
  EXPECT_EQ(node.GetType(QStringLiteral("3")), QStringLiteral("array"));

  node.AddArray(QStringLiteral("lists"));
  const plistDict::Ref lists = node.child(QStringLiteral("lists"));
  lists->AppendString(QStringLiteral("a"));
  lists->AppendString(QStringLiteral("b"));
  // The list goes in as one nested array at index 2, after the two strings, and is not spread over
  // the outer array.
  lists->AppendList(list, 1, 2);
  EXPECT_EQ(treeText(*lists->index(2)), QStringLiteral("0 string = e1\n1 string = e2\n"));
  node.AppendList(list, 0, 2);
  expectError(QStringLiteral("root is not an array"));
}

}  // namespace
}  // namespace zol
