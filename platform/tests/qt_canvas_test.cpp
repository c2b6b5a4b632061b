// The canvas on QPainter over a QImage: the pixel rules of lines, fills,
// arcs and text cells, font sizes in points, and the font substitutions.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "Fonts.h"
#include "QtCanvas.h"

namespace {

bool IsBlack(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 0); }
bool IsWhite(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); }

// A white image with a canvas on it, font IPAGothic 14 px.
struct Surface {
  QImage image{200, 100, QImage::Format_RGB32};
  std::unique_ptr<QtCanvas> canvas;
  Surface() {
    InstallFontSubstitutions();
    image.fill(Qt::white);
    canvas = std::make_unique<QtCanvas>(image);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(14);
    canvas->AssignFont(font);
  }
  // Any pixel that is not white inside [x0, x1) x [y0, y1).
  bool AnyInk(int x0, int y0, int x1, int y1) const {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (!IsWhite(image, x, y)) return true;
    return false;
  }
};

TEST(QtCanvas, LineToLeavesOutItsEndPoint) {
  Surface s;
  s.canvas->MoveTo(10, 10);
  s.canvas->LineTo(20, 10);
  for (int x = 10; x < 20; ++x) EXPECT_TRUE(IsBlack(s.image, x, 10)) << x;
  EXPECT_TRUE(IsWhite(s.image, 20, 10));
  EXPECT_TRUE(IsWhite(s.image, 9, 10));
  EXPECT_FALSE(s.AnyInk(0, 0, 200, 10));
  EXPECT_FALSE(s.AnyInk(0, 11, 200, 100));
  EXPECT_EQ(s.canvas->PenPos(), (TPoint{20, 10}));

  s.canvas->LineTo(20, 30);  // on down from the end point, which it now draws
  for (int y = 10; y < 30; ++y) EXPECT_TRUE(IsBlack(s.image, 20, y)) << y;
  EXPECT_TRUE(IsWhite(s.image, 20, 30));
}

// In every direction the start point is drawn and the end point is not, and
// a line covers one pixel per step of its longer axis.
TEST(QtCanvas, LineToLeavesOutItsEndPointInEveryDirection) {
  struct Line {
    int x0, y0, x1, y1;
  };
  const Line kLines[] = {{10, 10, 20, 10}, {20, 10, 10, 10}, {10, 10, 10, 20}, {10, 20, 10, 10},
                         {10, 10, 20, 15}, {20, 15, 10, 10}, {10, 20, 13, 10}, {13, 10, 10, 20}};
  for (const auto& l : kLines) {
    SCOPED_TRACE(testing::Message() << l.x0 << "," << l.y0 << " -> " << l.x1 << "," << l.y1);
    Surface s;
    s.canvas->MoveTo(l.x0, l.y0);
    s.canvas->LineTo(l.x1, l.y1);
    EXPECT_TRUE(IsBlack(s.image, l.x0, l.y0));
    EXPECT_TRUE(IsWhite(s.image, l.x1, l.y1));
    int ink = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) ink += !IsWhite(s.image, x, y);
    EXPECT_EQ(ink, std::max(std::abs(l.x1 - l.x0), std::abs(l.y1 - l.y0)));
  }
}

TEST(QtCanvas, FillRectLeavesOutRightAndBottomEdges) {
  Surface s;
  s.canvas->SetBrushColor(0x0000FF);  // red as 0x00BBGGRR
  s.canvas->FillRect(TRect{5, 6, 9, 8});
  EXPECT_EQ(s.image.pixel(5, 6), qRgb(255, 0, 0));
  EXPECT_EQ(s.image.pixel(8, 7), qRgb(255, 0, 0));
  EXPECT_TRUE(IsWhite(s.image, 9, 7));
  EXPECT_TRUE(IsWhite(s.image, 8, 8));
  EXPECT_TRUE(IsWhite(s.image, 4, 6));
  EXPECT_TRUE(IsWhite(s.image, 5, 5));
  s.canvas->FillRect(TRect{10, 10, 10, 20});  // empty
  EXPECT_FALSE(s.AnyInk(10, 10, 11, 20));
}

