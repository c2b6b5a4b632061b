// Random operands of every size, from one digit to the capacity limits,
// checked against GMP. Two oracles: the exact value from GMP's integers and
// rationals, and, for the failures, a model of the same steps in GMP
// arithmetic that applies each capacity test of the naturals where the
// base-100 algorithms apply it, so that results and failures are compared one for
// one. The seed is printed; QUOTIO_SEED=<n> replays a run.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Messages.h"
#include "lrat.h"
#include "numbers_test_util.h"
#include "random_operands.h"
#include "tabai.h"

namespace {

using namespace numbers_test;

// Cases per operation. The operations built on Euclid's gcd cost far more
// per case, so they get fewer; the whole file stays within seconds, also in
// the sanitizer build.
constexpr int kCases = 5000;
constexpr int kGcdCases = 2000;

// --- Conversions that do not go through the code under test -------------

mpz_class ToMpz(const TSeisu& x) {
  // Limbs are read least significant first (order -1), in the machine's own byte order and with no
  // spare bits; a size of 0 gives 0.
  mpz_class r;
  mpz_import(r.get_mpz_t(), TSeisuInternals::Size(x), -1, sizeof(TSeisu::Limb), 0, 0, TSeisuInternals::Limbs(x));
  return r;
}

// Declared ahead because FromMpz measures its argument before the definition appears.
int Len100(const mpz_class& v);

TSeisu FromMpz(const mpz_class& v) {
  // mpz_export writes as many limbs as v needs without knowing the room in x, so the length is
  // tested first. A logic_error is not a ModelFailure, so an operand built wrongly cannot pass for
  // an expected capacity failure.
  if (Len100(v) > TSeisu::MaxDigits) throw std::logic_error("operand beyond capacity");
  TSeisu x;
  // For v = 0 mpz_export writes no limb and reports a count of 0, which leaves x as zero with Len
  // 0.
  std::size_t size = 0;
  mpz_export(TSeisuInternals::Limbs(x), &size, -1, sizeof(TSeisu::Limb), 0, 0, v.get_mpz_t());
  TSeisuInternals::Size(x) = static_cast<std::uint16_t>(size);
  // Len counts base-100 digits and is separate from the limb count just stored; both must describe
  // the same value.
  x.Len = static_cast<std::uint16_t>(Len100(v));
  return x;
}

// The table is built on the first call and covers k from 0 to MaxDigits + 1. Len100 stops at the
// first power above its argument, so it can measure numbers of up to MaxDigits + 1 digits, enough
// for the sum of two full operands.
const mpz_class& PowerOf100(int k) {
  static const auto table = [] {
    std::vector<mpz_class> t(TSeisu::MaxDigits + 2);
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 100;
    return t;
  }();
  return table[static_cast<std::size_t>(k)];
}

// Number of base-100 digits.
int Len100(const mpz_class& v) {
  // The estimate never exceeds the true length, so the loop only has to count up. 99 has 7 bits,
  // starts at 1 and stays there; 100 also starts at 1 and goes to 2. Zero counts as one bit,
  // starts at 0 and keeps length 0. A number of 501 full digits has 3329 bits, starts at 475 and
  // takes 26 steps.
  int len = static_cast<int>(mpz_sizeinbase(v.get_mpz_t(), 2) / 7);  // 100 < 2^7: a lower bound
  while (v >= PowerOf100(len)) ++len;
  return len;
}

// --- Random operands ---------------------------------------------------

// The shared generator, with its naturals as GMP numbers.
class Random : public RandomOperands {
 public:
  using RandomOperands::RandomOperands;
  // The base class must be named in the call: these functions hide the inherited ones, and an
  // unqualified call would recurse.
  mpz_class Natural(int len) { return mpz_class(RandomOperands::Natural(len)); }
  mpz_class NaturalUpTo(int max) { return mpz_class(RandomOperands::NaturalUpTo(max)); }
};

// --- The model: the same steps in GMP, with the capacity tests ----------

struct ModelFailure {
  // A view, not a copy: the text must outlive the throw, as the msg constants passed here do.
  std::string_view message;
};

// The sum is formed first and its own length is tested, because overflow depends on whether a
// carry leaves the top digit, which the operand lengths alone do not tell.
mpz_class MSum(const mpz_class& a, const mpz_class& b) {
  mpz_class s = a + b;
  if (capacity::SumOverflows(Len100(s))) throw ModelFailure{msg::kLongAddOverflow};
  return s;
}

// Product and Mul: a zero factor returns before the capacity test.
mpz_class MProduct(const mpz_class& a, const mpz_class& b) {
  if (a == 0 || b == 0) return 0;
  // The operand lengths decide, not the length of the product. In the reference naturals lengths
  // 250 and 251 already fail, although 100^249 * 100^250 = 100^499 has just 500 digits.
  if (capacity::ProductOverflows(Len100(a), Len100(b))) throw ModelFailure{msg::kLongMulOverflow};
  return a * b;
}

// The zero divisor is tested before the size of the dividend, so it wins when both apply. q may be
// the same object as a, as in Power, but q and r must be two objects. Operands are not negative,
// so truncation equals floor.
void MDivMod(const mpz_class& a, const mpz_class& b, mpz_class& q, mpz_class& r) {
  if (b == 0) throw ModelFailure{msg::kDivideByZero};
  if (capacity::DividendTooLarge(Len100(a), Len100(b))) throw ModelFailure{msg::kDividendTooLarge};
  mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
}

// Also used where the division is known to be exact, since the capacity test still applies there:
// in the reference naturals a 501-digit dividend with a divisor of 100 or more is refused even if
// it divides evenly.
mpz_class MQuotient(const mpz_class& a, const mpz_class& b) {
  mpz_class q, r;
  MDivMod(a, b, q, r);
  return q;
}

// Euclid step by step instead of GMP's gcd, so that a division refused on the way fails here too.
// For 12 and 18 the pairs are (12, 18), (18, 12), (12, 6), (6, 0), giving 6; a smaller first
// operand just costs one extra step. Two zeros give 0.
mpz_class MGcd(const mpz_class& a, const mpz_class& b) {
  mpz_class x = a, y = b, q, r;
  while (y != 0) {
    MDivMod(x, y, q, r);
    x = y;
    y = r;
  }
  return x;
}

// Sign and magnitude: num and den are not negative and the sign stands apart. A step that throws
// leaves the object partly changed, so callers run the operations on copies.
struct MRat {
  mpz_class num, den;
  int sign = 1;

