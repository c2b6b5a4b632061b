/*
 * Turns an expression text into tokens and draws them in one pass from left to right. Draw stores
 * the canvas and the rectangle, derives the line positions from the font's height, then has Redraw
 * clear the area, fill Tokens_ and draw token by token. The canvas's pen carries the x position
 * between the drawing methods: each starts at PenPos and leaves the pen where the next token
 * begins, while y comes from the stored metrics. The metrics must therefore be computed before
 * Redraw, and a new drawing method has to move the pen on.
 */
#include "BunDispCal.h"

#include "Stream.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The full-width sign that stands for a single-character operator text, or
// the text itself.
std::string_view DisplaySign(std::string_view s) {
  // Only a whole text of one sign is replaced, by the two CP932 bytes of its wide form; a sign
  // within a longer text stays as it is.
  if (s == "*") return "\x81\x7E";  // ×
  if (s == "/") return "\x81\x80";  // ÷
  if (s == "-") return "\x81\x7C";  // －
  if (s == "+") return "\x81\x7B";  // ＋
  return s;
}

// Sets the canvas font to another size for its lifetime and back to the
// size it had before on every path.
class FontSizeScope {
 public:
  FontSizeScope(TCanvas& canvas, std::int32_t points, std::int32_t restore) : canvas_(canvas), restore_(restore) {
    canvas_.SetFontSize(points);
  }
  // Also runs on DrawExponent's early return, so the next token is not drawn small.
  ~FontSizeScope() { canvas_.SetFontSize(restore_); }
  FontSizeScope(const FontSizeScope&) = delete;
  FontSizeScope& operator=(const FontSizeScope&) = delete;

 private:
  TCanvas& canvas_;
  std::int32_t restore_;
};

}  // namespace

std::int32_t Max(std::int32_t a, std::int32_t b) { return a > b ? a : b; }
std::int32_t Min(std::int32_t a, std::int32_t b) { return a > b ? b : a; }

bool WordDelimiters(char c) {
  switch (c) {
    case ' ':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case ';':
    case '^': return true;
    default: return false;
  }
}

bool IsDisplayLeadByte(char c) {
  // char may be signed, and 0x81 would then compare as a negative number.
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
}

// ---- Tokenizer ----

std::string TBunDispCalc::ReadDigits(TInputStream& s) {
  std::string result;
  while (!s.AtEnd()) {
    const char c = s.Next();
    if (!IsDigit(c)) {
      // Put back, so that the caller can see which character ended the digits.
      s.Back();
      return result;
    }
    result += c;
  }
  return result;
}

std::string TBunDispCalc::ReadWord(TInputStream& s) {
  std::string result;
  while (!s.AtEnd()) {
    const char c = s.Next();
    if (IsDisplayLeadByte(c)) {
      // The trail byte is taken unseen, so it is never mistaken for a
      // delimiter; at the end of the text this runs off it.
      const char trail = s.Next();
      result += c;
      result += trail;
    } else if (WordDelimiters(c)) {
      s.Back();
      return result;
    } else {
      result += c;
    }
  }
  return result;
}

std::string TBunDispCalc::ReadGroup(TInputStream& s) {
  std::string result;
  while (!s.AtEnd()) {
    // ReadWord stops before a delimiter and the Next below takes it, so each turn moves on. "1/2)"
    // adds "1", "/" and "2", then ends at ")" and returns "1/2".
    result += ReadWord(s);
    const char c = s.Next();
    if (c == ')' || c == ';') return result;
    result += c;
  }
  return result;
}

void TBunDispCalc::Tokenize(std::string_view text) {
  StringStream s(text);
  while (!s.AtEnd()) {
    const char c = s.Next();
    if (c == ' ') continue;
    if (c == '(' || c == ')') {
      Tokens_.AddToken(KindParen, std::string_view(&c, 1), "");
    } else if (c == '*' || c == '+' || c == '-' || c == '/') {
      Tokens_.AddToken(KindText, std::string_view(&c, 1), "");
    } else if (IsDigit(c)) {
      s.Back();
      const std::string a = ReadDigits(s);
      // A slash directly after digits makes a fraction even with no digits behind it: "1/2;" gives
      // Text "1" and Text2 "2", "1/;" an empty Text2. In "1 /2;" the blank parts them into an
      // integer, a sign and an integer.
      if (!s.AtEnd() && s.Peek() == '/') {
        s.Next();
        Tokens_.AddToken(KindFraction, a, ReadDigits(s));
      } else if (s.Peek() == '.') {  // at the end of a text without ";" this fails
        // ReadWord starts at the point: for "1.5;" a is "1", the word is ".5", and the token is
        // the text "1.5".
        Tokens_.AddToken(KindText, a + ReadWord(s), "");
      } else {
        Tokens_.AddToken(KindInteger, a, "");
      }
    } else if (c == ';') {
      return;
    } else if (c == '^') {
      if (!s.AtEnd() && IsDigit(s.Peek())) {
        Tokens_.AddToken(KindExponent, ReadDigits(s), "");
      } else if (s.Peek() == '(') {  // at the end of a text without ";" this fails
        s.Next();
        Tokens_.AddToken(KindExponent, ReadGroup(s), "");
      } else {
        Tokens_.AddToken(KindText, "^", "");
      }
    } else {
      // The delimiters were all handled above, so ReadWord takes at least this character and the
      // loop cannot stand still.
      s.Back();
      Tokens_.AddToken(KindText, ReadWord(s), "");
    }
  }
}

// ---- Typesetter ----

void TBunDispCalc::Draw(TCanvas& canvas, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                        std::string_view text) {
  Canvas_ = &canvas;
  Text_ = std::string(text);
  Left_ = left;
  Top_ = top;
  Right_ = right;
  Bottom_ = bottom;
  // Kept as the size that exponents are derived from and that is restored after each.
  FontSize_ = canvas.FontSize();
  ComputeMetrics();
  Redraw(Text_);
}

