// The preferences window's texts as the installed faces draw them: each text shows whole in
// its box, ends before the control beside or under it, and a caption with fields in its
// blanks keeps its words clear of the fields.

#include "tests/prefs/PrefsTestSupport.h"

#include "tests/ui/SettingsControls.h"
#include "ui/chrome/PagePanel.h"
#include "ui/prefs/Settings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace zol;
using test::ctrl;
using test::placeOf;
using test::S;

namespace {

// The box a control's text needs, from the control's top left: a text of one line its
// advance and line height; one that wraps the height of its lines at the box's width; a
// check box or radio button its text after the mark.
QSize needed(QWidget* w) {
  const QFontMetrics metrics(w->font());
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->wordWrap()) {
      int word = 0;  // a word wider than the box is cut, not wrapped
      static const QRegularExpression spaces(QStringLiteral("\\s+"));
      for (const QString& part : label->text().split(spaces, Qt::SkipEmptyParts)) {
        word = std::max(word, metrics.horizontalAdvance(part));
      }
      return {std::max(word, label->width()), label->heightForWidth(label->width())};
    }
    return {metrics.horizontalAdvance(label->text()), metrics.height()};
  }
  auto* button = qobject_cast<QAbstractButton*>(w);
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  const bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
  const QRect text = w->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
                                                &option, w);
  return {text.x() + metrics.horizontalAdvance(button->text()), metrics.height()};
}

QString textOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) return qobject_cast<QAbstractButton*>(w)->text();
  return {};
}

class SettingsTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(test::loaderDone());
    Settings::destroy();
    S().Director("ToolInitial");
  }
  void TearDown() override { Settings::destroy(); }

  test::PrefsProgram program_;
};

}  // namespace

TEST_F(SettingsTexts, EveryTextFitsItsBox) {
  bool assistant = false;
  for (QWidget* w : S().findChildren<QWidget*>()) {
    const QString text = textOf(w);
    // A caption with a run of blanks holds fields in its gaps; it is measured by its parts.
    if (text.isEmpty() || text.contains(QStringLiteral("  "))) continue;
    assistant = assistant || w->objectName() == QLatin1String("StaticText81");
    const QSize need = needed(w);
    EXPECT_LE(need.width(), w->width()) << qPrintable(w->objectName()) << " \"" << qPrintable(text) << "\"";
    EXPECT_LE(need.height(), w->height()) << qPrintable(w->objectName()) << " \"" << qPrintable(text) << "\"";
  }
  EXPECT_TRUE(assistant);  // the sections' pages were all walked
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
      {"ToolInitial", "InitialPanel", 0, "StaticText15", "Oneof", false},     // the heading and the page counter
      {"ToolInitial", "InitialPanel", 1, "StaticText81", "PrefsLink3", true},  // the remark and the link under it
      {"ToolInitial", "InitialPanel", 2, "StaticText72", "PopupMenu1", true},  // the import question and the browsers
      {"ToolInitial", "InitialPanel", 2, "StaticText72", "BevelButton7", true},
      {"ToolInitial", "InitialPanel", 2, "StaticText73", "PopupMenu2", true},
      {"ToolGeneral", "TabPanel2", 3, "CheckBox55", "Revertlet6", false},      // a check box and its revert button
  };
  for (const auto& c : cases) {
    S().Director(c.section);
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
    S().Director(c.section);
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
      words.emplace_back(start + metrics.horizontalAdvance(text.left(at)), start + metrics.horizontalAdvance(text.left(from)));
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
