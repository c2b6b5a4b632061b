// The naturals and rationals against the literal base-100 reference
// (literal_tabai, literal_lrat): random operands of every size up to the
// capacity, with lengths gathered at the boundaries where a failure starts,
// through every operation and every aliasing form the callers use. Results,
// failures, messages, the values promised after a failure and the operands
// afterwards must all be identical. The seed is printed; QUOTIO_SEED=<n>
// replays a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Messages.h"
#include "literal_lrat.h"
#include "literal_tabai.h"
#include "lrat.h"
#include "numbers_test_util.h"
#include "random_operands.h"
#include "tabai.h"

namespace {

using namespace numbers_test;

// Cases per test. The reference's Euclid takes milliseconds at full length,
// so the gcd-bound tests get fewer.
constexpr int kNaturalCases = 1500;
constexpr int kGcdCases = 250;
constexpr int kRationalCases = 400;

using Random = RandomOperands;

template <class N>
N Read(const std::string& decimal) {
  StringStream s(decimal + ";");
  N x;
  x.ReadFrom(s);
  return x;
}

// The reference reads digit by digit in quadratic time; operands are set
// straight into its cells (its reading is compared on its own below).
template <>
LiteralSeisu Read<LiteralSeisu>(const std::string& decimal) {
  LiteralSeisu x;
  const std::size_t first = decimal.find_first_not_of('0');
  if (first == std::string::npos) return x;
  for (std::size_t end = decimal.size(); end > first; end -= std::min<std::size_t>(2, end - first)) {
    const int units = decimal[end - 1] - '0';
    const int tens = end - 1 > first ? decimal[end - 2] - '0' : 0;
    x.Digits[++x.Len] = static_cast<std::uint8_t>(10 * tens + units);
  }
  return x;
}

template <class N>
std::string Show(const N& x) {
  return x.ToText() + " (Len " + std::to_string(x.Len) + ")";
}

// What one run of an operation left: its failure, the two targets and the
// two operands.
struct Outcome {
  std::string failure{kNoFailure};
  std::string self, rest, a, b;
};

// op(self, a, b, rest) on naturals of type N made from the texts; self and
// rest start with values of their own, so that "unchanged" is visible.
template <class N, class Op>
Outcome RunNaturals(const std::string& a, const std::string& b, const std::string& self, Op op) {
  N x = Read<N>(a);
  N y = Read<N>(b);
  N target = Read<N>(self);
  N rest = Read<N>("4242");
  Outcome o;
  try {
    op(target, x, y, rest);
  } catch (const Exception& e) {
    o.failure = e.message();
  }
  o.self = Show(target);
  o.rest = Show(rest);
  o.a = Show(x);
  o.b = Show(y);
  return o;
}

// The same operation on fast and literal naturals. After a failure the
// targets are compared only where their values are promised.
template <class Op>
void ExpectSameNaturals(const char* what, const std::string& a, const std::string& b, Op op,
                        bool promisedAfterFailure = true, const std::string& self = "77") {
  SCOPED_TRACE(testing::Message() << what << " with a = " << a << ", b = " << b << ", self = " << self);
  const Outcome fast = RunNaturals<TSeisu>(a, b, self, op);
  const Outcome literal = RunNaturals<LiteralSeisu>(a, b, self, op);
  ASSERT_EQ(fast.failure, literal.failure);
  EXPECT_EQ(fast.a, literal.a);
  EXPECT_EQ(fast.b, literal.b);
  if (fast.failure != kNoFailure && !promisedAfterFailure) return;
  EXPECT_EQ(fast.self, literal.self);
  EXPECT_EQ(fast.rest, literal.rest);
}

int Len100(const std::string& decimal) { return decimal == "0" ? 0 : static_cast<int>(decimal.size() + 1) / 2; }

TEST(FastAgainstLiteral, SumsAndDifferences) {
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  for (int i = 0; i < kNaturalCases && !HasFatalFailure(); ++i) {
    const std::string a = random.NaturalUpTo();
    const std::string b = random.OneIn(10) ? a : random.NaturalUpTo();
    const std::uint8_t d = random.Digit();
    ExpectSameNaturals("Compare", a, b, [](auto& s, auto& x, auto& y, auto&) { s.SetValue(x.Compare(y)); });
    ExpectSameNaturals(
        "Sum", a, b, [](auto& s, auto& x, auto& y, auto&) { s.Sum(x, y); }, false);
    ExpectSameNaturals(
        "Sum into a", a, b, [](auto& s, auto&, auto& y, auto&) { s.Sum(s, y); }, false, a);
    ExpectSameNaturals(
        "Sum into b", a, b, [](auto& s, auto& x, auto&, auto&) { s.Sum(x, s); }, false, b);
    ExpectSameNaturals(
        "Sum of self and self", a, b, [](auto& s, auto&, auto&, auto&) { s.Sum(s, s); }, false, a);
    ExpectSameNaturals(
        "Add", a, b, [](auto& s, auto&, auto& y, auto&) { s.Add(y); }, false, a);
    // The minuend's length decides what a refused difference leaves.
    for (const bool swapped : {false, true}) {
      const std::string& m = swapped ? b : a;
      const std::string& n = swapped ? a : b;
      const bool shorter = Len100(m) < Len100(n);
      ExpectSameNaturals(
          "Difference", m, n, [](auto& s, auto& x, auto& y, auto&) { s.Difference(x, y); }, shorter);
      ExpectSameNaturals(
          "Difference into a", m, n, [](auto& s, auto&, auto& y, auto&) { s.Difference(s, y); }, shorter, m);
      ExpectSameNaturals(
          "Difference into b", m, n, [](auto& s, auto& x, auto&, auto&) { s.Difference(x, s); }, shorter, n);
    }
    ExpectSameNaturals(
        "AddDigit", a, b, [d](auto& s, auto&, auto&, auto&) { s.AddDigit(d); }, false, a);
    ExpectSameNaturals(
        "MulDigit", a, b, [d](auto& s, auto&, auto&, auto&) { s.MulDigit(d); }, false, a);
  }
}

TEST(FastAgainstLiteral, ProductsAndDivisions) {
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  for (int i = 0; i < kNaturalCases && !HasFatalFailure(); ++i) {
    const std::string a = random.NaturalUpTo();
    // Factors whose lengths add up to around the capacity, where the product
    // fails.
    const std::string b =
        random.OneIn(3)
            ? random.Natural(std::clamp(capacity::kMaxLen - Len100(a) + random.Uniform(-2, 1), 0, capacity::kMaxLen))
            : random.NaturalUpTo();
    const std::string self = random.Natural(random.Length(499));
    const std::uint8_t d = random.Digit(1);
    ExpectSameNaturals("Product", a, b, [](auto& s, auto& x, auto& y, auto&) { s.Product(x, y); });
    ExpectSameNaturals("Product of a with itself", a, b, [](auto& s, auto& x, auto&, auto&) { s.Product(x, x); });
    ExpectSameNaturals(
        "AddProduct", a, b, [](auto& s, auto& x, auto& y, auto&) { s.AddProduct(x, y); }, true, self);
    ExpectSameNaturals(
        "Mul", a, b, [](auto& s, auto&, auto& y, auto&) { s.Mul(y); }, true, a);
    ExpectSameNaturals(
        "Mul by itself", a, b, [](auto& s, auto&, auto&, auto&) { s.Mul(s); }, true, a);
    ExpectSameNaturals("DivDigit", a, b, [d](auto& s, auto& x, auto&, auto& r) {
      std::uint8_t rem = 0;
      s.DivDigit(x, d, rem);
      r.SetValue(rem);
    });
    ExpectSameNaturals(
        "DivDigit into a", a, b,
        [d](auto& s, auto&, auto&, auto& r) {
          std::uint8_t rem = 0;
          s.DivDigit(s, d, rem);
          r.SetValue(rem);
        },
        true, a);
    // A divisor shorter than the dividend more often than not.
    const std::string divisor = random.OneIn(3) ? b : random.Natural(random.Length(std::max(1, Len100(a))));
    ExpectSameNaturals("DivMod", a, divisor, [](auto& s, auto& x, auto& y, auto& r) { s.DivMod(x, y, r); });
    ExpectSameNaturals(
        "DivMod into a", a, divisor, [](auto& s, auto&, auto& y, auto& r) { s.DivMod(s, y, r); }, true, a);
  }
}

TEST(FastAgainstLiteral, Gcd) {
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  for (int i = 0; i < kGcdCases && !HasFatalFailure(); ++i) {
    // A common factor now and then, so that the gcd is not 1.
    std::string a = random.NaturalUpTo();
    std::string b = random.NaturalUpTo();
    if (random.OneIn(2)) {
      const TSeisu f = Read<TSeisu>(random.Natural(random.Uniform(1, 40)));
      for (std::string* x : {&a, &b}) {
        TSeisu v = Read<TSeisu>(*x);
        if (!capacity::ProductOverflows(v.Len, f.Len)) v.Mul(f);
        *x = v.ToText();
      }
    }
    ExpectSameNaturals("Gcd", a, b, [](auto& s, auto& x, auto& y, auto&) { s.Gcd(x, y); });
    ExpectSameNaturals(
        "Gcd into a", a, b, [](auto& s, auto&, auto& y, auto&) { s.Gcd(s, y); }, true, a);
    ExpectSameNaturals(
        "Gcd into b", a, b, [](auto& s, auto& x, auto&, auto&) { s.Gcd(x, s); }, true, b);
  }
}

// A stream that is not a StringStream.
class ForwardingStream final : public TInputStream {
 public:
  explicit ForwardingStream(std::string_view text) : s_(text) {}
  char Next() override { return s_.Next(); }
  bool AtEnd() override { return s_.AtEnd(); }
  void Back() override { s_.Back(); }
  std::int32_t position() const { return s_.position(); }

