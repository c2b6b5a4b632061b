// The formula display control on the offscreen platform: its size and owner,
// and the pixels of a typeset formula on the real Qt canvas.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QtMath>
#include <memory>
#include <vector>

#include "BunDisp.h"
#include "Exception.h"
#include "Fonts.h"
#include "Messages.h"
#include "QtCanvas.h"
#include "Stream.h"
#include "screenshots.h"

namespace {

constexpr std::string_view kFormula = "1/3+0.25*(2/5)^2;";

bool IsBlack(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); }

bool AnyInk(const QImage& image, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
  return false;
}

// A form with the designed face at the given pixel size.
std::unique_ptr<QWidget> MakeForm(int pixelSize = 14) {
  InstallFontSubstitutions();
  auto form = std::make_unique<QWidget>();
  QFont font(QString::fromUtf8("ＭＳ ゴシック"));
  font.setPixelSize(pixelSize);
  form->setFont(font);
  return form;
}

// Measures with the real font but only records where bars and arcs go, so
// the test knows where to look for their pixels.
class PlanCanvas : public TCanvas {
 public:
  struct Bar {
    int x0, x1, y;
  };
  struct Box {
    int left, top, right, bottom;
  };
  std::vector<Bar> bars;
  std::vector<Box> arcs;

  explicit PlanCanvas(const QFont& font) : image_(1, 1, QImage::Format_RGB32), real_(image_) { real_.AssignFont(font); }
  std::int32_t TextHeight(std::string_view s) override { return real_.TextHeight(s); }
  std::int32_t TextWidth(std::string_view s) override { return real_.TextWidth(s); }
  void TextOut(std::int32_t x, std::int32_t y, std::string_view s) override { pen_ = {x + TextWidth(s), y}; }
  void MoveTo(std::int32_t x, std::int32_t y) override { pen_ = {x, y}; }
  void LineTo(std::int32_t x, std::int32_t y) override {
    bars.push_back({pen_.x, x, y});
    pen_ = {x, y};
  }
  void Arc(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t, std::int32_t, std::int32_t,
           std::int32_t) override {
    arcs.push_back({x1, y1, x2, y2});
  }
  void FillRect(const TRect&) override {}
  TPoint PenPos() const override { return pen_; }
  std::int32_t FontSize() const override { return real_.FontSize(); }
  void SetFontSize(std::int32_t points) override { real_.SetFontSize(points); }
  void SetPenColor(TColor) override {}
  void SetPenWidth(std::int32_t) override {}
  void SetBrushStyle(TBrushStyle) override {}
  void SetBrushColor(TColor) override {}

 private:
  QImage image_;
  QtCanvas real_;
  TPoint pen_;
};

void SavePng(const QImage& image, const char* name) {
  const QString path = ScreenshotPath(QString::fromLatin1(name));
  EXPECT_TRUE(image.save(path)) << path.toStdString();
}

TEST(TBunDisp, SizeFollowsTheOwnersFont) {
  auto form = MakeForm(13);  // IPAGothic at 13 px: a 14-pixel line
  TBunDisp disp(form.get());
  EXPECT_EQ(disp.canvas().TextHeight("0"), 14);
  EXPECT_EQ(disp.width(), 2000);
  EXPECT_EQ(disp.height(), 48);
  EXPECT_EQ(disp.image().size(), QSize(2000, 105));
  EXPECT_EQ(disp.parentWidget(), form.get());
  EXPECT_EQ(disp.canvas().font(), form->font());

  // Later changes of the owner's font do not reach the control.
  QFont other = form->font();
  other.setPixelSize(20);
  form->setFont(other);
  EXPECT_EQ(disp.canvas().TextHeight("0"), 14);
}

TEST(TBunDisp, OwnerMustBeAForm) {
  auto form = MakeForm();
  QWidget child(form.get());
  for (QWidget* owner : {&child, static_cast<QWidget*>(nullptr)}) {
    try {
      TBunDisp disp(owner);
      ADD_FAILURE() << "accepted an owner that is not a form";
    } catch (const Exception& e) {
      EXPECT_EQ(e.message(), msg::kInvalidCast);
    }
  }
}