// The quarter from the ray through 3 o'clock counterclockwise on the screen
// to the ray through 12 o'clock is the upper right one.
TEST(QtCanvas, ArcRunsCounterclockwiseOnTheScreen) {
  Surface s;
  s.canvas->Arc(0, 0, 41, 41, 60, 20, 20, -5);
  EXPECT_TRUE(s.AnyInk(21, 0, 41, 20));   // upper right
  EXPECT_FALSE(s.AnyInk(0, 0, 19, 19));   // upper left
  EXPECT_FALSE(s.AnyInk(0, 22, 41, 41));  // lower half
  EXPECT_TRUE(s.AnyInk(38, 18, 41, 22));  // it reaches 3 o'clock
  EXPECT_TRUE(s.AnyInk(18, 0, 22, 3));    // and 12 o'clock
  EXPECT_EQ(s.canvas->PenPos(), (TPoint{0, 0}));
}

// The arcs of a parenthesis pair: the left side of one ellipse, the right
// side of the other, both within their boxes.
TEST(QtCanvas, ParenthesisArcs) {
  Surface s;
  s.canvas->Arc(4, 9, 18, 38, 9, 0, 9, 38);  // "("
  EXPECT_TRUE(s.AnyInk(4, 22, 6, 26));       // the leftmost point
  EXPECT_FALSE(s.AnyInk(12, 0, 200, 100));   // nothing right of the centre
  EXPECT_FALSE(s.AnyInk(0, 0, 200, 9));
  EXPECT_FALSE(s.AnyInk(0, 38, 200, 100));
  EXPECT_FALSE(s.AnyInk(0, 0, 4, 100));

  Surface t;
  t.canvas->Arc(38, 9, 52, 38, 47, 38, 47, 0);  // ")"
  EXPECT_TRUE(t.AnyInk(49, 22, 52, 26));        // the rightmost point
  EXPECT_FALSE(t.AnyInk(0, 0, 44, 100));        // nothing left of the centre
  EXPECT_FALSE(t.AnyInk(52, 0, 200, 100));
}

TEST(QtCanvas, TextOutFillsItsCellAndAdvances) {
  Surface s;
  const std::int32_t w = s.canvas->TextWidth("12");
  const std::int32_t h = s.canvas->TextHeight("12");
  EXPECT_EQ(h, 15);  // IPAGothic at 14 px
  s.canvas->SetBrushColor(0x00FF00);
  s.canvas->TextOut(10, 20, "12");
  EXPECT_EQ(s.canvas->PenPos(), (TPoint{10 + w, 20}));
  // The cell's corners are brush colour, and nothing is outside the cell.
  EXPECT_EQ(s.image.pixel(10, 20), qRgb(0, 255, 0));
  EXPECT_EQ(s.image.pixel(10 + w - 1, 20 + h - 1), qRgb(0, 255, 0));
  EXPECT_FALSE(s.AnyInk(0, 0, 200, 20));
  EXPECT_FALSE(s.AnyInk(10 + w, 0, 200, 100));
  EXPECT_FALSE(s.AnyInk(0, 20 + h, 200, 100));

  // With a clear brush only the glyphs are drawn.
  Surface t;
  t.canvas->SetBrushStyle(TBrushStyle::bsClear);
  t.canvas->SetBrushColor(0x00FF00);
  t.canvas->TextOut(10, 20, "1");
  bool anyBrush = false;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) anyBrush |= t.image.pixel(x, y) == qRgb(0, 255, 0);
  EXPECT_FALSE(anyBrush);
  EXPECT_TRUE(t.AnyInk(10, 20, 10 + w, 20 + h));
}

