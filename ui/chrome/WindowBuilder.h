#pragma once

#include <QColor>
#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

namespace zol {

// Makes a control as a child of the parent given.
using Factory = std::function<QWidget*(QWidget* parent)>;

// The factory of a control class that takes its parent in its constructor.
template <class W>
Factory make() {
  return [](QWidget* parent) -> QWidget* { return new W(parent); };
}

// Control kinds by name, matched ignoring letter case, beside the standard ones.
using Kinds = QHash<QString, Factory>;

// One control of a window's layout table. Fields that a table leaves out keep these
// defaults: shown, enabled, "System" 11, left-aligned, no locks.
struct Row {
  QString name = {};                         // the objectName
  int index = -1;                            // index in a control array; -1 for a single control
  QString kind = {};                         // "StaticText", "CheckBox", ... or a kind given
  QString parent = {};                       // empty: the window; else "Name", "Name(3)" made before
  int page = -1;                             // page of a page or tab panel parent, from 0; -1 none
  QRect place = {};                          // left, top, width, height in the window's content
  unsigned locks = 0;                        // LockLeft | LockTop | LockRight | LockBottom
  bool visible = true;
  bool enabled = true;
  QVariant value = {};                       // on or off, item from 0, slider or bar value, page
  QString text = {};                         // caption, label text or field text
  bool multiline = false;                    // a static text that wraps, an edit field of lines
  QStringList items = {};                    // pop-up menu items, tab captions, list headings
  int count = 0;                             // list box columns, page panel pages
  QString font = QStringLiteral("System");
  int size = 11;                             // in pixels; 0 is the default size
  bool bold = false;
  bool italic = false;
  bool underline = false;
  Qt::Alignment align = {};                  // of the text; left and top when not given
  QColor color = {};                         // text colour
  QColor fill = {};                          // fill colour of a rectangle or strip
  QString backdrop = {};                     // name of a built-in picture drawn by a canvas
  QString tip = {};                          // help tag
  QString accessible = {};                   // accessible name where the text is none or not it
  Factory make = {};                         // the row's own class, before any kind
  std::function<void(QWidget*)> setup = {};  // the kind's other designed values
};

// Makes a window's controls from the rows of its layout table, in row order, so that a
// later control lies over the ones made before it. Each control gets its row's name as
// objectName, an array member also its index as property "controlIndex", its place within
// its parent (converted from the window's content coordinates), its locks, state, text,
// font and accessible name. A static text shows its text as plain text; a one-line field
// takes no line break (keepOneLine, ui/chrome/OneLine.h).
//
// Standard kinds: PushButton, BevelButton, CheckBox, RadioButton, StaticText, EditField,
// TextArea, PopupMenu, Slider, ProgressBar, ProgressWheel, Listbox, Canvas, Rectangle,
// RoundRectangle, GroupBox, TabPanel, PagePanel.
class WindowBuilder {
 public:
  // Builds into the window's content widget, which first gets its designed size.
  WindowBuilder(QWidget* content, QSize designed, const Kinds& kinds = {});

  // Makes one control; with a ready widget, uses that one instead of making it.
  QWidget* add(const Row& row, QWidget* ready = nullptr);
  void add(std::initializer_list<Row> rows);
  void add(const std::vector<Row>& rows);

  // A control made by this builder; nullptr when none has that name (and index).
  QWidget* control(const QString& name, int index = -1) const;
  template <class T>
  T* control(const QString& name, int index = -1) const {
    return qobject_cast<T*>(control(name, index));
  }

 private:
  QWidget* makeKind(const Row& row, QWidget* parent) const;
  QWidget* parentOf(const Row& row) const;

  QWidget* content_;
  Kinds kinds_;
  QHash<QString, QWidget*> made_;
};

// Whether the control shows a caption of its own (a label, button or group box), which screen
// readers read as its name while it has no fixed one.
bool captioned(const QWidget* w);

// The key of a control in a layout: "Name", or "Name(3)" for a member of an array.
QString controlKey(const QString& name, int index = -1);

// A control of a window by objectName, and by index for a member of an array.
QWidget* findControl(const QWidget* window, const QString& name, int index = -1);
template <class T>
T* findControl(const QWidget* window, const QString& name, int index = -1) {
  return qobject_cast<T*>(findControl(window, name, index));
}

}  // namespace zol
