// The window for a screen reader and from the keyboard alone: every control
// has a name in the window's language, and Enter in the expression's box
// writes it as 書込み does.
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>

#include "ResultAnnouncement.h"
#include "form_support.h"

namespace {

class AccessForm : public testing::Test {
 protected:
  ProbeDir dir;
  TForm1 form{dir.programFile()};
};

TEST_F(AccessForm, EveryControlHasANameAndTheStatusReadsAsItsText) {
  for (QWidget* control : std::initializer_list<QWidget*>{form.Edit1, form.BtCalc, form.Btpoke, form.Bttai, form.Btfrac,
                                                          form.Edit2, form.EdService, form.EdTopic, form.EdItem}) {
    SCOPED_TRACE(Utf8(control->objectName()));
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(access, nullptr);
    const QString name = access->text(QAccessible::Name);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(name.contains(QRegularExpression(u"[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"_qs))) << Utf8(name);
  }
  QAccessibleInterface* status = QAccessible::queryAccessibleInterface(form.Label1);
  EXPECT_EQ(status->text(QAccessible::Name), u"not connected"_qs);
  EXPECT_FALSE(status->text(QAccessible::Description).isEmpty());
}

// Text an assistive tool sets shows as what would be written, as typed text does.
TEST_F(AccessForm, TextSetThroughTheAccessibilityInterfaceKeepsToCp932) {
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(form.Edit1);
  ASSERT_TRUE(access && access->editableTextInterface());
  access->editableTextInterface()->insertText(0, u"€5½"_qs);
  EXPECT_EQ(form.Edit1->text(), u"?5?"_qs);
}

TEST_F(AccessForm, EnterInTheExpressionWrites) {
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  EXPECT_EQ(QApplication::focusWidget(), form.Edit1) << "typing goes to the expression from the start";
  QTest::keyClicks(form.Edit1, u"1/3"_qs);
  QTest::keyClick(form.Edit1, Qt::Key_Return);
  // No server to write to: the write's own failure shows.
  EXPECT_EQ(form.Edit1->text(), u"CONNECT ERROR"_qs);
  // Tab walks the controls in the designed order.
  form.Edit1->setFocus();
  QTest::keyClick(&form, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form.BtCalc);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(form.Edit1->text(), u"NOT CONNECTED"_qs) << "Space presses the focused button";
  form.Edit1->clear();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(form.Edit1->text(), u"NOT CONNECTED"_qs) << "so does Enter";
}

// What is said of an item's value: the blanks of its line end are not read.
TEST(ResultAnnouncement, LeavesOutTheLineEnd) {
  const std::pair<QString, QString> cases[] = {
      {u"5/6  "_qs, u"結果 5/6"_qs},   {u"数字がない  "_qs, u"結果 数字がない"_qs},
      {u"1  2  "_qs, u"結果 1  2"_qs},  // a line end inside stays as shown
      {u"  "_qs, u"結果 空"_qs},        // the fresh item: one empty line
      {u""_qs, u"結果 空"_qs},
  };
  for (const auto& [shown, said] : cases) EXPECT_EQ(Utf8(ResultAnnouncement(shown)), Utf8(said)) << Utf8(shown);
}

}  // namespace