  // 0/5 has gcd 5 and becomes 0/1, and its sign is forced to 1 so that zero has a single form.
  // Should num and den both be zero, the gcd is 0 and the first quotient fails as a division by
  // zero.
  void Reduce() {
    const mpz_class g = MGcd(num, den);
    num = MQuotient(num, g);
    den = MQuotient(den, g);
    if (num == 0) sign = 1;
  }
  // For 1/6 and 1/4, g is 2: num becomes 1 * 2, the common denominator 6 * 2 = 12, and other.num 1
  // * 3, giving 2/12 and 3/12. The old den is still needed for the second factor, so both
  // denominators are replaced last.
  void ToCommonDenominator(MRat& other) {
    const mpz_class g = MGcd(den, other.den);
    mpz_class t = MQuotient(other.den, g);
    num = MProduct(num, t);
    const mpz_class lcm = MProduct(den, t);
    t = MQuotient(den, g);
    other.num = MProduct(other.num, t);
    den = other.den = lcm;
  }
  void Add(const MRat& other) {
    // ToCommonDenominator rewrites its argument, so a copy is passed and the caller's operand
    // stays as it was.
    MRat copy = other;
    ToCommonDenominator(copy);
    if (sign == other.sign) {
      num = MSum(num, copy.num);
    } else if (num < copy.num) {
      // The smaller numerator is taken from the larger, so num never goes negative: 1/3 + -1/2
      // becomes 2 and 3 over 6, leaving 1 with the sign turned, -1/6. A difference is no longer
      // than its larger operand and needs no capacity test.
      num = copy.num - num;
      sign = -sign;
    } else {
      num -= copy.num;
    }
    Reduce();
  }
  void Multiply(const MRat& other) {
    const MRat o = other;  // other may be this
    sign *= o.sign;
    // Common factors are cancelled crosswise before multiplying, which keeps the products short
    // and so moves the point where they fail. For 4/9 * 3/8, g1 = 4 and g2 = 3, leaving 1 * 1 over
    // 3 * 2.
    const mpz_class g1 = MGcd(num, o.den), g2 = MGcd(den, o.num);
    num = MQuotient(num, g1);
    num = MProduct(num, MQuotient(o.num, g2));
    den = MQuotient(den, g2);
    den = MProduct(den, MQuotient(o.den, g1));
    // With operands in lowest terms nothing is left to cancel, but the call still counts: its
    // divisions can hit the capacity limit, and it resets the sign of a zero product.
    Reduce();
  }
  // Neither reduces nor looks at the sign; zero turns into a fraction with denominator 0.
  void Invert() { std::swap(num, den); }
  void Power(const MRat& exponent) {
    // The denominator alone tells whether the exponent is whole, so it has to be reduced
    // beforehand: 4/2 would be refused.
    if (exponent.den >= 2) throw ModelFailure{msg::kRationalPower};
    MRat acc{1, 1, 1}, base = *this;
    mpz_class n = exponent.num, bit;
    // Binary powering from the lowest bit. For exponent 5 the bits are 1, 0, 1: acc takes base,
    // base is squared twice, and acc takes base^4. Exponent 0 skips the loop and gives 1/1, also
    // for a zero base.
    while (n != 0) {
      MDivMod(n, 2, n, bit);
      if (bit != 0) acc.Multiply(base);
      // Leaves before a squaring whose result would not be used; that squaring could overflow and
      // turn a power that fits into a failure.
      if (n == 0) break;
      base.Multiply(base);
    }
    *this = acc;
    if (exponent.sign == -1) {
      Invert();
      if (num == 0) sign = 1;
    }
  }
};

// --- Comparing ----------------------------------------------------------

TLoRational FromModel(const MRat& m) {
  TLoRational r;
  r.Num = FromMpz(m.num);
  r.Den = FromMpz(m.den);
  r.Sign = m.sign;
  return r;
}

// GMP expects its rationals in lowest terms with a positive denominator and the sign in the
// numerator. Nothing is normalised here, so m must already be reduced and its den must not be 0.
mpq_class ToMpq(const MRat& m) { return mpq_class(m.sign * m.num, m.den); }

// Both overloads write the same form, so model and code are compared as text. Unreduced parts and
// a minus sign on zero therefore show up as differences, which a comparison of values would hide.
std::string Describe(const MRat& m) { return (m.sign < 0 ? "-" : "") + m.num.get_str() + "/" + m.den.get_str(); }

std::string Describe(const TLoRational& r) {
  return (r.Sign < 0 ? "-" : "") + ToMpz(r.Num).get_str() + "/" + ToMpz(r.Den).get_str();
}

// A random rational in lowest terms whose parts have at most `scale` digits.
MRat RandomRational(Random& random, int scale) {
  MRat m;
  m.num = random.OneIn(30) ? mpz_class(0) : random.Natural(random.Length(scale));
  m.den = random.OneIn(6) ? mpz_class(1) : random.Natural(random.Length(scale));
  m.sign = random.OneIn(2) ? 1 : -1;
  // GMP's own gcd has no capacity test, so making an operand cannot fail even at full length. For
  // a zero numerator it equals den, which leaves 0/1.
  const mpz_class g = gcd(m.num, m.den);
  m.num /= g;
  m.den /= g;
  if (m.num == 0) m.sign = 1;
  return m;
}

// What the model says: the value, or the message of the first failure.
template <class Step>
std::string ModelOutcome(Step&& step) {
  try {
    return Describe(step());
  } catch (const ModelFailure& f) {
    return std::string(f.message);
  }
}

// What our code does: the value, or the message of its failure.
template <class Step>
std::string OurOutcome(Step&& step) {
  try {
    // Describe runs inside the try block too, so a failure while the result is being converted is
    // also reported as text.
    return Describe(step());
  } catch (const Exception& e) {
    return e.message();
  }
}

// --- Naturals -----------------------------------------------------------

std::string Outcome(const std::function<void(TSeisu&)>& op, TSeisu target) {
  // target comes by value, so op works on a private copy and the caller's operand can be used
  // again in the next check.
  std::string failure = FailureOf([&] { op(target); });
  if (failure != kNoFailure) return failure;
  // A broken internal form yields a word that matches neither a decimal number nor a failure
  // message, so the comparison fails even if the value happens to be right.
  if (!WellFormed(target)) return "malformed";
  return ToMpz(target).get_str();
}

std::string Expected(const std::function<mpz_class()>& model) {
  try {
    return model().get_str();
  } catch (const ModelFailure& f) {
    return std::string(f.message);
  }
}

TEST(TSeisuAgainstGmp, SumAndAdd) {
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  int failures = 0;
  for (int i = 0; i < kCases; ++i) {
    const mpz_class ma = random.NaturalUpTo(TSeisu::MaxDigits);
    mpz_class mb = random.NaturalUpTo(TSeisu::MaxDigits);
    if (random.OneIn(10)) {  // a sum within a few units of the largest value
      // ma + edge is the largest value plus an offset from -3 to 3: up to 0 it fits, from 1 on it
      // overflows. The range test drops edge when ma is so near the top that it turns negative, or
      // when ma is 0 and a positive offset pushes it past the capacity.
      const mpz_class edge = PowerOf100(TSeisu::MaxDigits) - 1 - ma + random.Uniform(-3, 3);
      if (edge >= 0 && edge < PowerOf100(TSeisu::MaxDigits)) mb = edge;
    }
    const TSeisu a = FromMpz(ma), b = FromMpz(mb);
    const std::string expected = Expected([&] { return MSum(ma, mb); });
    failures += expected == msg::kLongAddOverflow;
    ASSERT_EQ(Outcome([&](TSeisu& t) { t.Sum(a, b); }, TSeisu()), expected) << "case " << i;
    if (i % 4 == 0) {
      ASSERT_EQ(Outcome([&](TSeisu& x) { x.Add(b); }, a), expected) << "case " << i;
      // Here the target is the second operand, where Add has it as the first; both must survive
      // being overwritten while they are read.
      ASSERT_EQ(Outcome([&](TSeisu& x) { x.Sum(a, x); }, b), expected) << "case " << i;
    }
  }
  std::cout << "[  limits  ] " << failures << " cases failed at a capacity limit\n";
  // Without this the test could pass without having met an overflow.
  EXPECT_GT(failures, 0);  // the limit was reached
}

TEST(TSeisuAgainstGmp, Difference) {
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  for (int i = 0; i < kCases; ++i) {
    mpz_class ma = random.NaturalUpTo(TSeisu::MaxDigits);
    mpz_class mb = random.NaturalUpTo(TSeisu::MaxDigits);
    // The subtracted number has at most as many digits as ma, so the result may be negative, and
    // its absolute value still fits the capacity.
    if (random.OneIn(3)) mb = ma - random.NaturalUpTo(Len100(ma));  // close operands
    if (mb < 0) mb = -mb;
    const TSeisu a = FromMpz(ma), b = FromMpz(mb);
    const std::string expected = ma >= mb ? mpz_class(ma - mb).get_str() : std::string(msg::kLongSubNegative);
    ASSERT_EQ(Outcome([&](TSeisu& t) { t.Difference(a, b); }, TSeisu()), expected) << "case " << i;
    if (i % 4 == 0) {
      ASSERT_EQ(Outcome([&](TSeisu& x) { x.Difference(x, b); }, a), expected) << "case " << i;
      ASSERT_EQ(Outcome([&](TSeisu& x) { x.Difference(a, x); }, b), expected) << "case " << i;
    }
  }
}

TEST(TSeisuAgainstGmp, ProductAndMul) {
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  int failures = 0;
  for (int i = 0; i < kCases; ++i) {
    const int la = random.Length(TSeisu::MaxDigits - 1);
    // Mostly products that fit, some just beyond the limit, a few zeros.
    const int room = TSeisu::MaxDigits - 1 - la;
    // la + room is MaxDigits - 1, the longest total the reference naturals accept, so one case in
    // five lies between that total and three digits above it. The lower bound of 1 matters when la
    // takes all the room.
    const int lb = random.OneIn(5) ? random.Uniform(std::max(1, room), room + 3) : random.Length(std::max(1, room));
    const mpz_class ma = random.OneIn(50) ? mpz_class(0) : random.Natural(la);
    // For short la the drawn length can pass the capacity: with MaxDigits 501 and la = 1, room + 3
    // is 502.
    const mpz_class mb = random.Natural(std::min(lb, TSeisu::MaxDigits));
    const TSeisu a = FromMpz(ma), b = FromMpz(mb);
    const std::string expected = Expected([&] { return MProduct(ma, mb); });
    failures += expected == msg::kLongMulOverflow;
    // The target starts as 7 because Product must replace the old value, not add to it.
    ASSERT_EQ(Outcome([&](TSeisu& t) { t.Product(a, b); }, TSeisu(7)), expected) << "case " << i;
    if (i % 4 == 0) {
      ASSERT_EQ(Outcome([&](TSeisu& x) { x.Mul(b); }, a), expected) << "case " << i;
    }
    // The bound admits la up to 251 when MaxDigits is 501, so squares on both sides of the limit
    // occur: 250 + 250 fits and 251 + 251 does not.
    if (i % 8 == 0 && la + la < TSeisu::MaxDigits + 2) {  // squaring in place
      ASSERT_EQ(Outcome([&](TSeisu& x) { x.Mul(x); }, a), Expected([&] { return MProduct(ma, ma); })) << "case " << i;
    }
  }
  std::cout << "[  limits  ] " << failures << " cases failed at a capacity limit\n";
  EXPECT_GT(failures, 0);
}

// Quotient and remainder, or the failure's message.
std::string DivOutcome(const std::function<void(TSeisu&, TSeisu&)>& op, TSeisu q) {
  // r starts as 3, and the caller gives q a value as well, so a result left unwritten shows up.
  TSeisu r(3);
  std::string failure = FailureOf([&] { op(q, r); });
  if (failure != kNoFailure) return failure;
  if (!WellFormed(q) || !WellFormed(r)) return "malformed";
  return ToMpz(q).get_str() + " r " + ToMpz(r).get_str();
}

TEST(TSeisuAgainstGmp, DivMod) {
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  for (int i = 0; i < kCases; ++i) {
    mpz_class mb = random.OneIn(100) ? mpz_class(0) : random.Natural(random.Length(TSeisu::MaxDigits));
    mpz_class ma;
    if (random.OneIn(2) && mb != 0) {
      // A chosen quotient and remainder, so that the quotient has many digits.
      const int lq = random.Length(std::max(1, TSeisu::MaxDigits - Len100(mb)));
      // The remainder is kept below mb, and in a quarter of these cases it is mb - 1, the largest
      // possible.
      ma = mb * random.Natural(lq) + (random.OneIn(4) ? mpz_class(mb - 1) : mpz_class(random.Natural(Len100(mb)) % mb));
      // If mb already has MaxDigits digits, lq is still drawn with a bound of 1, and ma can
      // outgrow the capacity.
      if (ma >= PowerOf100(TSeisu::MaxDigits)) ma = random.Natural(TSeisu::MaxDigits);
    } else {
      ma = random.NaturalUpTo(TSeisu::MaxDigits);
    }
    const TSeisu a = FromMpz(ma), b = FromMpz(mb);
    mpz_class mq, mr;
    std::string expected;
    try {
      MDivMod(ma, mb, mq, mr);
      expected = mq.get_str() + " r " + mr.get_str();
    } catch (const ModelFailure& f) {
      expected = f.message;
    }
    ASSERT_EQ(DivOutcome([&](TSeisu& q, TSeisu& r) { q.DivMod(a, b, r); }, TSeisu(5)), expected) << "case " << i;
    if (i % 4 == 0) {  // the quotient into the dividend itself
      ASSERT_EQ(DivOutcome([&](TSeisu& q, TSeisu& r) { q.DivMod(q, b, r); }, a), expected) << "case " << i;
    }
  }
}

TEST(TSeisuAgainstGmp, Gcd) {
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  for (int i = 0; i < kGcdCases; ++i) {
    mpz_class ma, mb;
    if (random.OneIn(2)) {
      // A common factor, so that the gcd is large.
      const int lg = random.Length(TSeisu::MaxDigits - 2);
      const mpz_class g = random.Natural(lg);
      // The lengths of g and the cofactor add up to MaxDigits, so the products stay within the
      // capacity.
      const int room = TSeisu::MaxDigits - lg;
      ma = g * random.NaturalUpTo(room);
      mb = g * random.NaturalUpTo(room);
    } else {
      ma = random.NaturalUpTo(TSeisu::MaxDigits);
      mb = random.NaturalUpTo(TSeisu::MaxDigits);
    }
    if (ma >= PowerOf100(TSeisu::MaxDigits) || mb >= PowerOf100(TSeisu::MaxDigits)) continue;
    const TSeisu a = FromMpz(ma), b = FromMpz(mb);
    const std::string expected = Expected([&] { return MGcd(ma, mb); });
    // The first character tells a value from a message. The message for a zero divisor starts with
    // a digit itself, but Euclid's loop stops before it would divide by zero.
    if (expected.front() >= '0' && expected.front() <= '9') {
      ASSERT_EQ(expected, mpz_class(gcd(ma, mb)).get_str());  // the model's Euclid is right
    }
    ASSERT_EQ(Outcome([&](TSeisu& t) { t.Gcd(a, b); }, TSeisu(11)), expected) << "case " << i;
    if (i % 4 == 0) {
      ASSERT_EQ(Outcome([&](TSeisu& x) { x.Gcd(x, b); }, a), expected) << "case " << i;
      ASSERT_EQ(Outcome([&](TSeisu& x) { x.Gcd(a, x); }, b), expected) << "case " << i;
    }
  }
}

TEST(TSeisuAgainstGmp, ReadFromAndToText) {
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  // Must hold no decimal digit, since the first digit met starts the number.
  const std::string kJunk = "ab -+/.;x \x82\xA0";
  for (int i = 0; i < kCases; ++i) {
    std::string text;
    for (int n = random.Uniform(0, 3); n > 0; --n) text += kJunk[random.Uniform(0, int(kJunk.size()) - 1)];
    for (int n = random.OneIn(3) ? random.Uniform(1, 5) : 0; n > 0; --n) text += '0';
    // 1 to 1003 significant digits; 1003 fail.
    const int digits = random.OneIn(10) ? random.Uniform(1000, 1003) : random.Uniform(1, random.Uniform(1, 1002));
    // The leading digit is 1 to 9, so the number of significant digits is exactly as drawn
    // whatever zeros precede it.
    text += static_cast<char>('1' + random.Uniform(0, 8));
    for (int n = 1; n < digits; ++n) text += static_cast<char>('0' + random.Uniform(0, 9));
    const std::string rest = random.OneIn(2) ? ";" : "x+1;";
    const std::string all = text + rest;
    const mpz_class expected(all.substr(all.find_first_of("123456789"), static_cast<std::size_t>(digits)));
    SCOPED_TRACE(testing::Message() << "case " << i << ", " << digits << " digits");
    StringStream s(all);
    TSeisu x(42);
    const std::string failure = FailureOf([&] { x.ReadFrom(s); });
    // Each base-100 digit holds two decimal ones. In the reference naturals, after 1002 digits all
    // 501 cells are full and the top one is at least 10, so multiplying by 10 for the next digit
    // carries out of the top. This explains the multiplication's message.
    if (digits > 2 * TSeisu::MaxDigits) {
      ASSERT_EQ(failure, msg::kShortMulOverflow);
      continue;
    }
    ASSERT_EQ(failure, kNoFailure);
    ASSERT_TRUE(WellFormed(x));
    ASSERT_EQ(ToMpz(x), expected);
    ASSERT_EQ(x.ToText(), expected.get_str());
    // The position counts from 1. What remains must begin with the character right after the
    // number, which shows that the reader stepped back over it.
    ASSERT_EQ(s.text().substr(static_cast<std::size_t>(s.position() - 1)), rest);
  }
}

// Values at the edges of the decimal conversions' pieces: around every power
// of ten (where a 19-digit chunk or a split by 10^(19*2^k) begins), around
// every power of two (where a limb begins), and pieces of zeros between two
// digits at every distance.
TEST(TSeisuAgainstGmp, ReadAndWriteAtChunkAndLimbEdges) {
  std::vector<mpz_class> values;
  const mpz_class limit = PowerOf100(TSeisu::MaxDigits);
  for (mpz_class ten = 10; ten < limit; ten *= 10) {
    // The last value puts a growing run of zeros between 7 and 3: 73, 703, 7003 and so on.
    for (const mpz_class& v : {mpz_class(ten - 1), ten, mpz_class(ten + 1), mpz_class(7 * ten + 3)})
      values.push_back(v);
  }
  for (mpz_class two = 2; two < limit; two *= 2) {
    for (const mpz_class& v : {mpz_class(two - 1), two, mpz_class(two + 1)}) values.push_back(v);
  }
  for (const mpz_class& v : values) {
    if (v >= limit) continue;
    const std::string expected = v.get_str();
    SCOPED_TRACE(testing::Message() << expected.size() << " digits: " << expected);
    ASSERT_EQ(FromMpz(v).ToText(), expected);
    StringStream s("00" + expected + ";");
    TSeisu x;
    x.ReadFrom(s);
    ASSERT_TRUE(WellFormed(x));
    ASSERT_EQ(ToMpz(x), v);
  }
}

// --- Rationals ----------------------------------------------------------

enum class RatOp { Add, Subtract, Multiply, Divide };

// Both operands are copies, so the sign change and the inversion do not reach the caller.
MRat ModelApply(RatOp op, MRat self, MRat other) {
  switch (op) {
    case RatOp::Add: self.Add(other); break;
    case RatOp::Subtract:
      other.sign = -other.sign;
      self.Add(other);
      break;
    case RatOp::Multiply: self.Multiply(other); break;
    case RatOp::Divide:
      other.Invert();
      self.Multiply(other);
      break;
  }
  return self;
}

mpq_class Exact(RatOp op, const mpq_class& a, const mpq_class& b) {
  switch (op) {
    case RatOp::Add: return a + b;
    case RatOp::Subtract: return a - b;
    case RatOp::Multiply: return a * b;
    case RatOp::Divide: return a / b;
  }
  return 0;
}

void CompareRationalOperation(RatOp op) {
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  int failures = 0;
  for (int i = 0; i < kGcdCases; ++i) {
    const int scale = random.Length(TSeisu::MaxDigits);
    const MRat ma = RandomRational(random, scale);
    MRat mb = RandomRational(random, random.OneIn(2) ? scale : random.Length(TSeisu::MaxDigits));
    // Such an mb is 0/1, so it becomes 1/1 and stays in lowest terms. The exact quotient would
    // otherwise divide by zero in GMP.
    if (op == RatOp::Divide && mb.num == 0) mb.num = 1;  // the evaluator refuses a zero divisor
    if (random.OneIn(10) && mb.num != 0) mb.sign = ma.sign;
    const std::string expected = ModelOutcome([&] { return ModelApply(op, ma, mb); });
    failures += expected.front() != '-' && (expected.front() < '0' || expected.front() > '9');
    if (expected.front() == '-' || (expected.front() >= '0' && expected.front() <= '9')) {
      // Run again because ModelOutcome keeps just the text; the model is itself checked against
      // exact arithmetic before it judges the code.
      const MRat m = ModelApply(op, ma, mb);
      ASSERT_EQ(ToMpq(m), Exact(op, ToMpq(ma), ToMpq(mb))) << "case " << i;
      ASSERT_EQ(gcd(m.num, m.den), 1) << "case " << i;
    }
    // Built outside the lambda so that it can be inspected afterwards. It must equal mb again even
    // when the operation failed.
    TLoRational other = FromModel(mb);
    const std::string got = OurOutcome([&] {
      TLoRational self = FromModel(ma);
      switch (op) {
        case RatOp::Add: self.Add(other); break;
        case RatOp::Subtract: self.Subtract(other); break;
        case RatOp::Multiply: self.Multiply(other); break;
        case RatOp::Divide: self.Divide(other); break;
      }
      if (!WellFormed(self.Num) || !WellFormed(self.Den)) throw Exception("malformed");
      return self;
    });
    ASSERT_EQ(got, expected) << "case " << i << ": " << Describe(ma) << " op " << Describe(mb);
    ASSERT_EQ(Describe(other), Describe(mb)) << "case " << i << ": the operand changed";
  }
  std::cout << "[  limits  ] " << failures << " cases failed at a capacity limit\n";
  EXPECT_GT(failures, 0);                  // the limits were reached
  EXPECT_LT(failures, kGcdCases * 3 / 4);  // and most cases computed a value
}

TEST(TLoRationalAgainstGmp, Add) { CompareRationalOperation(RatOp::Add); }
TEST(TLoRationalAgainstGmp, Subtract) { CompareRationalOperation(RatOp::Subtract); }
TEST(TLoRationalAgainstGmp, Multiply) { CompareRationalOperation(RatOp::Multiply); }
TEST(TLoRationalAgainstGmp, Divide) { CompareRationalOperation(RatOp::Divide); }

TEST(TLoRationalAgainstGmp, Power) {
  const auto seed = SeedForThisTest();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  Random random(seed);
  int failures = 0;
  for (int i = 0; i < kGcdCases; ++i) {
    const int scale = random.OneIn(4) ? random.Length(40) : random.Uniform(1, 4);
    const MRat base = RandomRational(random, scale);
    // Up to a little beyond what the capacity allows for this base.
    const int limit = 2 * TSeisu::MaxDigits / scale + 50;
    // The nested draw favours small exponents while still reaching the limit, which is 1052 for
    // scale 1 and 300 for scale 4 when MaxDigits is 501.
    MRat exponent{random.Uniform(0, random.Uniform(0, limit)), 1, random.OneIn(2) ? 1 : -1};
    if (random.OneIn(20)) exponent.den = random.Uniform(2, 9);  // refused
    // A fraction such as 6/3 becomes 2/1 and is accepted after all; a zero exponent gets sign 1.
    exponent.Reduce();
    const std::string expected = ModelOutcome([&] {
      MRat m = base;
      m.Power(exponent);
      return m;
    });
    const bool computed = expected.front() == '-' || (expected.front() >= '0' && expected.front() <= '9');
    failures += !computed;
    // Zero to a negative power leaves 1/0, which mpq_class cannot hold, so there the code is
    // compared with the model alone.
    const bool zeroDenominator = base.num == 0 && exponent.sign < 0 && exponent.num != 0;
    if (computed && !zeroDenominator) {
      MRat m = base;
      m.Power(exponent);
      const unsigned long n = exponent.num.get_ui();
      mpz_class num, den;
      mpz_pow_ui(num.get_mpz_t(), base.num.get_mpz_t(), n);
      mpz_pow_ui(den.get_mpz_t(), base.den.get_mpz_t(), n);
      if (base.sign < 0 && n % 2 == 1) num = -num;
      mpq_class exact(num, den);
      exact.canonicalize();
      // exact is not zero here: the case of a zero base with a negative exponent was excluded
      // above.
      if (exponent.sign < 0) exact = 1 / exact;
      ASSERT_EQ(ToMpq(m), exact) << "case " << i;
    }
    const TLoRational e = FromModel(exponent);
    const std::string got = OurOutcome([&] {
      TLoRational self = FromModel(base);
      self.Power(e);
      return self;
    });
    ASSERT_EQ(got, expected) << "case " << i << ": " << Describe(base) << " ^ " << Describe(exponent);
  }
  std::cout << "[  limits  ] " << failures << " cases failed at a capacity limit\n";
  EXPECT_GT(failures, 0);
}

}  // namespace
