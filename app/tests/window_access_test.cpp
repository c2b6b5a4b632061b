// The window for a screen reader and from the keyboard alone: every control
// has a name in the window's language, the formula's reading follows the
// expression as it changes, and Tab and Space reach and press every button.
#include <QAbstractItemView>
#include <QAccessible>
#include <QPushButton>
#include <QRegularExpression>
#include <functional>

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

// A screen reader or another assistive tool changes the line through its
// editable text (where AT-SPI's EditableText calls end), which sets the whole
// line: the formula and its reading follow as they follow typing, a character
// CP932 cannot hold becomes "?" as typed, and Enter evaluates the text set.
TEST_F(WindowTest, TextSetThroughTheAccessibilityInterfaceRedrawsTheFormula) {
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(line());
  ASSERT_NE(access, nullptr);
  QAccessibleEditableTextInterface* editable = access->editableTextInterface();
  ASSERT_NE(editable, nullptr);
  const struct {
    const char* how;
    std::function<void()> change;
    QString line;
  } cases[] = {
      {"insertText", [&] { editable->insertText(0, u"1/2+1/3"_qs); }, u"1/2+1/3"_qs},
      {"deleteText", [&] { editable->deleteText(3, 7); }, u"1/2"_qs},
      {"replaceText", [&] { editable->replaceText(0, 1, u"3"_qs); }, u"3/2"_qs},
      {"setText", [&] { access->setText(QAccessible::Value, u"7/3+é"_qs); }, u"7/3+?"_qs},
      {"typing after it", [&] { type(u"1"_qs); }, u"7/3+?1"_qs},
      {"the line's undo", [&] { line()->undo(); }, u"7/3+?"_qs},
      {"the line's redo", [&] { line()->redo(); }, u"7/3+?1"_qs},
      {"setText", [&] { access->setText(QAccessible::Value, u"7/3"_qs); }, u"7/3"_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    c.change();
    EXPECT_EQ(line()->text(), c.line);
    EXPECT_EQ(formula(), c.line.toStdString() + ";");
    EXPECT_EQ(Reading(window->disp, QAccessible::Description), c.line);
  }
  enter();
  EXPECT_EQ(lineText(), "7/3");
  EXPECT_EQ(window->value.ToText(), "7/3");
  EXPECT_EQ(history(), std::vector<std::string>{"7/3"});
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
  // Enter presses a focused button as Space does (小数化 here); in the line
  // it evaluates.
  QTest::keyClick(window->hist, Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), window->fraction);
  QTest::keyClick(window->fraction, Qt::Key_Return);
  EXPECT_EQ(window->histText(), window->value.ToDecimalText());
  EXPECT_EQ(QApplication::focusWidget(), window->hist);
}

// Typing goes to the edit line from the start.
TEST(WindowKeyboard, TheLineHasTheFocusFromTheStart) {
  QTemporaryDir dir;
  Tfquotio window(dir.filePath("quotio.ini"));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(QApplication::focusWidget(), window.hist);
}

// The history from the keyboard: Alt+Down opens the list, Down and Enter
// choose an entry, which the line and the formula then show, unevaluated.
TEST_F(WindowTest, TheHistoryListWorksFromTheKeyboard) {
  for (const char* text : {"1/2+1/3", "2^10"}) {
    line()->clear();
    type(text);
    enter();
  }
  QTest::keyClick(window->hist, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->hist->view()->isVisible(); }));
  QWidget* list = window->hist->view();
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(lineText(), "1/2+1/3");
  EXPECT_EQ(formula(), "1/2+1/3;");
  EXPECT_EQ(window->value.ToText(), "1024");
}

}  // namespace
