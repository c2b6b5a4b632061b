// Exact rationals: arithmetic that keeps every value in lowest terms,
// cancelling before it multiplies so that no intermediate grows beyond the
// reduced result, and the reading and writing of plain literals. The text
// forms for display live in lrat_forms.cpp.
#include "lrat.h"

#include <cassert>
#include <charconv>
#include <limits>
#include <numeric>
#include <utility>

#include "Messages.h"

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Flips a rational's sign for the life of the object and flips it back on
// every path, also when an exception passes.
class SignFlip {
 public:
  explicit SignFlip(TLoRational& r) : r_(r) { r_.Sign = -r_.Sign; }
  ~SignFlip() { r_.Sign = -r_.Sign; }
  SignFlip(const SignFlip&) = delete;
  SignFlip& operator=(const SignFlip&) = delete;

 private:
  TLoRational& r_;
};

// Inverts a rational for the life of the object, and back on every path.
class Inversion {
 public:
  explicit Inversion(TLoRational& r) : r_(r) { r_.Invert(); }
  ~Inversion() { r_.Invert(); }
  Inversion(const Inversion&) = delete;
  Inversion& operator=(const Inversion&) = delete;

 private:
  TLoRational& r_;
};

// Values whose numerator and denominator each fit in 63 bits, the
// denominator not zero: the cross products of two of them and their sum fit
// in 128 bits, and every result stays far below the capacity, so no
// capacity rule can fire. The paths for them give the same lowest terms as
// the general ones, computed in machine words.
using Limb = TSeisu::Limb;
using Wide = unsigned __int128;

bool IsSmall(const TLoRational& x) {
  return x.Num.IsWord() && x.Den.IsWord() && ((x.Num.Word() | x.Den.Word()) >> 63) == 0 && !x.Den.IsZero();
}

void SetWide(TSeisu& x, Wide v) { x.SetWords(static_cast<Limb>(v), static_cast<Limb>(v >> 64)); }

// x := |x| + |y| (or |x| - |y|, the sign flipped when negative) with x's
// sign, both small, over the common denominator: as AddMagnitude and
// SubtractMagnitude.
void AddSmall(TLoRational& x, const TLoRational& y, bool subtract) {
  const Limb a = x.Num.Word();
  const Limb b = x.Den.Word();
  const Limb c = y.Num.Word();
  const Limb d = y.Den.Word();
  const Limb g = std::gcd(b, d);
  const Limb bg = b / g;
  const Limb dg = d / g;
  const Wide p = Wide{a} * dg;
  const Wide q = Wide{c} * bg;
  Wide n;
  if (!subtract) {
    n = p + q;
  } else if (p < q) {
    n = q - p;
    x.Sign = -x.Sign;
  } else {
    n = p - q;
  }
  if (n == 0) {
    x.Clear();
    return;
  }
  Wide den = Wide{b} * dg;
  // As in ReduceSum: the numerator's gcd with the denominator is its gcd with g.
  if (g != 1) {
    const Limb common = std::gcd(static_cast<Limb>(n % g), g);
    if (common != 1) {
      n /= common;
      den /= common;
    }
  }
  SetWide(x.Num, n);
  SetWide(x.Den, den);
}

// x := x * y, both small and in lowest terms, y not x: cross-cancelled as
// Multiply does.
void MultiplySmall(TLoRational& x, const TLoRational& y) {
  const Limb a = x.Num.Word();
  const Limb b = x.Den.Word();
  const Limb c = y.Num.Word();
  const Limb d = y.Den.Word();
  const Limb g1 = std::gcd(a, d);
  const Limb g2 = std::gcd(b, c);
  SetWide(x.Num, Wide{a / g1} * (c / g2));
  SetWide(x.Den, Wide{b / g2} * (d / g1));
  x.Sign *= y.Sign;
  if (x.Num.IsZero()) x.Sign = 1;
}

}  // namespace

TLoRational::TLoRational(std::int32_t num, std::int32_t den) {
  if (den == 0) throw TLoRationalException(msg::kZeroDenominator);
  Sign = (num == 0 || (num < 0) == (den < 0)) ? 1 : -1;
  // Reduced in machine words, as Reduce would (nothing this small can fail).
  const auto magnitude = [](std::int32_t v) {
    return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  };
  const std::uint64_t n = magnitude(num);
  const std::uint64_t d = magnitude(den);
  const std::uint64_t g = std::gcd(n, d);
  Num.SetWord(n / g);
  Den.SetWord(d / g);
}

void TLoRational::Assign(const TLoRational& other) {
  Num.Assign(other.Num);
  Den.Assign(other.Den);
  Sign = other.Sign;
}

void TLoRational::Clear() {
  Num.SetValue(0);
  Den.SetValue(1);
  Sign = 1;
}

