// Every window, section, tab and sheet as the window tour opens them: each label's, button's,
// check box's, radio button's and link's text shows whole in its box, in the face it is
// drawn with; a text that wraps keeps its lines inside its box.

#include "tests/prefs/PrefsTestSupport.h"
#include "tests/support/Modal.h"
#include "tests/support/Program.h"
#include "tests/support/WindowInput.h"
#include "tests/support/WindowTour.h"
#include "tests/ui/SettingsControls.h"
#include "ui/chrome/PagePanel.h"
#include "ui/dialogs/Messages.h"
#include "ui/dialogs/Messenger.h"
#include "ui/main/Main.h"
#include "ui/prefs/Settings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

using namespace zol;
using test::ctrl;
using test::placeOf;
using test::S;

namespace {

// Shows on some page of its window: nothing between it and the window is hidden, but the
// pages of page and tab panels that are not turned to.
bool showsOnAPage(const QWidget* w, const QWidget* window) {
  for (const QWidget* at = w; at && at != window; at = at->parentWidget()) {
    if (!at->isHidden()) continue;
    const auto* panel = qobject_cast<const PagePanel*>(at->parentWidget());
    bool page = false;
    for (int i = 0; panel && i < panel->pageCount(); ++i) page = page || panel->page(i) == at;
    if (!page) return false;
  }
  return true;
}

QString plainText(const QLabel* label) {
  const bool rich = label->textFormat() == Qt::RichText ||
                    (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
  return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}

// The room a button gives its caption and how it sets it there: a check box's and a radio
// button's after the mark, a push button's inside its bevel, a tool button's under its icon.
QRect captionRoom(const QAbstractButton* button, int* flags = nullptr) {
  if (flags) *flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
  if (qobject_cast<const QToolButton*>(button)) {
    if (flags) *flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextShowMnemonic;
    return button->rect();
  }
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  QStyle::SubElement room = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(button)) room = QStyle::SE_CheckBoxContents;
  if (qobject_cast<const QRadioButton*>(button)) room = QStyle::SE_RadioButtonContents;
  QRect r = button->style()->subElementRect(room, &option, button);
  if (room == QStyle::SE_PushButtonContents) {
    const bool left = button->styleSheet().contains(QStringLiteral("text-align: left"));
    if (flags) *flags = (left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter) | Qt::TextShowMnemonic;
    if (!button->icon().isNull()) r.setLeft(r.left() + option.iconSize.width() + 4);
  }
  return r;
}

// The text drawn as the control draws it, but not cut at its box: where its ink runs outside the box;
// empty when it stays inside. Faint edge pixels of the smoothing do not count.
QString inkOutside(const QFont& font, const QRect& box, int flags, const QString& text) {
  const int pad = 40 + QFontMetrics(font).horizontalAdvance(text);
  QImage canvas(box.width() + 2 * pad, box.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  const QRect inside(pad, pad, box.width(), box.height());
  {
    QPainter p(&canvas);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(inside, flags | Qt::TextDontClip, text);
  }
  QRect ink;
  for (int y = 0; y < canvas.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
    for (int x = 0; x < canvas.width(); ++x) {
      if (qAlpha(line[x]) > 96) ink |= QRect(x, y, 1, 1);
    }
  }
  if (ink.isNull() || inside.contains(ink)) return {};
  return QStringLiteral("ink %1,%2 to %3,%4 in a box of %5 x %6")
      .arg(ink.left() - pad)
      .arg(ink.top() - pad)
      .arg(ink.right() - pad)
      .arg(ink.bottom() - pad)
      .arg(box.width())
      .arg(box.height());
}

// What is wrong with the control's text in its box; empty when it fits.
QString misfit(QWidget* w) {
  QString text;
  QRect box;
  int flags = 0;
  if (auto* label = qobject_cast<QLabel*>(w)) {
    text = plainText(label);
    box = label->contentsRect();
    flags = int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())) |
            (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    text = button->text();
    box = captionRoom(button, &flags);
  } else {
    return {};
  }
  if (text.trimmed().isEmpty()) return {};
  const QFontInfo face(w->font());
  if (face.family() != w->font().family()) {
    return QStringLiteral("drawn in %1 instead of %2").arg(face.family(), w->font().family());
  }
  const QString outside = inkOutside(w->font(), box, flags, text);
  if (outside.isEmpty()) return {};
  return QStringLiteral("\"%1\" (%2 %3px): %4").arg(text, face.family()).arg(w->font().pixelSize()).arg(outside);
}

class TextFit : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    ASSERT_TRUE(test::addWindowFixture());
  }
  void TearDown() override { test::setWindowVisit(nullptr); }

  test::Program program_{QStringLiteral(ZOL_BIN_DIR) + "/Resources"};
};

