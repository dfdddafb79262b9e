#include "ui/chrome/WindowBuilder.h"

#include "platform/Fonts.h"
#include "ui/chrome/Canvas.h"
#include "ui/chrome/GroupBox.h"
#include "ui/chrome/ListBox.h"
#include "ui/chrome/Locks.h"
#include "ui/chrome/MarkAndText.h"
#include "ui/chrome/OneLine.h"
#include "ui/chrome/PagePanel.h"
#include "ui/chrome/Pictures.h"
#include "ui/chrome/ProgressWheel.h"
#include "ui/chrome/ReadingOrder.h"
#include "ui/chrome/Rectangle.h"
#include "ui/chrome/TabPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace zol {

namespace {

// A pop-up menu takes a typed character as the start of an item's caption; Qt's takes a letter
// typed with Control as one too and keeps it. Such a key is a command of the window (Command-Q
// among them), and goes on to the window as it does from every other control.
class CommandKeysPass : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    if (key->key() < Qt::Key_Space || key->key() > Qt::Key_AsciiTilde) return false;
    // Ignored and kept from the menu: the application hands the key to the menu's parent.
    key->ignore();
    return true;
  }
};

QComboBox* popUpMenu(QWidget* parent) {
  auto* menu = new QComboBox(parent);
  // The menu's own child: nothing of a window outlives it in static storage.
  menu->installEventFilter(new CommandKeysPass(menu));
  return menu;
}

QWidget* standardKind(const QString& kind, const Row& row, QWidget* parent) {
  if (kind == "pushbutton") return new QPushButton(parent);
  if (kind == "bevelbutton") {
    auto* button = new QPushButton(parent);
    button->setAutoDefault(false);
    return button;
  }
  if (kind == "checkbox" || kind == "radiobutton") {
    QAbstractButton* button =
        kind == "checkbox" ? static_cast<QAbstractButton*>(new QCheckBox(parent)) : new QRadioButton(parent);
    pressOnlyOnMarkAndText(button);
    return button;
  }
  if (kind == "statictext") return new QLabel(parent);
  if (kind == "editfield" && !row.multiline) return new QLineEdit(parent);
  if (kind == "editfield" || kind == "textarea") {
    // No text of the program holds a tab; Tab and Shift+Tab leave the field as they leave the others.
    auto* area = new QPlainTextEdit(parent);
    area->setTabChangesFocus(true);
    return area;
  }
  if (kind == "popupmenu") return popUpMenu(parent);
  if (kind == "slider") {
    const bool upright = row.place.height() > row.place.width();
    return new QSlider(upright ? Qt::Vertical : Qt::Horizontal, parent);
  }
  if (kind == "progressbar") {
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    return bar;
  }
  if (kind == "progresswheel") return new ProgressWheel(parent);
  if (kind == "listbox") {
    auto* list = new ListBox(qMax(1, row.count), parent);
    // A list scrolls up and down only: columns wider than the list are cut at its edge.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
  }
  if (kind == "canvas") return new Canvas(parent);
  if (kind == "rectangle") return new Rectangle(parent);
  if (kind == "roundrectangle") {
    auto* shape = new Rectangle(parent);
    shape->setOvalWidth(10);
    shape->setOvalHeight(10);
    return shape;
  }
  if (kind == "groupbox") return new GroupBox(parent);
  if (kind == "tabpanel") return new TabPanel(parent);
  if (kind == "pagepanel") return new PagePanel(parent);
  return nullptr;
}

bool hasProperty(const QWidget* w, const char* name) {
  const QMetaObject* meta = w->metaObject();
  const int i = meta->indexOfProperty(name);
  return i >= 0 && meta->property(i).isWritable();
}

void applyText(QWidget* w, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(text);
  } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
    line->setText(text);
  } else if (auto* area = qobject_cast<QPlainTextEdit*>(w)) {
    area->setPlainText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
    group->setTitle(text);
  } else if (hasProperty(w, "text")) {
    w->setProperty("text", text);
  }
}

void applyItems(QWidget* w, const QStringList& items) {
  if (auto* menu = qobject_cast<QComboBox*>(w)) {
    menu->addItems(items);
  } else if (auto* tabs = qobject_cast<TabPanel*>(w)) {
    tabs->setTabs(items);
  } else if (auto* list = qobject_cast<ListBox*>(w)) {
    for (int i = 0; i < items.size(); ++i) list->setHeading(i, items[i]);
  }
}

void applyValue(QWidget* w, const QVariant& value) {
  if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
    button->setChecked(value.toBool());
  } else if (auto* menu = qobject_cast<QComboBox*>(w)) {
    menu->setCurrentIndex(value.toInt());
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
    slider->setValue(value.toInt());
  } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
    bar->setValue(value.toInt());
  } else if (hasProperty(w, "Value")) {
    w->setProperty("Value", value);
  }
}

void applyAlignment(QWidget* w, Qt::Alignment align) {
  Qt::Alignment across = align & Qt::AlignHorizontal_Mask;
  if (!across) across = Qt::AlignLeft;
  if (auto* label = qobject_cast<QLabel*>(w)) {
    // A static text starts at its box's top, where the layouts put its first line.
    label->setAlignment(across | ((align & Qt::AlignVertical_Mask) ? align & Qt::AlignVertical_Mask : Qt::AlignTop));
  } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
    line->setAlignment(across | Qt::AlignVCenter);
  }
}

