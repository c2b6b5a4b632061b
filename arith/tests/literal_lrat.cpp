// The reference rationals: the documented steps over the reference naturals.
#include "literal_lrat.h"

#include <limits>
#include <utility>

#include "Messages.h"

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Flips a rational's sign for the life of the object and flips it back on
// every path, also when an exception passes.
class SignFlip {
 public:
  explicit SignFlip(LiteralRational& r) : r_(r) { r_.Sign = -r_.Sign; }
  ~SignFlip() { r_.Sign = -r_.Sign; }
  SignFlip(const SignFlip&) = delete;
  SignFlip& operator=(const SignFlip&) = delete;

 private:
  LiteralRational& r_;
};

// Inverts a rational for the life of the object, and back on every path.
class Inversion {
 public:
  explicit Inversion(LiteralRational& r) : r_(r) { r_.Invert(); }
  ~Inversion() { r_.Invert(); }
  Inversion(const Inversion&) = delete;
  Inversion& operator=(const Inversion&) = delete;

 private:
  LiteralRational& r_;
};

// |v| as a natural; the magnitude of the smallest 32-bit value does not fit
// in 32 bits, so it is built as 2147483647 + 1.
void SetMagnitude(LiteralSeisu& x, std::int32_t v) {
  if (v == std::numeric_limits<std::int32_t>::min()) {
    x.SetValue(std::numeric_limits<std::int32_t>::max());
    x.AddDigit(1);
    return;
  }
  x.SetValue(v < 0 ? -v : v);
}

}  // namespace

LiteralRational::LiteralRational(std::int32_t num, std::int32_t den) {
  if (den == 0) throw TLoRationalException(msg::kZeroDenominator);
  Sign = (num == 0 || (num < 0) == (den < 0)) ? 1 : -1;
  SetMagnitude(Num, num);
  SetMagnitude(Den, den);
  Reduce();
}

void LiteralRational::Assign(const LiteralRational& other) {
  Num.Assign(other.Num);
  Den.Assign(other.Den);
  Sign = other.Sign;
}

void LiteralRational::Clear() {
  Num.SetValue(0);
  Den.SetValue(1);
  Sign = 1;
}

void LiteralRational::Invert() { std::swap(Num, Den); }

void LiteralRational::Reduce() {
  LiteralSeisu g;
  LiteralSeisu dropped;
  g.Gcd(Num, Den);
  Num.DivMod(Num, g, dropped);
  Den.DivMod(Den, g, dropped);
  if (Num.IsZero()) Sign = 1;
}

void LiteralRational::ToCommonDenominator(LiteralRational& other) {
  // self = a/b, other = c/d.
  LiteralSeisu& a = Num;
  LiteralSeisu& b = Den;
  LiteralSeisu& c = other.Num;
  LiteralSeisu& d = other.Den;
  LiteralSeisu g;
  LiteralSeisu t;
  LiteralSeisu lcm;
  LiteralSeisu dropped;
  g.Gcd(b, d);
  t.DivMod(d, g, dropped);
  a.Mul(t);
  lcm.Product(b, t);
  t.DivMod(b, g, dropped);
  c.Mul(t);
  b.Assign(lcm);
  d.Assign(lcm);
}

void LiteralRational::Add(const LiteralRational& other) {
  if (Sign == other.Sign) {
    AddMagnitude(other);
  } else {
    SubtractMagnitude(other);
  }
}

void LiteralRational::AddMagnitude(const LiteralRational& other) {
  LiteralRational copy;  // other itself is never changed
  copy.Assign(other);
  ToCommonDenominator(copy);
  Num.Add(copy.Num);
  Reduce();
}

void LiteralRational::SubtractMagnitude(const LiteralRational& other) {
  LiteralRational copy;
  copy.Assign(other);
  ToCommonDenominator(copy);
  if (Num.Compare(copy.Num) == 2) {
    Num.Difference(copy.Num, Num);
    Sign = -Sign;
  } else {
    Num.Difference(Num, copy.Num);
  }
  Reduce();
}