TEST(TBunDisp, FormulaPixels) {
  auto form = MakeForm();
  TBunDisp disp(form.get());
  disp.Display(kFormula);
  const QImage& image = disp.image();
  SavePng(image.copy(0, 0, 400, disp.height()), "display_formula.png");

  EXPECT_EQ(disp.Text(), kFormula);
  EXPECT_EQ(disp.Calc().Tokens().Count(), 8);
  EXPECT_EQ(disp.canvas().font(), form->font());  // the exponent's size undone

  PlanCanvas plan(form->font());
  TBunDispCalc planner;
  planner.Draw(plan, 0, 0, disp.width(), disp.height(), kFormula);
  ASSERT_EQ(plan.bars.size(), 2u);
  ASSERT_EQ(plan.arcs.size(), 2u);
  EXPECT_EQ(plan.bars[0].x0, 6);

  // The fraction bars: black from their start up to, not including, their end.
  for (const auto& bar : plan.bars) {
    SCOPED_TRACE(bar.x0);
    for (int x = bar.x0; x < bar.x1; ++x) EXPECT_TRUE(IsBlack(image, x, bar.y)) << x;
    EXPECT_FALSE(AnyInk(image, bar.x1, bar.y, bar.x1 + 1, bar.y + 1));
  }
  // "(" is the left side of its ellipse, ")" the right side of its own.
  const int h = disp.Calc().LineHeight();
  const auto& open = plan.arcs[0];
  const auto& close = plan.arcs[1];
  const int middle = (open.top + open.bottom) / 2;
  EXPECT_EQ(open.right - open.left, h);
  EXPECT_TRUE(AnyInk(image, open.left, middle - 2, open.left + 2, middle + 3));
  EXPECT_TRUE(AnyInk(image, close.right - 2, middle - 2, close.right, middle + 3));
  EXPECT_TRUE(AnyInk(image, open.left + 3, open.top, open.left + h / 2, open.top + 3));        // upper end
  EXPECT_TRUE(AnyInk(image, open.left + 3, open.bottom - 3, open.left + h / 2, open.bottom));  // lower end
  EXPECT_FALSE(AnyInk(image, 0, open.bottom, 2000, disp.height()));  // nothing below the arcs' boxes

  // The raised exponent lies above the text line, right of ")".
  EXPECT_TRUE(AnyInk(image, close.right, disp.Calc().RaisedExponentLine(), close.right + 12, disp.Calc().TextLine()));
  // The strip ends after the exponent.
  EXPECT_FALSE(AnyInk(image, close.right + 14, 0, 2000, disp.height()));

  // The widget shows exactly its image from the top-left corner.
  disp.resize(300, disp.height());
  disp.Display(kFormula);
  const QImage shown = disp.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown, image.copy(0, 0, 300, disp.height()));
}

TEST(TBunDisp, NothingRightOfRight) {
  auto form = MakeForm();
  TBunDisp full(form.get());
  full.Display(kFormula);

  PlanCanvas plan(form->font());
  TBunDispCalc planner;
  planner.Draw(plan, 0, 0, 2000, 51, kFormula);
  ASSERT_EQ(plan.bars.size(), 2u);
  // Right cuts the bar of 2/5 in its middle.
  const int right = (plan.bars[1].x0 + plan.bars[1].x1) / 2;

  TBunDisp cut(form.get());
  cut.resize(right, cut.height());
  cut.Display(kFormula);
  const QImage& image = cut.image();
  SavePng(image.copy(0, 0, 400, cut.height()), "display_cut.png");
  EXPECT_EQ(image.copy(0, 0, right, cut.height()), full.image().copy(0, 0, right, cut.height()));
  // Only whole digits that start at or left of Right reach past it.
  const int digit = cut.canvas().TextWidth("0");
  EXPECT_FALSE(AnyInk(image, right + digit, 0, 2000, 105));
  for (int x = plan.bars[1].x0; x < right; ++x) EXPECT_TRUE(IsBlack(image, x, plan.bars[1].y)) << x;
  EXPECT_FALSE(AnyInk(image, right, plan.bars[1].y, 2000, plan.bars[1].y + 1));
}

TEST(TBunDisp, JapaneseAndFullWidthSignsAreDrawn) {
  auto form = MakeForm();
  TBunDisp disp(form.get());
  // "あ+1-2;": a word of hiragana, then the signs.
  disp.Display("\x82\xA0+1-2;");
  SavePng(disp.image().copy(0, 0, 200, disp.height()), "display_japanese.png");
  const int line = disp.Calc().TextLine();
  const int h = disp.Calc().LineHeight();
  EXPECT_EQ(disp.canvas().TextWidth("\x82\xA0"), 14);
  EXPECT_TRUE(AnyInk(disp.image(), 4, line, 18, line + h));   // あ
  EXPECT_TRUE(AnyInk(disp.image(), 20, line, 34, line + h));  // ＋
  // A glyph, not a missing-glyph box: the cell's outer frame is not all ink.
  int frame = 0;
  for (int x = 4; x < 18; ++x) frame += IsBlack(disp.image(), x, line) + IsBlack(disp.image(), x, line + h - 1);
  EXPECT_LT(frame, 10);
}

TEST(TBunDisp, FailedTextLeavesTheStripBlank) {
  auto form = MakeForm();
  TBunDisp disp(form.get());
  disp.Display(kFormula);
  try {
    disp.Display("1+23");  // no ";": the integer reader runs off the end
    ADD_FAILURE() << "no failure";
  } catch (const TStreamException& e) {
    EXPECT_EQ(e.message(), msg::kEndOfStream);
  }
  EXPECT_EQ(disp.Text(), "1+23");
  EXPECT_FALSE(AnyInk(disp.image(), 0, 0, 2000, disp.height()));
  EXPECT_EQ(disp.canvas().font(), form->font());

  disp.Display("");
  EXPECT_FALSE(AnyInk(disp.image(), 0, 0, 2000, 105));
  EXPECT_EQ(disp.Calc().Tokens().Count(), 0);
}

