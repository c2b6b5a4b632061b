// The pop-up menu of the edit line: 計算 on a selection, and cut, copy and
// paste through the real clipboard, by menu and by their Ctrl shortcuts.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>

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

// A paste inserts at most 999 bytes of CP932 and ends at the last whole
// character.
TEST_F(EditTest, PasteStopsAt999BytesOnACharacterBoundary) {
  struct Case {
    QString clip;
    QString pasted;
  };
  const QString a997(997, u'1'), a998(998, u'1'), a999(999, u'1');
  const Case cases[] = {
      {a999 + u"2"_qs, a999},
      {a997 + u"あ"_qs, a997 + u"あ"_qs},   // 999 bytes exactly
      {a998 + u"あい"_qs, a998},             // "あ" would be bytes 999 and 1000
      {QString(600, u'×'), QString(499, u'×')},
      {u"ｱ"_qs.repeated(1200), u"ｱ"_qs.repeated(999)},  // single-byte katakana
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip.size());
    clipboard().setText(c.clip);
    line()->clear();
    press(Qt::Key_V);
    EXPECT_EQ(line()->text(), c.pasted);
    EXPECT_LE(ToCp932(line()->text()).size(), 999u);
  }
}

// A pasted text keeps what precedes its first line break, as a single-line
// field takes it; otherwise the breaks would hide in the line while Enter
// evaluated only the first line.
TEST_F(EditTest, PasteKeepsTheTextUpToItsFirstLineBreak) {
  const struct {
    QString clip, pasted;
  } cases[] = {
      {u"1+2\n3+4\n5"_qs, u"1+2"_qs}, {u"1+2\r\n"_qs, u"1+2"_qs}, {u"7\r8"_qs, u"7"_qs}, {u"\n1"_qs, u""_qs},
      {QString(1200, u'4') + u"\n5"_qs, QString(999, u'4')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip.left(20).toStdString());
    clipboard().setText(c.clip);
    line()->setText(u"0+"_qs);
    press(Qt::Key_V);
    EXPECT_EQ(line()->text(), u"0+"_qs + c.pasted);
    EXPECT_EQ(window->disp->Text(), ToCp932(line()->text()) + ";");
  }
  clipboard().setText(u"1+2\n3+4\n5"_qs);
  line()->clear();
  press(Qt::Key_V);
  enter();
  EXPECT_EQ(lineText(), "3");
}

// A drop takes the same cut as a paste: up to the first line break, at most
// 999 bytes, at a whole character; it lands where it is dropped.
TEST_F(EditTest, DropsAreCutLikeAPaste) {
  const struct {
    QString dropped, inserted;
  } cases[] = {
      {QString(3000, u'7'), QString(999, u'7')},
      {QString(998, u'1') + u"あ"_qs, QString(998, u'1')},
      {u"1+2\n3+4\n5"_qs, u"1+2"_qs},
      {u"２×３"_qs, u"２×３"_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropped.left(20).toStdString());
    line()->setText(u"()"_qs);
    QMimeData data;
    data.setText(c.dropped);
    line()->setCursorPosition(1);
    const QPoint at = line()->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();  // between "(" and ")"
    line()->setCursorPosition(0);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enterDrag(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);  // a drag enters first
    QApplication::sendEvent(line(), &enterDrag);
    QApplication::sendEvent(line(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(line()->text(), u"("_qs + c.inserted + u")"_qs);
    EXPECT_EQ(window->disp->Text(), ToCp932(line()->text()) + ";");
  }
}

// Text an input method commits takes the same cut; a short commit goes in
// as it is.
TEST_F(EditTest, InputMethodCommitsAreCutLikeAPaste) {
  const struct {
    QString committed, inserted;
  } cases[] = {
      {QString(1500, u'あ'), QString(499, u'あ')},
      {u"１\n２"_qs, u"１"_qs},
      {u"２＋３"_qs, u"２＋３"_qs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.committed.left(10).toStdString());
    line()->setText(u"1+"_qs);
    QInputMethodEvent input;
    input.setCommitString(c.committed);
    QApplication::sendEvent(window->hist, &input);
    EXPECT_EQ(line()->text(), u"1+"_qs + c.inserted);
    EXPECT_EQ(window->disp->Text(), ToCp932(line()->text()) + ";");
  }
}

TEST_F(EditTest, ThePlatformsOtherClipboardKeysTakeTheSameRoad) {
  clipboard().setText(QString(1200, u'7'));
  line()->clear();
  QTest::keyClick(window->hist, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(line()->text(), QString(999, u'7'));
  EXPECT_EQ(formula(), std::string(999, '7') + ";");

  select("1+2", 0, 1);
  QTest::keyClick(window->hist, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(clipboard().text(), u"1"_qs);
}

}  // namespace
