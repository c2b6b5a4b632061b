// The window for a screen reader and from the keyboard alone: every control
// has a name in the window's language (the line's stays whatever it holds),
// the formula's reading follows the expression as it changes and is read
// aloud once typing settles, Tab and Space reach and press every button, and
// Shift+F10 and the Menu key open the line's menu.
#include <QAbstractItemView>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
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

// Qt would name the combo box by its text: it keeps its name, and holds
// its text as its value, its list and line as its children.
TEST_F(WindowTest, TheLineKeepsItsNameWithItsTextAsValue) {
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(window->hist);
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->role(), QAccessible::ComboBox);
  type("1/2+1/3");
  enter();
  EXPECT_EQ(access->text(QAccessible::Name), u"式"_qs);
  EXPECT_EQ(access->text(QAccessible::Value), u"5/6"_qs);
  EXPECT_EQ(Reading(line(), QAccessible::Name), u"式"_qs);
  ASSERT_EQ(access->childCount(), 2);
  EXPECT_EQ(access->child(0)->object(), window->hist->view());
  EXPECT_EQ(access->child(1)->object(), line());
  EXPECT_EQ(access->indexOfChild(access->child(1)), 1);
  EXPECT_TRUE(access->state().editable);
  ASSERT_NE(access->actionInterface(), nullptr);
  access->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(window->hist->view()->isVisible()) << "the history opens as its action";
  EXPECT_TRUE(access->state().expanded);
  window->hist->hidePopup();
}

// The announcer: the window's notification, shown for each announcement.
QAccessibleInterface* Notification(QWidget* window) {
  for (QWidget* child : window->findChildren<QWidget*>()) {
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(child);
    if (access != nullptr && access->role() == QAccessible::Notification) return access;
  }
  return nullptr;
}

// Once typing settles the formula's reading, in words, is the line's
// description and is announced; after a failed evaluation it keeps the
// expression while the line shows the message.
TEST_F(WindowTest, TheFormulaIsReadAloudOnceTypingSettles) {
  const QString help = Reading(window->hist, QAccessible::Description);
  EXPECT_FALSE(help.isEmpty()) << "the line's help before anything is typed";
  QAccessibleInterface* notification = Notification(window.get());
  ASSERT_NE(notification, nullptr);
  const auto readingIs = [&](const QString& reading) {
    return Reading(window->hist, QAccessible::Description) == reading &&
           Reading(line(), QAccessible::Description) == reading &&
           notification->object()->property("visible").toBool() && notification->text(QAccessible::Name) == reading;
  };
  type("1/2+1/3");
  EXPECT_TRUE(QTest::qWaitFor([&] { return readingIs(u"数式 2分の1 たす 3分の1"_qs); }, 20000))
      << Reading(window->hist, QAccessible::Description).toStdString();
  enter();
  EXPECT_TRUE(QTest::qWaitFor([&] { return readingIs(u"数式 6分の5"_qs); }, 20000))
      << Reading(window->hist, QAccessible::Description).toStdString();
  line()->selectAll();
  type("2^(1/2)");
  enter();
  EXPECT_EQ(lineText(), "有理数乗しようとした");
  EXPECT_TRUE(QTest::qWaitFor([&] { return readingIs(u"数式 2 の 2分の1 乗"_qs); }, 20000))
      << Reading(window->hist, QAccessible::Description).toStdString();
}

// Shift+F10 and the Menu key (which X11 also sends as a context menu event,
// ahead of the key) open the line's menu with its first item selected.
TEST_F(WindowTest, ShiftF10AndTheMenuKeyOpenTheLinesMenuAtItsFirstItem) {
  const std::function<void()> asks[] = {
      [&] { QTest::keyClick(window->hist, Qt::Key_F10, Qt::ShiftModifier); },
      [&] { QTest::keyClick(window->hist, Qt::Key_Menu); },
      [&] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), window->hist->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(window->hist, &event);
      },
  };
  for (const auto& ask : asks) {
    ask();
    EXPECT_TRUE(window->PopupMenu->isVisible());
    EXPECT_EQ(window->PopupMenu->activeAction(), window->KT1);
    window->PopupMenu->close();
  }
  QTest::keyClick(window->hist, Qt::Key_F10);
  EXPECT_FALSE(window->PopupMenu->isVisible()) << "F10 alone is not the menu's key";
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
