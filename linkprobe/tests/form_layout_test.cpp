// The window as built, before any server answers: the designed layout scaled
// to the screen, the texts set at creation, and the buttons while not
// connected.
#include <QFontInfo>
#include <QPushButton>
#include <cmath>

#include "form_support.h"

namespace {

// The screen's resolution the run expects: 96 unless LINKPROBE_TEST_DPI says
// otherwise (a second run sets up a screen of another resolution).
int ExpectedDpi() {
  const QByteArray dpi = qgetenv("LINKPROBE_TEST_DPI");
  return dpi.isEmpty() ? 96 : dpi.toInt();
}

// A design length (at 120 dpi) at `dpi`, to the nearest pixel: at 96 dpi the
// design times 0.8.
int AtDpi(int design, int dpi) { return static_cast<int>(std::lround(design * dpi / 120.0)); }

// No quotio beside the program: the window stays unconnected.
class UnconnectedForm : public testing::Test {
 protected:
  ProbeDir dir;
  TForm1 form{dir.programFile()};
};

TEST_F(UnconnectedForm, LayoutIsTheDesignScaledToTheScreen) {
  const int dpi = form.logicalDpiY();
  ASSERT_EQ(dpi, ExpectedDpi());
  struct Control {
    QWidget* widget;
    int left, top, width, height;
  };
  const Control kDesign[] = {
      {form.Edit1, 16, 16, 193, 23},   {form.Label1, 16, 56, 81, 17},    {form.BtCalc, 104, 48, 105, 25},
      {form.Btpoke, 104, 80, 105, 25}, {form.Bttai, 104, 112, 105, 25},  {form.Btfrac, 104, 144, 105, 25},
      {form.Edit2, 16, 176, 193, 23},  {form.EdService, 16, 80, 73, 23}, {form.EdTopic, 16, 112, 73, 23},
      {form.EdItem, 16, 144, 73, 23},
  };
  for (const auto& c : kDesign) {
    SCOPED_TRACE(Utf8(c.widget->objectName()));
    EXPECT_EQ(c.widget->geometry(),
              QRect(AtDpi(c.left, dpi), AtDpi(c.top, dpi), AtDpi(c.width, dpi), AtDpi(c.height, dpi)));
  }
  if (dpi == 96) {
    EXPECT_EQ(form.Edit1->geometry(), QRect(13, 13, 154, 18));  // 16, 16, 193, 23 times 0.8
  }

  // The frame at the designed place; the client area holds the controls with
  // the design's 16-pixel margin.
  EXPECT_EQ(form.pos(), QPoint(AtDpi(273, dpi), AtDpi(124, dpi)));
  EXPECT_EQ(form.size(), QSize(AtDpi(225, dpi), AtDpi(215, dpi)));
  EXPECT_EQ(form.font().pixelSize(), AtDpi(15, dpi));
  // The family's name as Qt reports it is the locale's ("IPA Pゴシック" in
  // Japanese): the one IPAPGothic gives here.
  EXPECT_EQ(QFontInfo(form.Edit1->font()).family(), QFontInfo(QFont(u"IPAPGothic"_qs)).family());
}

TEST_F(UnconnectedForm, CaptionsAndTabOrder) {
  EXPECT_EQ(form.windowTitle(), u"Form1"_qs);
  EXPECT_EQ(form.BtCalc->text(), u"計算"_qs);
  EXPECT_EQ(form.Btpoke->text(), u"書込み"_qs);
  EXPECT_EQ(form.Bttai->text(), u"帯分数風"_qs);
  EXPECT_EQ(form.Btfrac->text(), u"小数"_qs);

  QStringList order;
  QWidget* w = form.Edit1;
  do {
    if (w->focusPolicy() & Qt::TabFocus) order << w->objectName();
    w = w->nextInFocusChain();
  } while (w != form.Edit1 && order.size() < 20);
  EXPECT_EQ(order, QStringList({u"Edit1"_qs, u"BtCalc"_qs, u"Btpoke"_qs, u"Bttai"_qs, u"Btfrac"_qs, u"Edit2"_qs,
                                u"EdService"_qs, u"EdTopic"_qs, u"EdItem"_qs}));
}

TEST_F(UnconnectedForm, CreationSetsTheNamesAndTheServersCommandLine) {
  EXPECT_EQ(form.exeDir, dir.path() + u'/');
  EXPECT_EQ(form.EdService->text(), u"QUOTIO"_qs);
  EXPECT_EQ(form.EdTopic->text(), u"DDE"_qs);
  EXPECT_EQ(form.EdItem->text(), u"QTIO"_qs);
  // The directory's blank must not split the command line.
  EXPECT_EQ(form.Edit2->text(), u"\""_qs + dir.path() + u"/quotio\""_qs);
  EXPECT_EQ(form.DdeClientConv1->ServiceApplication(), form.Edit2->text());
  EXPECT_EQ(form.Edit2->cursorPosition(), 0) << "a long command line shows from its start";
  EXPECT_FALSE(form.connected);
  EXPECT_EQ(form.Label1->text(), u"not connected"_qs);
  EXPECT_TRUE(StatusFits(form));
  EXPECT_EQ(form.Edit1->text(), QString());
}

TEST_F(UnconnectedForm, ExecuteButtonsSayNotConnected) {
  for (QPushButton* button : {form.BtCalc, form.Bttai, form.Btfrac}) {
    SCOPED_TRACE(Utf8(button->objectName()));
    form.Edit1->setText(u"1/3"_qs);
    button->click();
    EXPECT_EQ(form.Edit1->text(), u"NOT CONNECTED"_qs);
  }
}

TEST_F(UnconnectedForm, WriteWithoutServerSaysConnectError) {
  form.Edit1->setText(u"1/3"_qs);
  form.Btpoke->click();
  EXPECT_FALSE(form.connected);
  EXPECT_EQ(form.Label1->text(), u"not connected"_qs);
  EXPECT_EQ(form.Edit1->text(), u"CONNECT ERROR"_qs);
}

}  // namespace
