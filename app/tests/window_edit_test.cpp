// The pop-up menu of the edit line: 計算 on a selection, and cut, copy and
// paste through the real clipboard, by menu and by their Ctrl shortcuts.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <functional>

#include "window_support.h"

namespace {

using Strings = std::vector<std::string>;

class EditTest : public WindowTest {
 protected:
  // Sets the line and selects `length` characters from `start`.
  void select(const QString& text, int start, int length) const {
    line()->setText(text);
    line()->setSelection(start, length);
  }
  void press(Qt::Key key) const { QTest::keyClick(window->hist, key, Qt::ControlModifier); }
  static QClipboard& clipboard() { return *QGuiApplication::clipboard(); }
};

TEST_F(EditTest, MenuItemsAndShortcuts) {
  struct Item {
    QAction* action;
    const char* caption;
    QKeySequence shortcut;
  };
  const Item items[] = {{window->KT1, "切り取り(&T)", QKeySequence("Ctrl+X")},
                        {window->KC1, "コピー(&C)", QKeySequence("Ctrl+C")},
                        {window->KP1, "貼り付け(&P)", QKeySequence("Ctrl+V")},
                        {window->K1, "計算", QKeySequence("Ctrl+E")}};
  const auto actions = window->PopupMenu->actions();
  ASSERT_EQ(actions.size(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(items[i].caption);
    EXPECT_EQ(actions[i], items[i].action);
    EXPECT_EQ(items[i].action->text().toStdString(), items[i].caption);
    EXPECT_EQ(items[i].action->shortcut(), items[i].shortcut);
  }
}

TEST_F(EditTest, RightButtonOnTheLineOpensThePopupMenuInsteadOfTheLinesOwn) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 5), line()->mapToGlobal(QPoint(10, 5)));
  QApplication::sendEvent(line(), &event);
  EXPECT_TRUE(window->PopupMenu->isVisible());
  // The line's standard menu would be another visible QMenu.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMenu*>(top) && top != window->PopupMenu) {
      EXPECT_FALSE(top->isVisible());
    }
  }
  window->PopupMenu->close();
}

TEST_F(EditTest, EvaluateSelectionReplacesItInPlace) {
  evaluate("3");
  select("(1/2+1/3)*2", 1, 7);
  press(Qt::Key_E);
  EXPECT_EQ(lineText(), "(5/6)*2");
  EXPECT_EQ(formula(), "(5/6)*2;");
  EXPECT_EQ(window->value.ToText(), "3");
  EXPECT_EQ(history(), Strings{"3"});

  select("1/0+1", 0, 3);
  window->K1->trigger();  // a failure becomes the text, as in the batch mode
  EXPECT_EQ(lineText(), "0で割ろうとした+1");
  EXPECT_FALSE(window->errorFlag);
}

TEST_F(EditTest, EvaluateWithoutSelectionDoesNothing) {
  window->setHistText("1+1");
  line()->setCursorPosition(1);
  press(Qt::Key_E);
  EXPECT_EQ(lineText(), "1+1");
  EXPECT_EQ(formula(), ";") << "no edit, no redraw";
  EXPECT_EQ(line()->cursorPosition(), 1) << "Ctrl+E is the menu's, not the line's end-of-line key";
}

TEST_F(EditTest, CutAndCopyPutTheSelectionOnTheClipboard) {
  select("12×34", 1, 3);
  press(Qt::Key_C);
  EXPECT_EQ(clipboard().text().toStdString(), "2×3");
  EXPECT_EQ(lineText(), "12×34");

  press(Qt::Key_X);
  EXPECT_EQ(clipboard().text().toStdString(), "2×3");
  EXPECT_EQ(lineText(), "14");
  EXPECT_EQ(formula(), "14;");

  line()->deselect();
  window->KC1->trigger();
  EXPECT_EQ(clipboard().text().toStdString(), "") << "an empty selection copies an empty text";
}

TEST_F(EditTest, PasteReplacesTheSelection) {
  clipboard().setText(u"２＋1/3"_qs);
  select("1+9", 2, 1);
  press(Qt::Key_V);
  EXPECT_EQ(lineText(), "1+２＋1/3");
  EXPECT_EQ(formula(), "1+２＋1/3;");

  clipboard().clear();
  select("1+9", 2, 1);
  window->KP1->trigger();
  EXPECT_EQ(lineText(), "1+") << "no text on the clipboard pastes the empty text";
}

// Every way text enters the line takes the cut of EnteredText (its table is
// in the platform's tests): up to the first line break, at most 999 bytes of
// CP932, at a whole character. One text shows each way does: 998 bytes, then
// "あ" (bytes 999 and 1000), a line break and more. The line edit alone would
// take it whole; the formula follows the line.
TEST_F(EditTest, EveryWayIntoTheLineTakesTheSameCut) {
  const QString text = QString(998, u'1') + u"あ\n2"_qs, entered = QString(998, u'1');
  const auto clipboardKeys = [&](Qt::Key key, Qt::KeyboardModifier modifier) {
    return [=, this] {
      clipboard().setText(text);
      QTest::keyClick(window->hist, key, modifier);
    };
  };
  const struct {
    const char* way;
    std::function<void()> enter;
  } ways[] = {
      {"Ctrl+V", clipboardKeys(Qt::Key_V, Qt::ControlModifier)},
      {"Shift+Insert", clipboardKeys(Qt::Key_Insert, Qt::ShiftModifier)},
      {"the menu's paste",
       [&] {
         clipboard().setText(text);
         window->KP1->trigger();
       }},
      {"a drop",
       [&] {
         QMimeData data;
         data.setText(text);
         const QPoint at = line()->rect().center();
         QDragEnterEvent enterDrag(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);  // a drag enters first
         QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(line(), &enterDrag);
         QApplication::sendEvent(line(), &drop);
         EXPECT_TRUE(drop.isAccepted());
       }},
      {"an input method's commit",
       [&] {
         QInputMethodEvent input;
         input.setCommitString(text);
         QApplication::sendEvent(window->hist, &input);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    line()->clear();
    way.enter();
    EXPECT_EQ(line()->text(), entered);
    EXPECT_EQ(window->disp->Text(), ToCp932(line()->text()) + ";");
  }
}

// A paste goes in at the cursor, and a short one whole; Enter then evaluates
// what the line shows, not what followed the break.
TEST_F(EditTest, PastedFirstLineIsWhatEnterEvaluates) {
  clipboard().setText(u"1+2\n3+4\n5"_qs);
  line()->setText(u"0+"_qs);
  press(Qt::Key_V);
  EXPECT_EQ(line()->text(), u"0+1+2"_qs);
  enter();
  EXPECT_EQ(lineText(), "3");
}

// A drop lands where it is dropped.
TEST_F(EditTest, DropLandsWhereItIsDropped) {
  line()->setText(u"()"_qs);
  QMimeData data;
  data.setText(u"２×３"_qs);
  line()->setCursorPosition(1);
  const QPoint at = line()->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();  // between "(" and ")"
  line()->setCursorPosition(0);
  QDragEnterEvent enterDrag(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(line(), &enterDrag);
  QApplication::sendEvent(line(), &drop);
  EXPECT_EQ(line()->text(), u"(２×３)"_qs);
}

TEST_F(EditTest, CtrlInsertCopies) {
  select("1+2", 0, 1);
  QTest::keyClick(window->hist, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(clipboard().text(), u"1"_qs);
}

}  // namespace