// With h = 16 the bar is at 27, plain text at 19, numerators at 10, denominators at 29, exponents
// at 15 and raised ones at 6. A text cell from 19 to 35 thus has its middle on the bar, and the
// numerator's cell ends just above it.
void TBunDispCalc::ComputeMetrics() {
  const std::int32_t h = Canvas_->TextHeight("0");
  LineHeight_ = h;
  BarLine_ = h + h / 2 + 3;
  TextLine_ = h + 3;
  NumeratorLine_ = h / 2 + 2;
  DenominatorLine_ = h + h / 2 + 5;
  ExponentLine_ = h + 3 - h / 4;
  RaisedExponentLine_ = h / 2 + 2 - h / 4;
}

void TBunDispCalc::ClearArea() {
  Canvas_->FillRect(TRect{Left_, Top_, Right_, Bottom_});
  Canvas_->MoveTo(2, 0);
}

void TBunDispCalc::Redraw(std::string_view text) {
  ClearArea();
  Tokens_.Clear();
  // An empty text still clears the area, which wipes the formula drawn before.
  if (text.empty()) return;
  Tokenize(text);
  std::int32_t run = 0;  // exponents in an unbroken row so far
  std::uint8_t previous = KindStart;
  while (const elm* t = Tokens_.NextToken()) {
    switch (t->Kind) {
      case KindFraction: DrawFraction(t->Text2, t->Text); break;
      case KindExponent: {
        const bool raised = previous == KindFraction || previous == KindParen;
        // After a fraction or parenthesis the exponent starts higher, and each further one in a
        // row goes up 2 pixels: with h = 16, 2^3^4 puts "3" at 15 and "4" at 13.
        DrawExponent(t->Text, (raised ? RaisedExponentLine_ : ExponentLine_) - 2 * run);
        break;
      }
      case KindParen: DrawParen(t->Text); break;
      default: DrawText(t->Text); break;
    }
    // An exponent leaves previous alone, so a whole row of them keeps the starting line of its
    // base.
    if (t->Kind == KindExponent) {
      ++run;
    } else {
      previous = t->Kind;
      run = 0;
    }
  }
}

void TBunDispCalc::DrawText(std::string_view s) {
  const TPoint p = Canvas_->PenPos();
  // Only the start is tested: a text that begins at or before Right_ is drawn whole and may reach
  // past it.
  if (p.x > Right_) return;
  Canvas_->TextOut(p.x + 2, TextLine_, DisplaySign(s));
}

void TBunDispCalc::DrawExponent(std::string_view s, std::int32_t y) {
  if (s.empty()) return;
  // Half the size plus one, in whole points: 12 gives 7.
  FontSizeScope small(*Canvas_, FontSize_ / 2 + 1, FontSize_);
  const TPoint p = Canvas_->PenPos();
  if (p.x > Right_) return;
  Canvas_->TextOut(p.x + 2, y, s);
}

void TBunDispCalc::DrawParen(std::string_view s) {
  const TPoint p = Canvas_->PenPos();
  if (p.x > Right_) return;
  const std::int32_t x = p.x;
  const std::int32_t h = LineHeight_;
  const std::int32_t half = h / 2;
  const std::int32_t bottom = BarLine_ + h;
  if (s == "(") {
    // The rays go up and down through points just left of the centre, so the counterclockwise arc
    // is the left half; for ")" they are swapped and give the right half.
    Canvas_->Arc(x + 2, NumeratorLine_, x + 2 + h, bottom, x + half, Top_, x + half, bottom);
    // Arc does not move the pen, so it is advanced here by hand.
    Canvas_->MoveTo(x + half, bottom);
  } else {
    Canvas_->Arc(x + 2 - half, NumeratorLine_, x + 2 + h - half, bottom, x + 4, bottom, x + 4, Top_);
    Canvas_->MoveTo(x + 2 + half, bottom);
  }
}

void TBunDispCalc::DrawFraction(std::string_view denominator, std::string_view numerator) {
  const TPoint p = Canvas_->PenPos();
  if (p.x > Right_) return;
  const std::int32_t x0 = p.x + 4;
  const std::int32_t wD = Canvas_->TextWidth(denominator);
  const std::int32_t wN = Canvas_->TextWidth(numerator);
  const std::int32_t w = Max(wD, wN);
  Canvas_->MoveTo(x0, BarLine_);
  Canvas_->SetPenColor(clBlack);
  Canvas_->SetPenWidth(1);
  // The bar is 4 wider than the wider number but stops at Right_.
  Canvas_->LineTo(Min(x0 + w + 4, Right_), BarLine_);
  // Half the spare width centres each number: with wN = 8 and wD = 16 the numerator starts at x0 +
  // 7, the denominator at x0 + 3.
  DrawChars(x0 + 3 + (w - wN) / 2, NumeratorLine_, Right_, numerator);
  DrawChars(x0 + 3 + (w - wD) / 2, DenominatorLine_, Right_, denominator);
  // DrawChars has moved the pen; it is set to the bar's full end, even beyond Right_, where the
  // following tokens' tests then stop them.
  Canvas_->MoveTo(x0 + w + 4, p.y);
}

// Cutting byte by byte suits the digits that fractions consist of; a two-byte character would be
// split.
void TBunDispCalc::DrawChars(std::int32_t x, std::int32_t y, std::int32_t limit, std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (x > limit) return;
    const std::string_view one = s.substr(i, 1);
    Canvas_->TextOut(x, y, one);
    x += Canvas_->TextWidth(one);
  }
}
