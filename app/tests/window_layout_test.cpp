// The layout on resize: the width stretches the edit line and the formula,
// the height snaps back, the tops follow the heights the controls have.
#include <QLabel>
#include <QPushButton>

#include "window_support.h"

namespace {

// Where the controls are, for the heights they have at the first show (an
// edit line 24 high, a formula 51, buttons 20, the label 15; the half-height
// gap is 12) and a window 417 wide.
struct Expected {
  int histWidth, dispTop, acTop, label1Top, lowerTop, clientHeight;
};
constexpr Expected kFirstShow = {407, 42, 105, 110, 137, 163};

void ExpectLayout(const Tfquotio& w, const Expected& e) {
  EXPECT_EQ(w.hist->width(), e.histWidth);
  EXPECT_EQ(w.disp->width(), e.histWidth);
  EXPECT_EQ(w.disp->y(), e.dispTop);
  EXPECT_EQ(w.ac->y(), e.acTop);
  EXPECT_EQ(w.fraction->y(), e.acTop);
  EXPECT_EQ(w.Label1->y(), e.label1Top);
  EXPECT_EQ(w.HelpButton->y(), e.lowerTop);
  EXPECT_EQ(w.taibun->y(), e.lowerTop);
  EXPECT_EQ(w.Label2->y(), e.lowerTop);
  EXPECT_EQ(w.height(), e.clientHeight);
}

TEST_F(WindowTest, DesignedPlacesAndCaptions) {
  struct Place {
    QWidget* widget;
    int left, width;
    const char* caption;
  };
  const Place places[] = {{window->ac, 6, 45, "AC"},
                          {window->fraction, 56, 57, "小数化"},
                          {window->HelpButton, 6, 45, "Help"},
                          {window->taibun, 56, 57, "帯分数"},
                          {window->Label1, 118, 123, "クオティオ Version 2.0"},
                          {window->Label2, 118, 196, nullptr}};
  for (const auto& p : places) {
    EXPECT_EQ(p.widget->x(), p.left);
    QString caption;
    if (auto* b = qobject_cast<QPushButton*>(p.widget)) {
      caption = b->text();
      EXPECT_EQ(b->width(), p.width);
      EXPECT_EQ(b->height(), 20);
    }
    if (auto* l = qobject_cast<QLabel*>(p.widget)) {
      caption = l->text();
      // Labels grow to their text, as the designed ones size themselves.
      EXPECT_GE(l->width(), p.width);
      EXPECT_GE(l->width(), l->sizeHint().width()) << "the whole caption shows";
    }
    if (p.caption) {
      EXPECT_EQ(caption.toStdString(), p.caption);
    }
  }
  EXPECT_EQ(window->hist->pos(), QPoint(6, 6));
  EXPECT_GE(window->hist->height(), 22);
  EXPECT_EQ(window->disp->x(), 6);
  EXPECT_EQ(window->windowTitle().toStdString(), "クオティオ");
  EXPECT_EQ(window->font().pixelSize(), 14);
  EXPECT_EQ(window->Label1->font().pixelSize(), 13);
  EXPECT_EQ(window->Label2->font(), window->Label1->font());
  EXPECT_EQ(window->Label1->palette().color(QPalette::WindowText), QColor(Qt::black));

  // Tab order: hist, AC, 小数化, Help, 帯分数.
  window->hist->setFocus();
  for (QWidget* next : {window->ac, window->fraction, window->HelpButton, window->taibun}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
}

TEST_F(WindowTest, LayoutAtTheFirstShow) { ExpectLayout(*window, kFirstShow); }

TEST_F(WindowTest, WideningStretchesTheLineAndTheFormulaAndTheHeightSnapsBack) {
  const int height = window->height();
  const int histWidth = window->hist->width();
  window->resize(window->width() + 120, height + 80);
  EXPECT_EQ(window->height(), height);
  EXPECT_EQ(window->hist->width(), histWidth + 120);
  Expected wider = kFirstShow;
  wider.histWidth += 120;
  ExpectLayout(*window, wider);

  window->resize(window->width() - 200, height - 50);
  EXPECT_EQ(window->height(), height);
  EXPECT_EQ(window->hist->width(), histWidth - 80);
  Expected narrower = kFirstShow;
  narrower.histWidth -= 80;
  ExpectLayout(*window, narrower);
}

// The designed example: an edit line 22 high and a formula 48 high.
TEST_F(WindowTest, LayoutOfTheDesignedHeights) {
  window->hist->resize(window->hist->width(), 22);
  window->disp->resize(window->disp->width(), 48);
  window->ac->resize(45, 20);
  window->Label1->resize(123, 13);
  window->resize(window->width() + 1, window->height());
  EXPECT_EQ(window->disp->y(), 39);
  EXPECT_EQ(window->ac->y(), 98);
  EXPECT_EQ(window->fraction->y(), 98);
  EXPECT_EQ(window->Label1->y(), 105);
  EXPECT_EQ(window->HelpButton->y(), 129);
  EXPECT_EQ(window->taibun->y(), 129);
  EXPECT_EQ(window->Label2->y(), 129);
  EXPECT_EQ(window->height(), 154);
}

TEST_F(WindowTest, ResizingRedrawsTheFormulaOfTheLine) {
  window->setHistText("1/2");  // set by the program: no redraw yet
  window->resize(window->width() + 10, window->height());
  EXPECT_EQ(formula(), "1/2;");
}

}  // namespace