// Every keyed message on the message sheet, its heading and its text in their boxes.
TEST_F(TextFit, EveryMessageFitsTheMessageSheet) {
  Main::get().show();
  std::set<QString> misfits;
  for (const auto entry : {Messenger::EntryPoint::Ask, Messenger::EntryPoint::Display, Messenger::EntryPoint::Affirm}) {
    for (const Messenger::Message& m : Messenger::Table(entry)) {
      QString text = m.text;
      text.replace('\r', '\n');
      const auto look = [&](Messages& sheet) {
        for (QWidget* w : sheet.findChildren<QWidget*>()) {
          if (!w->isVisibleTo(&sheet)) continue;
          if (const QString wrong = misfit(w); !wrong.isEmpty()) misfits.insert(m.key + " " + test::controlName(w) + ": " + wrong);
        }
        test::input::click(sheet.OKCaption);
      };
      EXPECT_TRUE(test::whileModal<Messages>(
          [&] { Messenger::ShowMessage(&Main::get(), m.heading, text, m.cancel, m.ok, m.icon); }, look))
          << qPrintable(m.key);
    }
  }
  for (const QString& m : misfits) ADD_FAILURE() << qPrintable(m);
}

// The preferences window on its assistant's first page.
class SettingsTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    Settings::destroy();
    test::showSection("ToolInitial");
  }
  void TearDown() override { Settings::destroy(); }

  test::PrefsProgram program_;
};

// The box a control's text takes from the control's top left.
QSize needed(QWidget* w) {
  const QFontMetrics metrics(w->font());
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->wordWrap()) return {label->width(), label->heightForWidth(label->width())};
    return metrics.size(0, label->text());
  }
  auto* button = qobject_cast<QAbstractButton*>(w);
  const QRect room = captionRoom(button);
  return {room.x() + metrics.size(Qt::TextShowMnemonic, button->text()).width(), metrics.height()};
}

}  // namespace

TEST_F(TextFit, EveryTextOfEveryWindowFitsItsBoxInItsFace) {
  std::set<QString> misfits;
  std::set<QString> windows;
  test::setWindowVisit([&](QWidget& window) {
    windows.insert(window.objectName());
    for (QWidget* w : window.findChildren<QWidget*>()) {
      if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)) continue;
      if (!showsOnAPage(w, &window)) continue;
      const QString wrong = misfit(w);
      if (!wrong.isEmpty()) misfits.insert(window.objectName() + " " + test::controlName(w) + ": " + wrong);
    }
  });
  for (const test::WindowStop& stop : test::windowStops()) {
    SCOPED_TRACE(stop.file);
    EXPECT_FALSE(stop.picture().isNull());
  }
  for (const QString& m : misfits) ADD_FAILURE() << qPrintable(m);
  // The walk reached the windows and their sheets.
  for (const char* name : {"Main", "Settings", "Details", "Showcase", "Catwindow", "Columns", "Collections", "Cookiez",
                           "Messages", "Processing", "Permission", "Bookmark", "About", "Legends", "Service", "Help"}) {
    EXPECT_TRUE(windows.count(QString::fromLatin1(name))) << name;
  }
}