 private:
  StringStream s_;
};

// Reading from text with junk before the number, leading zeros, lengths
// around the 1002 decimals that fit, and texts that end right after the
// digits; then the text and float forms of what was read.
TEST(FastAgainstLiteral, ReadingAndWriting) {
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  for (int i = 0; i < kNaturalCases && !HasFatalFailure(); ++i) {
    std::string text;
    for (int n = random.Uniform(0, 3); n > 0; --n) text += " -+x;."[random.Uniform(0, 5)];
    text += std::string(static_cast<std::size_t>(random.Uniform(0, 3)), '0');
    const int decimals =
        random.OneIn(3) ? random.Uniform(1000, 1004) : 2 * random.LengthOrZero() + random.Uniform(0, 1);
    std::string digits = decimals == 0 ? "0" : random.Natural((decimals + 1) / 2);
    if (static_cast<int>(digits.size()) > decimals && decimals > 0) digits.erase(0, 1);
    if (digits[0] == '0') digits[0] = '1';
    text += digits;
    if (!random.OneIn(4)) text += random.OneIn(2) ? ";" : "x1";
    SCOPED_TRACE(testing::Message() << "text " << text);

    const auto run = [](auto x, auto stream) {
      std::string failure{kNoFailure};
      try {
        x.ReadFrom(stream);
      } catch (const Exception& e) {
        failure = e.message();
      }
      return std::tuple{failure, stream.position(), x};
    };
    const auto [literalFailure, literalPosition, literal] = run(LiteralSeisu(5), StringStream(text));
    // The fast naturals read a string stream's text directly, any other
    // stream character by character.
    const auto [fastFailure, fastPosition, fast] = run(TSeisu(5), StringStream(text));
    const auto [slowFailure, slowPosition, slow] = run(TSeisu(5), ForwardingStream(text));
    ASSERT_EQ(fastFailure, literalFailure);
    ASSERT_EQ(slowFailure, literalFailure);
    EXPECT_EQ(fastPosition, literalPosition);
    EXPECT_EQ(slowPosition, literalPosition);
    if (fastFailure == msg::kShortMulOverflow) continue;  // nothing promised
    ASSERT_EQ(Show(fast), Show(literal));
    ASSERT_EQ(Show(slow), Show(literal));
    EXPECT_TRUE(WellFormed(fast));

    const auto toFloat = [](const auto& x) {
      try {
        return std::to_string(std::bit_cast<std::uint64_t>(x.ToFloat()));
      } catch (const Exception& e) {
        return e.message();
      }
    };
    EXPECT_EQ(toFloat(fast), toFloat(literal));
  }
}

// --- Rationals ------------------------------------------------------------

// A literal: sign, integer, fraction or decimal, with parts mostly small
// and now and then up to the capacity.
std::string RationalLiteral(Random& random) {
  const auto part = [&random] {
    return random.Natural(random.OneIn(6) ? random.LengthOrZero() : random.Uniform(0, 8));
  };
  std::string s = random.OneIn(3) ? "-" : random.OneIn(8) ? "+" : "";
  s += part();
  switch (random.Uniform(0, 3)) {
    case 0: break;
    case 1: s += "." + std::string(static_cast<std::size_t>(random.Uniform(0, 2)), '0') + part(); break;
    default: s += "/" + (random.OneIn(40) ? std::string("0") : part()); break;
  }
  return s;
}

template <class R>
std::string ShowRational(const R& x) {
  return x.ToText() + " [" + std::to_string(x.Num.Len) + "/" + std::to_string(x.Den.Len) + "]";
}

struct RationalOutcome {
  std::string failure{kNoFailure};
  bool read = false;  // both literals were read and op ran
  std::string self, other;
};

// op(self, other) on rationals of type R read from the two literals.
template <class R, class Op>
RationalOutcome RunRationals(const std::string& a, const std::string& b, Op op) {
  RationalOutcome o;
  R x;
  R y;
  try {
    StringStream sa(a + ";");
    x.ReadLiteral(sa);
    StringStream sb(b + ";");
    y.ReadLiteral(sb);
    o.read = true;
    op(x, y);
  } catch (const Exception& e) {
    o.failure = e.message();
  }
  o.self = ShowRational(x);
  o.other = ShowRational(y);
  return o;
}

// The same operation on fast and literal rationals. A failed target is
// unspecified; the other operand must hold its value afterwards in every case.
template <class Op>
void ExpectSameRationals(const char* what, const std::string& a, const std::string& b, Op op) {
  SCOPED_TRACE(testing::Message() << what << " with " << a << " and " << b);
  const RationalOutcome fast = RunRationals<TLoRational>(a, b, op);
  const RationalOutcome literal = RunRationals<LiteralRational>(a, b, op);
  ASSERT_EQ(fast.failure, literal.failure);
  ASSERT_EQ(fast.read, literal.read);
  if (!fast.read) return;  // a literal beyond the capacity: nothing promised
  EXPECT_EQ(fast.other, literal.other);
  if (fast.failure == kNoFailure) {
    EXPECT_EQ(fast.self, literal.self);
  }
}

// Reading, the four operations and squaring of a and b, on both sides.
void ExpectSameFourOperations(const std::string& a, const std::string& b) {
  ExpectSameRationals("ReadLiteral", a, b, [](auto&, auto&) {});
  ExpectSameRationals("Add", a, b, [](auto& x, auto& y) { x.Add(y); });
  ExpectSameRationals("Subtract", a, b, [](auto& x, auto& y) { x.Subtract(y); });
  ExpectSameRationals("Multiply", a, b, [](auto& x, auto& y) { x.Multiply(y); });
  ExpectSameRationals("Multiply by itself", a, b, [](auto& x, auto&) { x.Multiply(x); });
  ExpectSameRationals("Divide", a, b, [](auto& x, auto& y) {
    if (!y.IsZero()) x.Divide(y);
  });
}

TEST(FastAgainstLiteral, RationalArithmetic) {
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  for (int i = 0; i < kRationalCases && !HasFatalFailure(); ++i) {
    const std::string a = RationalLiteral(random);
    std::string b = random.OneIn(10) ? a : RationalLiteral(random);
    // Denominators with common factors: sums over a smaller common
    // denominator that still cancel (1/6 + 1/3 = 1/2).
    if (const auto slash = a.find('/'); slash != std::string::npos && random.OneIn(3)) {
      b = random.Natural(random.Uniform(0, 4)) + a.substr(slash) + (random.OneIn(2) ? "0" : "");
    }
    ExpectSameFourOperations(a, b);
    // Exponents around where the result leaves the capacity, negative ones,
    // 1/0 from zero, and fractions.
    const int e = random.OneIn(4) ? random.Uniform(-1100, 1100) : random.Uniform(-13, 13);
    std::string exponent = std::to_string(e);
    if (random.OneIn(10)) exponent += "/" + std::to_string(random.Uniform(1, 3));
    ExpectSameRationals("Power", a, exponent, [](auto& x, auto& y) { x.Power(y); });
    ExpectSameRationals("Power of the exponent", exponent, a, [](auto& x, auto& y) {
      if (y.Den.Len <= 1 && y.Num.Len <= 1) x.Power(y);
    });
  }
}

// The zero-denominator value 1/0 (zero to a negative power) through every
// operation, against and with every kind of operand.
TEST(FastAgainstLiteral, ZeroDenominatorValue) {
  const std::string kOthers[] = {"0", "1", "-5", "2/3", "-7/2", "0.25", "123456789012345678901234567890"};
  const auto oneOverZero = [](auto& x) {
    using R = std::remove_reference_t<decltype(x)>;
    R zero;
    R minusOne(-1, 1);
    zero.Power(minusOne);
    x.Assign(zero);
  };
  for (const std::string& other : kOthers) {
    ExpectSameRationals("1/0 + x", "0", other, [&](auto& x, auto& y) {
      oneOverZero(x);
      x.Add(y);
    });
    ExpectSameRationals("1/0 - x", "0", other, [&](auto& x, auto& y) {
      oneOverZero(x);
      x.Subtract(y);
    });
    ExpectSameRationals("x - 1/0", other, "0", [&](auto& x, auto& y) {
      oneOverZero(y);
      x.Subtract(y);
    });
    ExpectSameRationals("1/0 * x", "0", other, [&](auto& x, auto& y) {
      oneOverZero(x);
      x.Multiply(y);
    });
    ExpectSameRationals("x / 1/0", other, "0", [&](auto& x, auto& y) {
      oneOverZero(y);
      x.Divide(y);
    });
    ExpectSameRationals("1/0 ^ x", "0", other, [&](auto& x, auto& y) {
      oneOverZero(x);
      if (y.Num.Len <= 1) x.Power(y);
    });
    ExpectSameRationals("1/0 + 1/0", "0", other, [&](auto& x, auto& y) {
      oneOverZero(x);
      oneOverZero(y);
      x.Add(y);
    });
  }
}

// Exponents of one to many limbs: only bases whose powers stay small get
// through them; the others fail at the capacity on the way.
TEST(FastAgainstLiteral, LongExponents) {
  const std::string kExponents[] = {"18446744073709551615", "18446744073709551616",
                                    "-340282366920938463463374607431768211457", std::string(1002, '9'),
                                    "-1" + std::string(1001, '0')};
  const std::string kBases[] = {"1", "-1", "0", "2", "-1/2", "1/0"};
  for (const std::string& exponent : kExponents) {
    for (const std::string& base : kBases) {
      ExpectSameRationals("Power", base == "1/0" ? "0" : base, exponent, [&base](auto& x, auto& y) {
        if (base == "1/0") {
          using R = std::remove_reference_t<decltype(x)>;
          x.Power(R(-1, 1));
        }
        x.Power(y);
      });
    }
  }
}

// Powers whose numerator or denominator ends near the capacity, 497 to 503
// base-100 digits: results of 499 digits and fewer are computed without the
// step-by-step tests, the others by the steps, which may fail on the way.
TEST(FastAgainstLiteral, PowersAtTheCapacity) {
  const std::string kBases[] = {
      "2", "-3", "7/2", "99", "-100", "10/3", "99/100", "12345/6789", "-1/98765432109876543210"};
  for (const std::string& base : kBases) {
    TSeisu top;  // the larger of numerator and denominator
    {
      TLoRational b;
      StringStream s(base + ";");
      b.ReadLiteral(s);
      top = b.Num.Compare(b.Den) == 2 ? b.Den : b.Num;
    }
    // Every n with top^n of 497 to 503 base-100 digits.
    const double digitsPerPower = std::log(top.ToFloat()) / std::log(100.0);
    for (int n = static_cast<int>(496 / digitsPerPower); n <= static_cast<int>(503 / digitsPerPower) + 1; ++n) {
      for (const int sign : {1, -1}) {
        ExpectSameRationals("Power", base, std::to_string(sign * n), [](auto& x, auto& y) { x.Power(y); });
      }
    }
  }
}

}  // namespace