void TLoRational::Invert() { std::swap(Num, Den); }

void TLoRational::Reduce() {
  if (Num.IsWord() && Den.IsWord() && !Den.IsZero()) {
    // One limb each: no capacity rule can fire, so the words give the same.
    const TSeisu::Limb n = Num.Word();
    const TSeisu::Limb d = Den.Word();
    const TSeisu::Limb g = std::gcd(n, d);
    if (g != 1) {
      Num.SetWord(n / g);
      Den.SetWord(d / g);
    }
    if (n == 0) Sign = 1;
    return;
  }
  TSeisu g;
  TSeisu dropped;
  g.Gcd(Num, Den);
  Num.DivMod(Num, g, dropped);
  Den.DivMod(Den, g, dropped);
  if (Num.IsZero()) Sign = 1;
}

void TLoRational::ToCommonDenominator(TLoRational& other) {
  TSeisu g;
  ToCommonDenominator(other, g);
}

void TLoRational::ToCommonDenominator(TLoRational& other, TSeisu& g) {
  assert(&other != this && "ToCommonDenominator: other must not be self");
  // self = a/b, other = c/d.
  TSeisu& a = Num;
  TSeisu& b = Den;
  TSeisu& c = other.Num;
  TSeisu& d = other.Den;
  TSeisu t;
  TSeisu lcm;
  TSeisu dropped;
  g.Gcd(b, d);
  t.DivMod(d, g, dropped);
  a.Mul(t);
  lcm.Product(b, t);
  t.DivMod(b, g, dropped);
  c.Mul(t);
  b.Assign(lcm);
  d.Assign(lcm);
}

void TLoRational::ReduceSum(const TSeisu& g) {
  // Over b/g * d/g * g with a/b and c/d in lowest terms, the sum's numerator
  // a * d/g +- c * b/g has no factor in common with b/g or d/g, so its gcd
  // with the denominator is its gcd with g: a far smaller gcd than Reduce's.
  // A zero sum and the zero denominator take the plain road.
  if (Num.IsZero() || Den.IsZero()) {
    Reduce();
    return;
  }
  // Fails where Reduce's gcd would; after that no step below can fail.
  if (TSeisu::GcdRefuses(Num, Den)) throw TSeisuException(msg::kDividendTooLarge);
  TSeisu common;
  TSeisu dropped;
  common.Gcd(Num, g);
  if (common.EqualsDigit(1)) return;
  Num.DivMod(Num, common, dropped);
  Den.DivMod(Den, common, dropped);
}

void TLoRational::Add(const TLoRational& other) {
  if (Sign == other.Sign) {
    AddMagnitude(other);
  } else {
    SubtractMagnitude(other);
  }
}

void TLoRational::AddMagnitude(const TLoRational& other) {
  if (IsSmall(*this) && IsSmall(other)) {
    AddSmall(*this, other, false);
    return;
  }
  TLoRational copy;  // other itself is never changed
  copy.Assign(other);
  TSeisu g;
  ToCommonDenominator(copy, g);
  Num.Add(copy.Num);
  ReduceSum(g);
}

void TLoRational::SubtractMagnitude(const TLoRational& other) {
  if (IsSmall(*this) && IsSmall(other)) {
    AddSmall(*this, other, true);
    return;
  }
  TLoRational copy;
  copy.Assign(other);
  TSeisu g;
  ToCommonDenominator(copy, g);
  if (Num.Compare(copy.Num) == 2) {
    Num.Difference(copy.Num, Num);
    Sign = -Sign;
  } else {
    Num.Difference(Num, copy.Num);
  }
  ReduceSum(g);
}

void TLoRational::Subtract(TLoRational& other) {
  if (&other == this) {  // x - x: flipping other's sign would flip self's too
    TLoRational copy;
    copy.Assign(other);
    Subtract(copy);
    return;
  }
  SignFlip negated(other);
  Add(other);
}

void TLoRational::Multiply(const TLoRational& other) {
  // self = a/b, other = c/d. Both are in lowest terms, so the cross-cancelled
  // products are the reduced result, and the Reduce that would follow them
  // changes nothing: its gcd is 1, and it cannot fail, as both products have
  // passed the product's length test and so have at most 500 digits.
  TSeisu& a = Num;
  TSeisu& b = Den;
  const TSeisu& c = other.Num;
  const TSeisu& d = other.Den;
  if (IsSmall(*this) && IsSmall(other)) {
    if (&other == this) {
      SetWide(a, Wide{a.Word()} * a.Word());
      SetWide(b, Wide{b.Word()} * b.Word());
      Sign = a.IsZero() ? 1 : Sign * Sign;
    } else {
      MultiplySmall(*this, other);
    }
    return;
  }
  Sign *= other.Sign;
  if (&other == this) {
    // Squaring: g1 and g2 are gcd(a, b) = 1, which the gcd's length test
    // may still refuse.
    if (TSeisu::GcdRefuses(a, b)) throw TSeisuException(msg::kDividendTooLarge);
    a.Mul(a);
    b.Mul(b);
  } else {
    TSeisu g1;
    TSeisu g2;
    TSeisu t;
    TSeisu dropped;
    g1.Gcd(a, d);
    g2.Gcd(b, c);
    a.DivMod(a, g1, dropped);
    t.DivMod(c, g2, dropped);
    a.Mul(t);
    b.DivMod(b, g2, dropped);
    t.DivMod(d, g1, dropped);
    b.Mul(t);
  }
  if (Num.IsZero()) Sign = 1;
}

