// The typesetter on a recording canvas with h = 14, digits 7 pixels wide and
// the full-width signs 14: exact coordinates of every drawing call.
#include <gtest/gtest.h>

#include <stdexcept>

#include "BunDispCal.h"
#include "Messages.h"
#include "RecordingCanvas.h"
#include "Stream.h"

namespace {

using Log = std::vector<std::string>;

// Far enough right that no token of these tests reaches it, so only a test that passes its own
// right edge sees clipping.
constexpr std::int32_t kWide = 2000;

// Draws in its constructor, so a test only has to inspect the two members afterwards: canvas holds
// the recorded calls, the final pen and the font size, calc the text and tokens it kept.
struct Typeset {
  RecordingCanvas canvas;
  TBunDispCalc calc;
  explicit Typeset(std::string_view text, std::int32_t right = kWide) { calc.Draw(canvas, 0, 0, right, 48, text); }
};

TEST(Typesetter, LinePositionsFollowTheLineHeight) {
  // Replaces the fixed height of the recording canvas, so that the rows can be checked for other
  // fonts. The text is empty because the line positions are set even when there is no token to
  // draw.
  struct Metrics : RecordingCanvas {
    std::int32_t h;
    explicit Metrics(std::int32_t height) : h(height) {}
    std::int32_t TextHeight(std::string_view) override { return h; }
  };
  struct Case {
    std::int32_t h, bar, text, numerator, denominator, exponent, raised;
  };
  // All three rows fit the same integer arithmetic. For h = 13 the bar is 13 + 13/2 + 3 = 22, the
  // text 22 - 13/2 = 16, the numerator 22 - 13 - 1 = 8 and the denominator 22 + 2 = 24. The
  // exponents lie h/4 = 3 above the text and the numerator, at 13 and 5. The odd height and h = 1
  // pin down the rounding, since their halves and quarters are cut to whole pixels.
  const Case kCases[] = {{14, 24, 17, 9, 26, 14, 6}, {13, 22, 16, 8, 24, 13, 5}, {1, 4, 4, 2, 6, 4, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.h);
    Metrics canvas(c.h);
    TBunDispCalc calc;
    calc.Draw(canvas, 0, 0, kWide, 48, "");
    EXPECT_EQ(calc.LineHeight(), c.h);
    EXPECT_EQ(calc.BarLine(), c.bar);
    EXPECT_EQ(calc.TextLine(), c.text);
    EXPECT_EQ(calc.NumeratorLine(), c.numerator);
    EXPECT_EQ(calc.DenominatorLine(), c.denominator);
    EXPECT_EQ(calc.ExponentLine(), c.exponent);
    EXPECT_EQ(calc.RaisedExponentLine(), c.raised);
  }
}

// Empty text is accepted without its semicolon, unlike the unterminated text of the last test.
TEST(Typesetter, EmptyTextOnlyClears) {
  Typeset t("");
  EXPECT_EQ(t.canvas.log, (Log{"FillRect 0 0 2000 48", "MoveTo 2 0"}));
  EXPECT_EQ(t.canvas.pen, (TPoint{2, 0}));
  EXPECT_EQ(t.calc.Tokens().Count(), 0);
}

TEST(Typesetter, ClearsTheGivenArea) {
  RecordingCanvas canvas;
  TBunDispCalc calc;
  calc.Draw(canvas, 5, 6, 70, 80, ";");
  // The pen starts at 2 0 whatever the area's corner is; left and top only affect the clearing.
  EXPECT_EQ(canvas.log, (Log{"FillRect 5 6 70 80", "MoveTo 2 0"}));
}

TEST(Typesetter, FractionThenSignAndInteger) {
  Typeset t("1/2+3;");
  // The bar starts 4 right of the pen and is the wider part plus 4 long: 2 + 4 = 6 to 6 + 7 + 4 =
  // 17. Text starts 2 right of the pen, so the sign is at 19, and being 14 wide it leaves the pen
  // at 33 and the 3 at 35.
  EXPECT_EQ(t.canvas.log, (Log{
                              "FillRect 0 0 2000 48",
                              "MoveTo 2 0",
                              "MoveTo 6 24",
                              "PenColor 0",
                              "PenWidth 1",
                              "LineTo 17 24",
                              "TextOut 9 9 1",
                              "TextOut 9 26 2",
                              "MoveTo 17 0",
                              "TextOut 19 17 ＋",
                              "TextOut 35 17 3",
                          }));
}

TEST(Typesetter, RightCutsTheBarAndStopsLaterTokens) {
  Typeset t("1/2+3;", 10);
  // Drawn() leaves out the pen moves and pen settings that the full log has.
  EXPECT_EQ(t.canvas.Drawn(), (Log{"FillRect 0 0 10 48", "LineTo 10 24", "TextOut 9 9 1", "TextOut 9 26 2"}));
  // The pen advances by the uncut bar, to 17. That puts it past Right = 10, which is what keeps
  // the sign and the 3 from being drawn.
  EXPECT_EQ(t.canvas.pen, (TPoint{17, 0}));
}

TEST(Typesetter, FractionDigitsStopAtRight) {
  // Bar from 6, 35 + 4 wide uncut; numerator digits at 9, 16, 23 start at
  // or left of Right = 23, the rest do not; the denominator sits at 23.
  Typeset t("12345/6;", 23);
  EXPECT_EQ(t.canvas.Drawn(), (Log{"FillRect 0 0 23 48", "LineTo 23 24", "TextOut 9 9 1", "TextOut 16 9 2",
                                   "TextOut 23 9 3", "TextOut 23 26 6"}));
  EXPECT_EQ(t.canvas.pen, (TPoint{45, 0}));
}

TEST(Typesetter, UnevenFractionCentresTheShorterPart) {
  Typeset t("1/234;");
  // w = 21; numerator at 6 + 3 + (21 - 7) / 2 = 16.
  EXPECT_EQ(t.canvas.Drawn(), (Log{"FillRect 0 0 2000 48", "LineTo 31 24", "TextOut 16 9 1", "TextOut 9 26 2",
                                   "TextOut 16 26 3", "TextOut 23 26 4"}));
}

TEST(Typesetter, HalfTypedFractionHasABarOnly) {
  Typeset t("12/;");
  // The missing denominator counts as no width: the bar ends at 6 + 14 + 4 = 24.
  EXPECT_EQ(t.canvas.Drawn(), (Log{"FillRect 0 0 2000 48", "LineTo 24 24", "TextOut 9 9 1", "TextOut 16 9 2"}));
}

TEST(Typesetter, ParenthesesAsArcsWithRaisedExponent) {
  Typeset t("(1+2)^3;");
  // An opening arc has its box 2 right of the pen and moves the pen by 7, from 2 to 9. A closing
  // one reaches back 5 and moves it by 9: from 43 the box runs 38 to 52. Both span from the
  // numerator line to h below the bar, 24 + 14 = 38. After a parenthesis the exponent takes the
  // raised line, 6.
  EXPECT_EQ(t.canvas.log, (Log{
                              "FillRect 0 0 2000 48",
                              "MoveTo 2 0",
                              "Arc 4 9 18 38 9 0 9 38",
                              "MoveTo 9 38",
                              "TextOut 11 17 1",
                              "TextOut 20 17 ＋",
                              "TextOut 36 17 2",
                              "Arc 38 9 52 38 47 38 47 0",
                              "MoveTo 52 38",
                              "TextOut 54 6 3 @6",
                          }));
  EXPECT_EQ(t.canvas.size, RecordingCanvas::kBaseSize);
}

TEST(Typesetter, ExponentLines) {
  struct Case {
    std::string_view text;
    Log exponents;  // the TextOut calls in the small font
  };
  // Each further exponent in a row sits 2 pixels higher: 14, 12, 10. A small digit is 4 wide, so
  // after the one at 13 the next starts at 13 + 4 + 2 = 19. After a fraction the row starts at the
  // raised line.
  const Case kCases[] = {
      {"2^3;", {"TextOut 13 14 3 @6"}},
      {"2^2^3;", {"TextOut 13 14 2 @6", "TextOut 19 12 3 @6"}},
      {"2^2^3^4;", {"TextOut 13 14 2 @6", "TextOut 19 12 3 @6", "TextOut 25 10 4 @6"}},
      {"1/2^3;", {"TextOut 19 6 3 @6"}},
      {"^3;", {"TextOut 4 14 3 @6"}},
      {"x^3;", {"TextOut 13 14 3 @6"}},
      // The empty exponent draws nothing but counts in the row.
      {"2^()^3;", {"TextOut 13 12 3 @6"}},
      // A token between two exponents breaks the row.
      {"2^2+3^4;", {"TextOut 13 14 2 @6", "TextOut 44 14 4 @6"}},
      // Drawn unchanged: no full-width sign in an exponent.
      {"2^(1/2);", {"TextOut 13 14 1/2 @6"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    Typeset t(c.text);
    Log small;
    // The canvas marks text drawn at another than the base size with " @" and that size, which
    // picks out the exponents.
    for (const auto& line : t.canvas.log)
      if (line.find(" @") != std::string::npos) small.push_back(line);
    EXPECT_EQ(small, c.exponents);
    EXPECT_EQ(t.canvas.size, RecordingCanvas::kBaseSize);
  }
}

TEST(Typesetter, SignsBecomeFullWidthOtherTextStays) {
  // The ^ before a minus sign starts no exponent and is drawn as ordinary text.
  Typeset t("2^-1*3 /(4)x.5;");  // "3/" alone would start a fraction
  EXPECT_EQ(t.canvas.Drawn(), (Log{
                                  "FillRect 0 0 2000 48",
                                  "TextOut 4 17 2",
                                  "TextOut 13 17 ^",
                                  "TextOut 22 17 －",
                                  "TextOut 38 17 1",
                                  "TextOut 47 17 ×",
                                  "TextOut 63 17 3",
                                  "TextOut 72 17 ÷",
                                  "Arc 88 9 102 38 93 0 93 38",
                                  "TextOut 95 17 4",
                                  "Arc 97 9 111 38 106 38 106 0",
                                  "TextOut 113 17 x.5",
                              }));
}

TEST(Typesetter, TokenStartingAtRightIsDrawnWholeAndNothingAfter) {
  // "abc" starts at pen x 2 <= Right 2 and is drawn whole; then the pen is
  // past Right and nothing more is drawn, exponents included.
  Typeset t("abc+1^2(3/4;", 2);
  EXPECT_EQ(t.canvas.Drawn(), (Log{"FillRect 0 0 2 48", "TextOut 4 17 abc"}));
  EXPECT_EQ(t.canvas.size, RecordingCanvas::kBaseSize);
}

TEST(Typesetter, DrawKeepsTextAndTokens) {
  Typeset t("1/2+3;");
  EXPECT_EQ(t.calc.Text(), "1/2+3;");
  // The fraction is one token, and the closing semicolon is not counted.
  EXPECT_EQ(t.calc.Tokens().Count(), 3);
  EXPECT_EQ(t.calc.FontSize(), RecordingCanvas::kBaseSize);
  // A second drawing starts afresh.
  t.calc.Draw(t.canvas, 0, 0, kWide, 48, "7;");
  EXPECT_EQ(t.calc.Tokens().Count(), 1);
}

TEST(Typesetter, FontSizeRestoredWhenExponentDrawingFails) {
  RecordingCanvas canvas;
  // Makes the canvas throw while the small font is set, so the size has to be put back as the
  // exception passes through Draw.
  canvas.failSmallText = true;
  TBunDispCalc calc;
  EXPECT_THROW(calc.Draw(canvas, 0, 0, kWide, 48, "2^3;"), std::runtime_error);
  EXPECT_EQ(canvas.size, RecordingCanvas::kBaseSize);
}

TEST(Typesetter, TextWithoutSemicolonFailsAfterClearing) {
  RecordingCanvas canvas;
  TBunDispCalc calc;
  try {
    calc.Draw(canvas, 0, 0, kWide, 48, "1+23");
    ADD_FAILURE() << "no failure";
  } catch (const TStreamException& e) {
    EXPECT_EQ(e.message(), msg::kEndOfStream);
  }
  // All tokens are read before the first is drawn, so the complete 1 and + leave no trace on the
  // canvas.
  EXPECT_EQ(canvas.log, (Log{"FillRect 0 0 2000 48", "MoveTo 2 0"}));
  // The 1 and the + are kept; 23 was still being read when the stream ended, so it never became a
  // token.
  EXPECT_EQ(calc.Tokens().Count(), 2);
}

}  // namespace