void LiteralRational::Subtract(LiteralRational& other) {
  if (&other == this) {  // x - x: flipping other's sign would flip self's too
    LiteralRational copy;
    copy.Assign(other);
    Subtract(copy);
    return;
  }
  SignFlip negated(other);
  Add(other);
}

void LiteralRational::Multiply(const LiteralRational& other) {
  // self = a/b, other = c/d. Both are in lowest terms, so the cross-cancelled
  // products are the reduced result. When other is self, g1 and g2 are 1 and
  // the divisions leave a and b as they were, so c and d still read a and b.
  LiteralSeisu& a = Num;
  LiteralSeisu& b = Den;
  const LiteralSeisu& c = other.Num;
  const LiteralSeisu& d = other.Den;
  Sign *= other.Sign;
  LiteralSeisu g1;
  LiteralSeisu g2;
  LiteralSeisu t;
  LiteralSeisu dropped;
  g1.Gcd(a, d);
  g2.Gcd(b, c);
  a.DivMod(a, g1, dropped);
  t.DivMod(c, g2, dropped);
  a.Mul(t);
  b.DivMod(b, g2, dropped);
  t.DivMod(d, g1, dropped);
  b.Mul(t);
  Reduce();
}

void LiteralRational::Divide(LiteralRational& other) {
  if (&other == this) {  // inverting other would invert self too
    LiteralRational copy;
    copy.Assign(other);
    Divide(copy);
    return;
  }
  Inversion inverted(other);
  Multiply(other);
}

void LiteralRational::Power(const LiteralRational& exponent) {
  const LiteralSeisu two(2);
  if (exponent.Den.Compare(two) != 2) throw TLoRationalException(msg::kRationalPower);
  const bool negative = exponent.Sign == -1;  // read now: the exponent may be self
  LiteralRational acc(1, 1);
  LiteralRational base;
  base.Assign(*this);
  LiteralSeisu n;
  n.Assign(exponent.Num);
  LiteralSeisu bit;
  while (!n.IsZero()) {
    n.DivMod(n, two, bit);
    if (!bit.IsZero()) acc.Multiply(base);
    if (n.IsZero()) break;
    base.Multiply(base);
  }
  Assign(acc);
  if (negative) {
    Invert();
    if (Num.IsZero()) Sign = 1;  // the base was 1/0
  }
}

void LiteralRational::ReadLiteral(TInputStream& stream) {
  Clear();
  char c = stream.Peek();
  if (c != '+' && c != '-' && !IsDecimalDigit(c)) throw TLoRationalException(msg::kNoNumber);
  if (c == '+' || c == '-') {
    stream.Next();
    if (c == '-') Sign = -1;
  }
  // An end of text here (a sign with nothing after it) reaches the caller.
  Num.ReadFrom(stream);
  // What follows the integer part may run into the end of the text: the
  // literal then ends with what was read.
  try {
    c = stream.Next();
    if (c == '/' && IsDecimalDigit(stream.Peek())) {
      Den.ReadFrom(stream);
    } else if (c == '.' && IsDecimalDigit(stream.Peek())) {
      for (c = stream.Next(); IsDecimalDigit(c); c = stream.Next()) {
        Den.MulDigit(10);
        Num.MulDigit(10);
        Num.AddDigit(static_cast<std::uint8_t>(c - '0'));
      }
      stream.Back();
    } else {
      Den.SetValue(1);
      stream.Back();
    }
  } catch (const TStreamException&) {
  }
  if (Den.IsZero()) throw TLoRationalException(msg::kZeroDenominator);
  Reduce();
}

std::string LiteralRational::ToText() const {
  std::string text = Sign == -1 ? "-" : "";
  text += Num.ToText();
  if (!Den.EqualsDigit(1)) {
    text += '/';
    text += Den.ToText();
  }
  return text;
}
