// The preferences window's texts as the installed faces draw them: each text shows whole in
// its box, and a text of several lines ends before the control under it.

#include "tests/prefs/PrefsTestSupport.h"

#include "ui/chrome/PagePanel.h"
#include "ui/prefs/Settings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

using namespace zol;

namespace {

Settings& S() { return Settings::get(); }

QWidget* ctrl(const char* name) {
  QWidget* w = S().control(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// A control's place in the content area.
QRect placeOf(QWidget* w) { return QRect(w->mapTo(S().content(), QPoint()), w->size()); }

// The box a control's text needs, from the control's top left: a text of one line its
// advance and line height; one that wraps the height of its lines at the box's width; a
// check box or radio button its text after the mark.
QSize needed(QWidget* w) {
  const QFontMetrics metrics(w->font());
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->wordWrap()) return {label->width(), label->heightForWidth(label->width())};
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

TEST_F(SettingsTexts, EveryTextOfTheAssistantFitsItsBox) {
  int texts = 0;
  for (QWidget* w : ctrl("Panel3")->findChildren<QWidget*>()) {
    if (textOf(w).isEmpty()) continue;
    ++texts;
    const QSize need = needed(w);
    EXPECT_LE(need.width(), w->width()) << qPrintable(w->objectName()) << " \"" << qPrintable(textOf(w)) << "\"";
    EXPECT_LE(need.height(), w->height()) << qPrintable(w->objectName()) << " \"" << qPrintable(textOf(w)) << "\"";
  }
  EXPECT_GT(texts, 20);  // the pages' texts were all seen
}

TEST_F(SettingsTexts, TheAssistantsTextsEndBeforeTheirNeighbours) {
  auto* pages = qobject_cast<PagePanel*>(ctrl("InitialPanel"));
  ASSERT_NE(pages, nullptr);
  const struct {
    int page;
    const char* text;
    const char* neighbour;
    bool below;  // the neighbour lies below the text, else after it on its line
  } cases[] = {
      {0, "StaticText15", "Oneof", false},          // the heading and the page counter
      {1, "StaticText81", "PrefsLink3", true},      // the accelerator remark and the link under it
      {2, "StaticText72", "PopupMenu1", true},      // the import question and the browsers
      {2, "StaticText72", "BevelButton7", true},
      {2, "StaticText73", "PopupMenu2", true},
  };
  for (const auto& c : cases) {
    pages->setValue(c.page);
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