void TLoRational::MultiplyCoprime(const TLoRational& other) {
  assert(&other != this && "MultiplyCoprime: other must not be self");
  // Multiply with g1 = gcd(a, d) = 1 and g2 = gcd(b, c) = 1 known: the
  // divisions by them change nothing; only the gcds' length test remains.
  if (TSeisu::GcdRefuses(Num, other.Den) || TSeisu::GcdRefuses(Den, other.Num)) {
    throw TSeisuException(msg::kDividendTooLarge);
  }
  Sign *= other.Sign;
  Num.Mul(other.Num);
  Den.Mul(other.Den);
  if (Num.IsZero()) Sign = 1;
}

void TLoRational::Divide(TLoRational& other) {
  if (&other == this) {  // inverting other would invert self too
    TLoRational copy;
    copy.Assign(other);
    Divide(copy);
    return;
  }
  Inversion inverted(other);
  Multiply(other);
}

void TLoRational::Power(const TLoRational& exponent) {
  const TSeisu two(2);
  if (exponent.Den.Compare(two) != 2) throw TLoRationalException(msg::kRationalPower);
  const bool negative = exponent.Sign == -1;  // read now: the exponent may be self
  if (PowerBelowCapacity(exponent, negative)) return;
  TLoRational acc(1, 1);
  TLoRational base;
  base.Assign(*this);
  // Halving the exponent and taking the remainder, until it is zero, walks
  // its binary digits from the lowest: the binary form holds them already.
  const TSeisu n(exponent.Num);
  const int bits = n.BitLength();
  for (int i = 0; i < bits; ++i) {
    if (n.TestBit(i)) acc.MultiplyCoprime(base);
    if (i + 1 == bits) break;  // the halved exponent is zero
    base.Multiply(base);
  }
  Assign(acc);
  if (negative) {
    Invert();
    if (Num.IsZero()) Sign = 1;  // the base was 1/0
  }
}

bool TLoRational::PowerBelowCapacity(const TLoRational& exponent, bool negative) {
  // The steps below (squarings of the base, products into the accumulator)
  // only form powers a^j and b^j, j <= n, of self = a/b, and test each
  // product x * y by Len(x) + Len(y) >= 501, or a Len of 501. As
  // Len(x) + Len(y) <= Len(x * y) + 1, none fails when a^n and b^n have at
  // most 499 digits; then a^n / b^n, in lowest terms as a/b is, is the
  // result, and it is computed the short way: squarings from the exponent's
  // top bit down, each followed by a product with a or b where the bit is set.
  if (!exponent.Den.EqualsDigit(1) || !exponent.Num.IsWord() || exponent.Num.Word() < 2) return false;
  if (Num.IsZero() || Den.IsZero()) return false;
  const std::uint64_t n = exponent.Num.Word();
  TSeisu num;
  TSeisu den;
  if (!num.PowerWithin(Num, n, TSeisu::MaxDigits - 2) || !den.PowerWithin(Den, n, TSeisu::MaxDigits - 2)) return false;
  Num.Assign(num);
  Den.Assign(den);
  if (n % 2 == 0) Sign = 1;
  if (negative) Invert();
  return true;
}

void TLoRational::ReadLiteral(TInputStream& stream) {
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

std::string TLoRational::ToText() const {
  if (Num.IsWord() && Den.IsWord()) {
    char buffer[48];  // a sign, two words of at most 20 digits, a '/'
    char* const end = buffer + sizeof buffer;
    char* p = buffer;
    if (Sign == -1) *p++ = '-';
    p = std::to_chars(p, end, Num.Word()).ptr;
    if (Den.Word() != 1) {
      *p++ = '/';
      p = std::to_chars(p, end, Den.Word()).ptr;
    }
    return std::string(buffer, p);
  }
  std::string text;
  text.reserve(2 * (Num.Len + Den.Len) + 2u);  // two decimal digits a base-100 digit
  if (Sign == -1) text += '-';
  Num.AppendText(text);
  if (!Den.EqualsDigit(1)) {
    text += '/';
    Den.AppendText(text);
  }
  return text;
}