// The designed colour is the enabled text's; a disabled control keeps the style's dimmed text,
// unless it is disabled only by where it lies (`alsoDisabled`).
void applyColour(QWidget* w, const QColor& colour, bool alsoDisabled) {
  QPalette palette = w->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    if (group == QPalette::Disabled && !alsoDisabled) continue;
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
      palette.setColor(group, role, colour);
    }
  }
  w->setPalette(palette);
}

}  // namespace

bool captioned(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
         qobject_cast<const QGroupBox*>(w);
}

QString controlKey(const QString& name, int index) {
  return index < 0 ? name : name + '(' + QString::number(index) + ')';
}

QWidget* findControl(const QWidget* window, const QString& name, int index) {
  if (!window) return nullptr;
  for (QWidget* w : window->findChildren<QWidget*>(name)) {
    const QVariant i = w->property("controlIndex");
    if (index < 0 ? !i.isValid() : (i.isValid() && i.toInt() == index)) return w;
  }
  return nullptr;
}

WindowBuilder::WindowBuilder(QWidget* content, QSize designed, const Kinds& kinds) : content_(content) {
  for (auto it = kinds.begin(); it != kinds.end(); ++it) kinds_.insert(it.key().toLower(), it.value());
  content_->resize(designed);
  // Tab reads the window as it is drawn, not in the order the layout makes its controls.
  keepTabsInReadingOrder(content_->window());
}

QWidget* WindowBuilder::parentOf(const Row& row) const {
  QWidget* parent = content_;
  if (!row.parent.isEmpty()) {
    parent = made_.value(row.parent);
    if (!parent) {
      qWarning("Layout: %s lies on %s, which is not made before it", qPrintable(row.name), qPrintable(row.parent));
      parent = content_;
    }
  }
  if (row.page >= 0) {
    auto* panel = qobject_cast<PagePanel*>(parent);
    QWidget* page = panel ? panel->page(row.page) : nullptr;
    if (page) return page;
    qWarning("Layout: %s lies on page %d, which its parent does not have", qPrintable(row.name), row.page);
  }
  return parent;
}

QWidget* WindowBuilder::makeKind(const Row& row, QWidget* parent) const {
  if (row.make) return row.make(parent);
  const QString kind = row.kind.toLower();
  if (const auto it = kinds_.constFind(kind); it != kinds_.constEnd()) return it.value()(parent);
  if (QWidget* w = standardKind(kind, row, parent)) return w;
  qWarning("Layout: %s is of the unknown kind %s", qPrintable(row.name), qPrintable(row.kind));
  return new QWidget(parent);
}

QWidget* WindowBuilder::add(const Row& row, QWidget* ready) {
  QWidget* parent = parentOf(row);
  QWidget* w = ready ? ready : makeKind(row, parent);
  if (w->parentWidget() != parent) w->setParent(parent);
  w->raise();  // a ready widget lies over everything made before it, too
  w->setObjectName(row.name);
  if (row.index >= 0) w->setProperty("controlIndex", row.index);
  made_.insert(controlKey(row.name, row.index), w);

  const QPoint origin = parent == content_ ? QPoint() : parent->mapTo(content_, QPoint());
  w->setGeometry(row.place.translated(-origin));

  QFont font = platform::font(row.font, row.size, row.bold);
  font.setItalic(row.italic);
  font.setUnderline(row.underline);
  w->setFont(font);
  if (auto* list = qobject_cast<ListBox*>(w)) list->setHeadingFont(font);
  if (auto* panel = qobject_cast<PagePanel*>(w); panel && row.count > 0) panel->setPageCount(row.count);
  applyItems(w, row.items);
  if (!row.text.isNull()) applyText(w, row.text);
  if (row.value.isValid()) applyValue(w, row.value);
  if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setWordWrap(row.multiline);
    // Labels show names, addresses and titles from files, the network and records: a "<b>" in
    // them is text. A window that draws markup sets its label's format by name.
    label->setTextFormat(Qt::PlainText);
  }
  applyAlignment(w, row.align);
  if (row.fill.isValid() && hasProperty(w, "FillColor")) w->setProperty("FillColor", row.fill);
  if (!row.backdrop.isEmpty() && hasProperty(w, "Backdrop")) {
    w->setProperty("Backdrop", Pictures::picture(row.backdrop));
  }
  if (!row.tip.isEmpty()) w->setToolTip(row.tip);

  // What a screen reader says: the given name, else, for a control without a caption, its
  // help tag. A captioned control keeps no fixed name: Qt reads the caption it shows, also
  // after code changes it, and its help tag as its description.
  QString spoken = row.accessible;
  if (spoken.isEmpty() && !captioned(w)) spoken = row.tip;
  if (!spoken.isEmpty()) w->setAccessibleName(spoken);

  w->setEnabled(row.enabled);
  // A control designed enabled that lies on a disabled one (a label written across a disabled
  // list) is disabled only by where it lies: it keeps its designed colour.
  if (row.color.isValid()) applyColour(w, row.color, row.enabled && !w->isEnabled());
  if (row.setup) row.setup(w);
  // Whatever made it, a field of one line takes no line break, also one inside a control.
  if (auto* line = qobject_cast<QLineEdit*>(w)) keepOneLine(line);
  for (QLineEdit* inner : w->findChildren<QLineEdit*>()) keepOneLine(inner);
  if (row.locks) setLocks(w, row.locks);
  w->setVisible(row.visible);
  return w;
}

void WindowBuilder::add(std::initializer_list<Row> rows) {
  for (const Row& row : rows) add(row);
}

void WindowBuilder::add(const std::vector<Row>& rows) {
  for (const Row& row : rows) add(row);
}

QWidget* WindowBuilder::control(const QString& name, int index) const { return made_.value(controlKey(name, index)); }

}  // namespace zol
