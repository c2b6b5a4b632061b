// The window for a screen reader and from the keyboard alone: every control
// has a name in the window's language, the formula's reading follows the
// expression as it changes, and Tab and Space reach and press every button.
#include <QAccessible>
#include <QPushButton>
#include <QRegularExpression>

#include "BunDisp.h"
#include "window_support.h"

namespace {

QString Reading(QWidget* widget, QAccessible::Text text) {
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
  return access ? access->text(text) : u"<none>"_qs;
}

TEST_F(WindowTest, EveryControlHasAJapaneseName) {
  const QRegularExpression japanese(u"[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"_qs);
  for (QWidget* control : std::initializer_list<QWidget*>{window->hist, window->ac, window->fraction,
                                                          window->HelpButton, window->taibun, window->disp}) {
    const QString name = Reading(control, QAccessible::Name);
    EXPECT_TRUE(name.contains(japanese)) << name.toStdString();
  }
}

TEST_F(WindowTest, FormulaReadingFollowsTheExpression) {
  EXPECT_EQ(Reading(window->disp, QAccessible::Description), QString());
  type("1/2+1/3");
  EXPECT_EQ(Reading(window->disp, QAccessible::Description), u"1/2+1/3"_qs);
  enter();
  EXPECT_EQ(Reading(window->disp, QAccessible::Description), u"5/6"_qs);
  window->taibun->click();
  EXPECT_EQ(Reading(window->disp, QAccessible::Description), FromCp932(window->histText()));
  window->ac->click();
  EXPECT_EQ(Reading(window->disp, QAccessible::Description), u"0"_qs);
}

TEST_F(WindowTest, TabAndSpaceReachAndPressEveryButton) {
  type("7/2");
  QTest::keyClick(window->hist, Qt::Key_Return);
  QWidget* focused = window->hist;
  const QPushButton* order[] = {window->ac, window->fraction, window->HelpButton, window->taibun};
  for (const QPushButton* button : order) {
    QTest::keyClick(focused, Qt::Key_Tab);
    focused = QApplication::focusWidget();
    EXPECT_EQ(focused, button);
  }
  // 帯分数 from the keyboard: the line shows the mixed number and the focus
  // goes back to it.
  QTest::keyClick(focused, Qt::Key_Space);
  EXPECT_EQ(window->histText(), window->value.ToMixedText());
  EXPECT_EQ(QApplication::focusWidget(), window->hist);
}

}  // namespace