// Values of one and two limbs are computed in machine words: parts on both
// sides of 2^32, 2^63 (the top bit of a word), 2^64 (a second limb) and
// 2^127..2^128 (a cross product's room), sharing factors now and then,
// through every operation against the reference.
TEST(FastAgainstLiteral, WordBoundaries) {
  std::vector<std::string> parts = {"0", "1", "2", "3", "6", "10", "99", "100", "9223372036854775783"};
  for (const int k : {32, 63, 64, 65, 127, 128}) {
    TSeisu power(1);
    for (int i = 0; i < k; ++i) power.MulDigit(2);
    TSeisu below;
    below.Difference(power, TSeisu(1));
    TSeisu above(power);
    above.AddDigit(1);
    TSeisu tripled(power);
    tripled.MulDigit(3);
    for (const TSeisu* x : {&below, &power, &above, &tripled}) parts.push_back(x->ToText());
  }
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  const auto part = [&] {
    return parts[static_cast<std::size_t>(random.Uniform(0, static_cast<int>(parts.size()) - 1))];
  };
  const auto literal = [&] {
    std::string s = random.OneIn(3) ? "-" : "";
    s += part();
    if (!random.OneIn(4)) s += "/" + part();
    return s;
  };
  for (int i = 0; i < kRationalCases && !HasFatalFailure(); ++i) {
    const std::string a = literal();
    const std::string b = random.OneIn(10) ? a : literal();
    ExpectSameFourOperations(a, b);
    ExpectSameRationals("Power", a, std::to_string(random.Uniform(-3, 3)), [](auto& x, auto& y) { x.Power(y); });
  }
  // The constructor at the ends of its range.
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::int32_t kEnds[] = {kMin, kMin + 1, -6, -1, 0, 1, 4, kMax};
  for (const std::int32_t n : kEnds) {
    for (const std::int32_t d : kEnds) {
      SCOPED_TRACE(testing::Message() << n << "/" << d);
      const std::string fast =
          FailureOf([&] { EXPECT_EQ(ShowRational(TLoRational(n, d)), ShowRational(LiteralRational(n, d))); });
      EXPECT_EQ(fast, FailureOf([&] { (void)LiteralRational(n, d); }));
    }
  }
}