TEST(QtCanvas, MeasuresCp932Texts) {
  Surface s;
  const std::int32_t digit = s.canvas->TextWidth("0");
  EXPECT_EQ(digit, 7);
  // "＋" and "あ" are double-byte characters of one full cell each.
  EXPECT_EQ(s.canvas->TextWidth("\x81\x7B"), 14);
  EXPECT_EQ(s.canvas->TextWidth("\x82\xA0"), 14);
  EXPECT_EQ(s.canvas->TextWidth("\x82\xA0\x82\xA2"), 28);
  EXPECT_EQ(s.canvas->TextWidth(""), 0);
}

TEST(QtCanvas, FontSizeInPoints) {
  Surface s;
  EXPECT_EQ(s.canvas->FontSize(), 11);  // 14 px = 10.5 pt, rounded up
  const std::int32_t big = s.canvas->TextHeight("0");
  s.canvas->SetFontSize(6);
  EXPECT_EQ(s.canvas->FontSize(), 6);
  EXPECT_EQ(s.canvas->TextHeight("0"), 9);  // 6 pt = 8 px
  EXPECT_LT(s.canvas->TextWidth("0"), 7);
  // Back to the reported size gives the 14-pixel font, not an 11-point one.
  s.canvas->SetFontSize(11);
  EXPECT_EQ(s.canvas->font().pixelSize(), 14);
  EXPECT_EQ(s.canvas->TextHeight("0"), big);

  QFont points(QStringLiteral("IPAGothic"));
  points.setPointSize(9);
  s.canvas->AssignFont(points);
  EXPECT_EQ(s.canvas->FontSize(), 9);
  EXPECT_EQ(s.canvas->TextHeight("0"), 13);  // 9 pt = 12 px
}

TEST(QtCanvas, SessionPaintsLikeSingleOperations) {
  Surface single, batch;
  auto draw = [](QtCanvas& c) {
    c.MoveTo(3, 30);
    c.LineTo(40, 30);
    c.TextOut(5, 5, "1/2");
    c.Arc(50, 10, 70, 40, 60, 0, 60, 50);
  };
  draw(*single.canvas);
  {
    QtCanvas::Session session(*batch.canvas);
    QtCanvas::Session nested(*batch.canvas);
    draw(*batch.canvas);
  }
  EXPECT_EQ(single.image, batch.image);
}

TEST(Fonts, MsFacesResolveToIpaFonts) {
  InstallFontSubstitutions();
  InstallFontSubstitutions();  // a second call changes nothing
  struct Case {
    const char* face;
    const char* family;
  };
  const Case kCases[] = {{"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳ 明朝", "IPAMincho"}, {"ＭＳ Ｐゴシック", "IPAPGothic"}};
  // A family's name as Qt reports it is in the locale's language where the
  // font has one ("IPAゴシック" in Japanese): compared with what the family's
  // own name gives, in the same locale.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.face);
    const QString family = QFontInfo(QFont(QString::fromLatin1(c.family))).family();
    EXPECT_TRUE(family.startsWith(u"IPA"_qs)) << family.toStdString() << ": the IPA fonts are not installed";
    EXPECT_EQ(QFontInfo(QFont(QString::fromUtf8(c.face))).family(), family);
  }
}

// The family asked for in place of a face gives the font the face gives: the
// stand-in when the face is missing, the face itself when it is installed
// under any of its names, and the face when nothing stands in for it.
TEST(Fonts, InstalledFamilyGivesTheFontTheFaceGives) {
  InstallFontSubstitutions();
  struct Case {
    const char* face;
    const char* asked;  // compared without regard to case
  };
  const Case kCases[] = {{"ＭＳ ゴシック", "IPAGothic"},
                         {"ＭＳ 明朝", "IPAMincho"},
                         {"IPAGothic", "IPAGothic"},
                         {"IPAゴシック", "IPAゴシック"},  // another name of an installed family
                         {"No Such Face", "No Such Face"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.face);
    const QString face = QString::fromUtf8(c.face);
    const QString asked = InstalledFamily(face);
    EXPECT_EQ(asked.compare(QString::fromUtf8(c.asked), Qt::CaseInsensitive), 0) << asked.toStdString();
    EXPECT_EQ(QFontInfo(QFont(asked)).family(), QFontInfo(QFont(face)).family());
  }
}

}  // namespace