TEST_F(SettingsTexts, TextsEndBeforeTheControlsBesideThem) {
  const struct {
    const char* section;
    const char* panel;  // the page or tab panel to turn, or nullptr
    int page;
    const char* text;
    const char* neighbour;
    bool below;  // the neighbour lies below the text, else after it on its line
  } cases[] = {
      {"ToolInitial", "InitialPanel", 0, "StaticText15", "Oneof", false},      // the heading and the page counter
      {"ToolInitial", "InitialPanel", 1, "StaticText81", "PrefsLink3", true},  // the remark and the link under it
      {"ToolInitial", "InitialPanel", 2, "StaticText72", "PopupMenu1", true},  // the import question and the browsers
      {"ToolInitial", "InitialPanel", 2, "StaticText72", "BevelButton7", true},
      {"ToolInitial", "InitialPanel", 2, "StaticText73", "PopupMenu2", true},
      {"ToolGeneral", "TabPanel2", 3, "CheckBox55", "Revertlet6", false},  // a check box and its revert button
  };
  for (const auto& c : cases) {
    test::showSection(c.section);
    if (c.panel) {
      auto* pages = qobject_cast<PagePanel*>(ctrl(c.panel));
      ASSERT_NE(pages, nullptr);
      pages->setValue(c.page);
    }
    QWidget* text = ctrl(c.text);
    QWidget* neighbour = ctrl(c.neighbour);
    ASSERT_TRUE(text && neighbour);
    const QRect drawn(placeOf(text).topLeft(), needed(text));
    const QRect other = placeOf(neighbour);
    if (c.below) {
      EXPECT_LE(drawn.top() + drawn.height(), other.top()) << c.text << " / " << c.neighbour;
    } else {
      EXPECT_LT(drawn.left() + drawn.width(), other.left()) << c.text << " / " << c.neighbour;
    }
  }
}

// A caption with fields set into its blanks: no part of its words runs under a field, its
// arrows or a button beside it, and the last part ends in its box.
TEST_F(SettingsTexts, CaptionsWithFieldsInTheirGapsShowTheirWordsBesideTheFields) {
  const struct {
    const char* section;
    const char* caption;
    std::vector<const char*> beside;
  } cases[] = {
      {"ToolNetwork", "CheckBox17", {"Percentage", "UpDownArrows15"}},
      {"ToolNetwork", "RadioButton32", {"textfield", "UpDownArrows16", "Revertlet27"}},
      {"ToolNetwork", "RadioButton25", {"BConnections", "UpDownArrows9"}},
      {"ToolInterface", "RowDisplay", {"Canvas7", "Canvas8"}},
  };
  for (const auto& c : cases) {
    test::showSection(c.section);
    auto* caption = qobject_cast<QAbstractButton*>(ctrl(c.caption));
    ASSERT_NE(caption, nullptr) << c.caption;
    const QString text = caption->text();
    const QFontMetrics metrics(caption->font());
    const int start = placeOf(caption).left() + needed(caption).width() - metrics.horizontalAdvance(text);
    // The words between the runs of blanks, as spans across the window.
    std::vector<std::pair<int, int>> words;
    static const QRegularExpression blanks(QStringLiteral("  +"));
    int from = 0;
    for (const QString& part : text.split(blanks, Qt::SkipEmptyParts)) {
      const int at = text.indexOf(part, from);
      from = at + part.size();
      words.emplace_back(start + metrics.horizontalAdvance(text.left(at)),
                         start + metrics.horizontalAdvance(text.left(from)));
    }
    ASSERT_FALSE(words.empty());
    EXPECT_LE(words.back().second, placeOf(caption).right() + 1) << c.caption;
    for (const char* name : c.beside) {
      const QRect field = placeOf(ctrl(name));
      for (const auto& [left, right] : words) {
        EXPECT_TRUE(right <= field.left() || left >= field.right() + 1)
            << c.caption << ": words at " << left << ".." << right << " and " << name << " at " << field.left() << ".."
            << field.right() + 1;
      }
    }
  }
}