// The device pixel of an image at its ratio that covers the middle of the
// logical pixel (x, y).
QRgb LogicalPixel(const QImage& image, int x, int y) {
  const qreal r = image.devicePixelRatio();
  return image.pixel(static_cast<int>((x + 0.5) * r), static_cast<int>((y + 0.5) * r));
}

// At every ratio the typesetter works in the same logical pixels, and only
// the image has more device pixels: the bars land on the same logical rows,
// and nothing is drawn below the arcs.
TEST(TBunDisp, FormulaAtDevicePixelRatios) {
  auto form = MakeForm();
  const int height = TBunDisp(form.get()).height();
  PlanCanvas plan(form->font());
  TBunDispCalc planner;
  planner.Draw(plan, 0, 0, 2000, height, kFormula);
  ASSERT_EQ(plan.bars.size(), 2u);
  ASSERT_EQ(plan.arcs.size(), 2u);

  for (const qreal ratio : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(testing::Message() << "ratio " << ratio);
    TBunDisp disp(form.get());
    disp.SetDevicePixelRatio(ratio);
    disp.Display(kFormula);
    const QImage& image = disp.image();
    EXPECT_EQ(image.devicePixelRatio(), ratio);
    EXPECT_EQ(image.size(), QSize(qCeil(2000 * ratio), qCeil(105 * ratio)));
    EXPECT_EQ(disp.height(), height);
    EXPECT_EQ(disp.Calc().LineHeight(), planner.LineHeight());
    EXPECT_EQ(disp.Calc().BarLine(), planner.BarLine());

    for (const auto& bar : plan.bars)
      for (int x = bar.x0; x < bar.x1; ++x) EXPECT_EQ(LogicalPixel(image, x, bar.y), qRgb(0, 0, 0)) << x;
    const int below = qCeil(plan.arcs[0].bottom * ratio);
    EXPECT_FALSE(AnyInk(image, 0, below, image.width(), qFloor(height * ratio)));
    // The arcs: ink at the middle of the left edge of "(".
    const auto& open = plan.arcs[0];
    const int middle = (open.top + open.bottom) / 2;
    EXPECT_TRUE(AnyInk(image, qFloor(open.left * ratio), qFloor((middle - 2) * ratio), qCeil((open.left + 2) * ratio),
                       qCeil((middle + 3) * ratio)));
    SavePng(image.copy(0, 0, qCeil(400 * ratio), qCeil(height * ratio)), ratio == 1.0   ? "display_ratio_1.png"
                                                                         : ratio == 1.5 ? "display_ratio_1_5.png"
                                                                                        : "display_ratio_2.png");
  }
}

// A 2x image drawn as a 1x image doubled would be made of 2x2 blocks of one
// colour each; drawn at its own resolution, the digits' and arcs' edges split
// such blocks.
TEST(TBunDisp, TwiceTheRatioCarriesDetailFinerThanALogicalPixel) {
  auto form = MakeForm();
  TBunDisp disp(form.get());
  disp.SetDevicePixelRatio(2.0);
  disp.Display(kFormula);
  const QImage& image = disp.image();
  int split = 0;
  for (int y = 0; y + 1 < 96; y += 2)
    for (int x = 0; x + 1 < 400; x += 2) {
      const QRgb p = image.pixel(x, y);
      split += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p;
    }
  EXPECT_GT(split, 20);
}

// The control draws at its screen's ratio and redraws its text when the
// ratio changes. Run once more with QT_SCALE_FACTOR=2, where the screen's
// ratio is 2 (QUOTIO_EXPECT_RATIO says so).
TEST(TBunDisp, FollowsTheScreensRatio) {
  auto form = MakeForm();
  form->resize(420, 60);
  TBunDisp disp(form.get());
  disp.resize(400, disp.height());
  disp.Display(kFormula);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  const qreal screen = form->devicePixelRatioF();
  if (const QByteArray expected = qgetenv("QUOTIO_EXPECT_RATIO"); !expected.isEmpty()) {
    EXPECT_EQ(screen, expected.toDouble());
  }
  disp.repaint();
  EXPECT_EQ(disp.image().devicePixelRatio(), screen);
  const QImage shown = disp.grab().toImage();
  EXPECT_EQ(shown.devicePixelRatio(), screen);
  EXPECT_TRUE(AnyInk(shown.convertToFormat(QImage::Format_RGB32), 0, 0, shown.width(), shown.height()));

  // Another ratio: the same text is typeset again at once.
  disp.SetDevicePixelRatio(screen == 2.0 ? 1.0 : 2.0);
  EXPECT_EQ(disp.Text(), kFormula);
  EXPECT_TRUE(AnyInk(disp.image(), 0, 0, disp.image().width(), disp.image().height()));
}

}  // namespace
