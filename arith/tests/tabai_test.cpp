/*
 * Checks the natural number type TSeisu against written-out results, from construction and
 * comparison through arithmetic and gcd to text and double conversion. Most tests walk a table of
 * decimal strings: Nat parses the operands, one operation runs, and Text gives the string to
 * compare, often with WellFormed checking the representation behind it. Nearly every test
 * therefore leans on ReadFrom and ToText as well, so a break in either shows up all over. Separate
 * tests cover a target that is also an operand, the exact lengths where capacity failures begin,
 * and what targets hold after a failure. Lengths are counted in base-100 digits, two decimals
 * each, so 501 digits hold 1002 decimals.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Messages.h"
#include "literal_tabai.h"
#include "numbers_test_util.h"
#include "tabai.h"

namespace {

using namespace numbers_test;

// Repeats a whole string, where Repeat takes a single character; zero times gives the empty
// string. It spells periodic numbers such as 142857142857.
std::string Repeated(std::string_view unit, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += unit;
  return s;
}

// The largest value: 1002 nines, 501 digits.
const std::string kLargest = Repeat('9', 1002);

// Len counts base-100 digits: 100 is the digits 1 and 00, so 2, and the ten decimals of 2147483647
// make 5. Zero has no digits at all, so its Len is 0, not 1.
TEST(TSeisu, CreateAndSetValue) {
  struct Case {
    std::int32_t v;
    int len;
    std::string text;
  };
  const Case kCases[] = {{0, 0, "0"}, {7, 1, "7"}, {100, 2, "100"}, {2147483647, 5, "2147483647"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.v);
    TSeisu x(c.v);
    EXPECT_EQ(x.Len, c.len);
    EXPECT_EQ(Text(x), c.text);
    // Starting from 55 shows that SetValue replaces the old value; the row for 0 has to clear it.
    TSeisu y(55);
    y.SetValue(c.v);
    EXPECT_EQ(Text(y), c.text);
  }
  EXPECT_EQ(FailureOf([] { TSeisu x(-1); }), msg::kNegativeNumber);
  TSeisu x(42);
  // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an int.
  // It has no positive counterpart, so it must be refused before any negation, and x must still
  // hold 42.
  EXPECT_EQ(FailureOf([&] { x.SetValue(-2147483647 - 1); }), msg::kNegativeNumber);
  EXPECT_EQ(Text(x), "42");
}

// EqualsDigit(0) cannot serve as a zero test: zero has no digit to compare, so the answer is
// false. The length counts too, since 100 and 101 end in the digits 0 and 1 but have a second
// digit above.
TEST(TSeisu, EqualsDigitIsFalseForZero) {
  EXPECT_FALSE(TSeisu(0).EqualsDigit(0));
  EXPECT_TRUE(TSeisu(1).EqualsDigit(1));
  EXPECT_TRUE(TSeisu(99).EqualsDigit(99));
  EXPECT_FALSE(TSeisu(100).EqualsDigit(0));
  EXPECT_FALSE(TSeisu(101).EqualsDigit(1));
}

// Compare returns a code, not a sign: 0 when self is greater, 1 when the two are equal, 2 when
// self is smaller. Using the result as a truth value would lump equal with smaller.
TEST(TSeisu, Compare) {
  struct Case {
    std::string a, b;
    int result;
  };
  const Case kCases[] = {
      {"100", "99", 0},
      {"99", "100", 2},
      {"1234", "1235", 2},
      {"1235", "1234", 0},
      {"5", "5", 1},
      {"0", "0", 1},
      {"0", "1", 2},
      {"1", "0", 0},
      {kLargest, kLargest, 1},
      {kLargest, "1" + Repeat('9', 1001), 0},
      {"1" + Repeat('0', 999), "1" + Repeat('0', 998) + "1", 2},  // differs in the lowest digit
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.a.substr(0, 20) + " vs " + c.b.substr(0, 20));
    const TSeisu a = Nat(c.a), b = Nat(c.b);
    EXPECT_EQ(a.Compare(b), c.result);
  }
  const TSeisu x = Nat("123456");
  EXPECT_EQ(x.Compare(x), 1);  // one object: no sentinel scan
}

// Each row is used four ways: a + b, b + a, sum - b and sum - a. The differences start from the
// expected sum in the table, not from the computed one, so a wrong Sum does not spoil them.
TEST(TSeisu, SumAndDifference) {
  struct Case {
    std::string a, b, sum;
  };
  const Case kCases[] = {
      {"0", "0", "0"},
      {"0", "7", "7"},
      {"99", "1", "100"},
      {"1", "9999", "10000"},
      {"123456789", "987654321", "1111111110"},
      {"9999999999", "1", "10000000000"},
      {Repeat('9', 1000), "1", PowerOfTen(1000)},  // 500 digits carry into the 501st
      {Repeat('9', 1001), "1", PowerOfTen(1001)},  // 501-digit result without a carry out
      {PowerOfTen(1001), PowerOfTen(1001), "2" + Repeat('0', 1001)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.a.substr(0, 20) + " + " + c.b.substr(0, 20));
    const TSeisu a = Nat(c.a), b = Nat(c.b);
    TSeisu s;
    s.Sum(a, b);
    EXPECT_EQ(Text(s), c.sum);
    EXPECT_TRUE(WellFormed(s));
    // The swapped order puts the shorter operand on the other side, and s still holds the first
    // sum, which must be overwritten completely.
    s.Sum(b, a);
    EXPECT_EQ(Text(s), c.sum);
    TSeisu d;
    d.Difference(Nat(c.sum), b);
    EXPECT_EQ(Text(d), Text(a));
    EXPECT_TRUE(WellFormed(d));
    d.Difference(Nat(c.sum), a);
    EXPECT_EQ(Text(d), Text(b));
  }
  // Target and both operands are one object. Every digit cancels, and the length must shrink all
  // the way to 0.
  TSeisu x = Nat("31415926");
  x.Difference(x, x);
  EXPECT_EQ(x.Len, 0);
}

// The borrow runs from the lowest digit through 500 zero digits and uses up the leading 1, so the
// length drops from 501 to 500.
TEST(TSeisu, DifferenceOfPowerOfTenAndOneIsAllNines) {
  TSeisu d;
  d.Difference(Nat(PowerOfTen(1000)), TSeisu(1));
  EXPECT_EQ(Text(d), Repeat('9', 1000));
  EXPECT_EQ(d.Len, 500);
}

TEST(TSeisu, NegativeDifferenceFails) {
  TSeisu d(77);
  // Fewer digits than the subtrahend: refused before anything is written.
  EXPECT_EQ(FailureOf([&] { d.Difference(TSeisu(5), TSeisu(100)); }), msg::kLongSubNegative);
  EXPECT_EQ(Text(d), "77");
  // As many digits: found by the final borrow.
  EXPECT_EQ(FailureOf([&] { d.Difference(TSeisu(5), TSeisu(7)); }), msg::kLongSubNegative);
  // Both have three digits, 10 00 00 and 10 00 01, so the length check lets them through. The
  // borrow starts at the lowest digit and is still open after the top one, which is what reports
  // the negative result.
  EXPECT_EQ(FailureOf([&] { d.Difference(Nat("100000"), Nat("100001")); }), msg::kLongSubNegative);
  EXPECT_EQ(FailureOf([&] { d.Difference(TSeisu(0), TSeisu(1)); }), msg::kLongSubNegative);
  EXPECT_EQ(FailureOf([&] { d.Difference(TSeisu(1), TSeisu(0)); }), kNoFailure);
}

// The carry of an added digit can run the whole length (999999 + 1) or stop on the way: in 99 00
// 99 99 plus 1 it passes two digits, turns 00 into 01 and leaves the top 99 alone. Multiplying by
// 0 must leave no zero digits behind, which WellFormed checks through Len.
TEST(TSeisu, AddDigitAndMulDigit) {
  struct Case {
    std::string a;
    int d;
    std::string sum, product;
  };
  const Case kCases[] = {
      {"0", 0, "0", "0"},
      {"0", 5, "5", "0"},
      {"7", 0, "7", "0"},
      {"99", 1, "100", "99"},
      {"99", 99, "198", "9801"},
      {"999999", 1, "1000000", "999999"},
      {"999999", 99, "1000098", "98999901"},
      {"1234", 10, "1244", "12340"},
      {"99009999", 1, "99010000", "99009999"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.a + " and " + std::to_string(c.d));
    TSeisu s = Nat(c.a);
    s.AddDigit(static_cast<std::uint8_t>(c.d));
    EXPECT_EQ(Text(s), c.sum);
    EXPECT_TRUE(WellFormed(s));
    TSeisu p = Nat(c.a);
    p.MulDigit(static_cast<std::uint8_t>(c.d));
    EXPECT_EQ(Text(p), c.product);
    EXPECT_TRUE(WellFormed(p));
  }
}

// The row with 500 nines squared follows from (10^500 - 1)^2 = 10^1000 - 2 * 10^500 + 1, which
// gives 499 nines, an 8, 499 zeros and a 1.
TEST(TSeisu, ProductAndMul) {
  struct Case {
    std::string a, b, product;
  };
  const Case kCases[] = {
      {"0", "12345", "0"},
      {"1", "1", "1"},
      {"99", "99", "9801"},
      {"100", "100", "10000"},
      {"9999", "9999", "99980001"},
      {"123456789", "987654321", "121932631112635269"},
      {Repeat('9', 500), Repeat('9', 500), Repeat('9', 499) + "8" + Repeat('0', 499) + "1"},
      {PowerOfTen(499), PowerOfTen(499), PowerOfTen(998)},  // 250 x 250 digits
      {"0", kLargest, "0"},                                 // a zero factor is accepted before the capacity test
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.a.substr(0, 20) + " * " + c.b.substr(0, 20));
    const TSeisu a = Nat(c.a), b = Nat(c.b);
    TSeisu p;
    p.Product(a, b);
    EXPECT_EQ(Text(p), c.product);
    EXPECT_TRUE(WellFormed(p));
    // Mul has the factors the other way round from Product: self starts as b. In the last row self
    // is then the largest value and the factor is zero, so zero is accepted on either side,
    // although the lengths 0 + 501 alone would reach the limit.
    TSeisu m = b;
    m.Mul(a);
    EXPECT_EQ(Text(m), c.product);
  }
}

// A self that is not zero may carry into the cell above the room the digit
// counts give: 999999 + 9999 * 9999 = 100980000 needs five digits, not four.
TEST(TSeisu, AddProductOnANonZeroSelfKeepsTheFinalCarry) {
  TSeisu x = Nat("999999");
  x.AddProduct(Nat("9999"), Nat("9999"));
  EXPECT_EQ(Text(x), "100980000");
  EXPECT_TRUE(WellFormed(x));
  TSeisu y = Nat("123456789");  // longer than both factors together
  // The product 9801 covers only the two lowest digits: 67 89 + 98 01 gives 65 90 and a carry,
  // which must still go into the third digit, turning 45 into 46. The digits above stay as they
  // are.
  y.AddProduct(Nat("99"), Nat("99"));
  EXPECT_EQ(Text(y), "123466590");
}

// Short division goes from the top digit down. For 12345 / 7 the digits are 1, 23, 45: 1 gives 0
// remainder 1, 123 gives 17 remainder 4, 445 gives 63 remainder 4, so 1763 remainder 4. The
// leading 0 must not be counted in the quotient's length.
TEST(TSeisu, DivDigit) {
  struct Case {
    std::string a;
    int d;
    std::string quotient;
    int rem;
  };
  const Case kCases[] = {
      {"0", 7, "0", 0},
      {"6", 7, "0", 6},
      {"100", 1, "100", 0},
      {"100", 99, "1", 1},
      {"12345", 7, "1763", 4},
      {"9801", 99, "99", 0},
      {kLargest, 99, "1" + Repeated("01", 500), 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.a.substr(0, 20) + " / " + std::to_string(c.d));
    TSeisu q;
    // No division by a digit can leave 255, since the largest remainder is 98. A path that forgets
    // to set rem, for a zero dividend say, is caught.
    std::uint8_t rem = 255;
    q.DivDigit(Nat(c.a), static_cast<std::uint8_t>(c.d), rem);
    EXPECT_EQ(Text(q), c.quotient);
    EXPECT_EQ(rem, c.rem);
    EXPECT_TRUE(WellFormed(q));
  }
}

// Every step r := r * 100 + digit of a short division by d has r < 100 * d;
// dividing each such r as a two-digit number covers them all. The reference
// naturals divide each step by a reciprocal, which must be exact for all.
TEST(TSeisu, DivDigitIsExactForEveryStep) {
  // Works for both number types, as N is taken from the empty target passed in. It reports the
  // first mismatch and returns false so that the caller stops, instead of printing thousands of
  // failures.
  const auto check = [](auto q, int v, int d) {
    using N = decltype(q);
    std::uint8_t rem = 0;
    q.DivDigit(N(v), static_cast<std::uint8_t>(d), rem);
    const int quotient = std::stoi(q.ToText());
    if (quotient == v / d && rem == v % d) return true;
    ADD_FAILURE() << v << " / " << d << " gave " << quotient << " remainder " << int(rem);
    return false;
  };
  for (int d = 1; d <= 99; ++d) {
    // The bound follows from r <= d - 1: the next step is at most 100 * (d - 1) + 99 = 100 * d -
    // 1. For d = 7 that means 0 to 699; over all divisors it is 495000 values for each type.
    for (int v = 0; v < 100 * d; ++v) {
      if (!check(TSeisu(), v, d) || !check(LiteralSeisu(), v, d)) return;
    }
  }
}

TEST(TSeisu, DivMod) {
  struct Case {
    std::string a, b, quotient, remainder;
  };
  // Two rows traced. For 31515098 / 606064, 52 * 606064 = 31515328 is 230 too much, so one divisor
  // is added back, leaving quotient 51 and remainder 606064 - 230 = 605834. For 46977 / 235, the
  // first step 469 / 235 leaves 234; the next dividend 2 34 77 starts with the divisor's own top
  // digit 2, so the trial digit is capped at 99, and 23477 - 99 * 235 = 212.
  const Case kCases[] = {
      {"5", "7", "0", "5"},
      {"0", "7", "0", "0"},
      {"0", "12345", "0", "0"},
      {"12", "34", "0", "12"},  // same length, quotient 0
      {"7", "7", "1", "0"},
      {"1234", "1234", "1", "0"},
      {"14", "7", "2", "0"},
      {"31515098", "606064", "51", "605834"},  // trial digit 52 survives the test; add-back
      {"999999", "1000", "999", "999"},
      {"10000", "9999", "1", "1"},
      {"99999999", "9999", "10001", "0"},
      {"900", "226", "3", "222"},                     // the correction lowers the trial digit
      {"46977", "235", "199", "212"},                 // trial digit 99 from equal top digits
      {"63114", "211", "299", "25"},                  // both
      {"52966609", "66212", "799", "63221"},          // 99, then the add-back
      {"43455164", "517331", "83", "516691"},         // correction, then the add-back
      {kLargest, "7", Repeated("142857", 167), "0"},  // 501 digits by one digit
      {Repeat('9', 1000), "1" + Repeat('0', 499) + "1", Repeat('9', 500), "0"},  // 500 by 250 digits
      {Repeat('9', 1000), Repeat('9', 1000), "1", "0"},
      {PowerOfTen(999), Repeat('9', 1000), "0", PowerOfTen(999)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.a.substr(0, 20) + " / " + c.b.substr(0, 20));
    TSeisu q, r;
    q.DivMod(Nat(c.a), Nat(c.b), r);
    EXPECT_EQ(Text(q), c.quotient);
    EXPECT_EQ(Text(r), c.remainder);
    EXPECT_TRUE(WellFormed(q));
    EXPECT_TRUE(WellFormed(r));
  }
}
// Either operand may be zero: the gcd is then the other one, and 0 for two zeros. Consecutive
// Fibonacci numbers are the slowest input for Euclid's method, because nearly every quotient is 1
// and each remainder is just the Fibonacci number before.
TEST(TSeisu, Gcd) {
  struct Case {
    std::string a, b, gcd;
  };
  const Case kCases[] = {
      {"12", "18", "6"},
      {"0", "0", "0"},
      {"12345", "0", "12345"},
      {"0", "12345", "12345"},
      {"1", "987654321", "1"},
      {"987654321", "987654321", "987654321"},
      {"123456789000", "123333332211", "123456789"},  // 123456789 * 1000 and * 999
      {"308061521170129", "498454011879264", "1"},    // consecutive Fibonacci numbers
      {kLargest, "9", "9"},                           // 501 digits with one digit
      {"3", kLargest, "3"},
      {"0", kLargest, kLargest},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.a.substr(0, 20) + ", " + c.b.substr(0, 20));
    // The old value 77 must not show in the result, not even when the gcd is 0.
    TSeisu g(77);
    g.Gcd(Nat(c.a), Nat(c.b));
    EXPECT_EQ(Text(g), c.gcd);
  }
}

// What an operation leaves in its target: the decimal text, or the message.
std::string Outcome(const std::function<void(TSeisu&)>& op, TSeisu target) {
  std::string failure = FailureOf([&] { op(target); });
  // A failure becomes the outcome itself, so two forms that both fail agree only if they give the
  // same message. The target's value is not looked at in that case.
  if (failure != kNoFailure) return failure;
  if (!WellFormed(target)) return "malformed";
  return Text(target);
}

// Each operation that accepts self as an operand gives, that way, what it
// gives into a separate target.
TEST(TSeisu, SelfAsOperandGivesTheSameResultAsASeparateTarget) {
  struct Pair {
    std::string a, b;  // a >= b > 0
  };
  // With a >= b > 0 no difference is negative and no divisor is zero, so the two forms are
  // compared on real results except where capacity runs out. That happens in the last pair: its
  // sum does not fit, and its dividend has all 501 digits.
  const Pair kPairs[] = {
      {"99999999", "1"},
      {"1000000", "999999"},
      {"31515098", "606064"},
      {"52966609", "66212"},
      {"77", "77"},
      {Repeated("1234567890", 40), Repeated("97", 75)},
      {Repeat('9', 1000), Repeat('9', 999)},
      {kLargest, "1" + Repeat('0', 1001)},
  };
  for (const auto& p : kPairs) {
    SCOPED_TRACE(p.a.substr(0, 20) + ", " + p.b.substr(0, 20));
    const TSeisu a = Nat(p.a), b = Nat(p.b);
    // The separate form is the reference, so no expected text is needed. The lambdas hold a and b
    // by reference, which is why the table is built anew inside the loop, while this pair's
    // operands exist.
    struct Form {
      const char* name;
      std::function<void(TSeisu&)> aliased;  // applied to a copy of its self operand
      TSeisu start;
      std::function<void(TSeisu&)> separate;  // applied to a fresh target
    };
    // The start value has to be the operand that x stands for: b in x.Sum(a, x), a in x.Sum(x, b).
    // With the wrong one the two sides would compute different things.
    const Form kForms[] = {
        {"x.Sum(x, b)", [&](TSeisu& x) { x.Sum(x, b); }, a, [&](TSeisu& t) { t.Sum(a, b); }},
        {"x.Sum(a, x)", [&](TSeisu& x) { x.Sum(a, x); }, b, [&](TSeisu& t) { t.Sum(a, b); }},
        {"x.Sum(x, x)", [&](TSeisu& x) { x.Sum(x, x); }, a, [&](TSeisu& t) { t.Sum(a, a); }},
        {"x.Add(x)", [&](TSeisu& x) { x.Add(x); }, b, [&](TSeisu& t) { t.Sum(b, b); }},
        {"x.Add(b)", [&](TSeisu& x) { x.Add(b); }, a, [&](TSeisu& t) { t.Sum(a, b); }},
        {"x.Difference(x, b)", [&](TSeisu& x) { x.Difference(x, b); }, a, [&](TSeisu& t) { t.Difference(a, b); }},
        {"x.Difference(a, x)", [&](TSeisu& x) { x.Difference(a, x); }, b, [&](TSeisu& t) { t.Difference(a, b); }},
        {"x.Mul(x)", [&](TSeisu& x) { x.Mul(x); }, b, [&](TSeisu& t) { t.Product(b, b); }},
        {"x.Mul(b)", [&](TSeisu& x) { x.Mul(b); }, a, [&](TSeisu& t) { t.Product(a, b); }},
        {"x.DivDigit(x, 7)",
         [&](TSeisu& x) {
           std::uint8_t r;
           x.DivDigit(x, 7, r);
         },
         a,
         [&](TSeisu& t) {
           std::uint8_t r;
           t.DivDigit(a, 7, r);
         }},
        {"q.DivMod(q, b, r)",
         [&](TSeisu& q) {
           TSeisu r;
           q.DivMod(q, b, r);
         },
         a,
         [&](TSeisu& t) {
           TSeisu r;
           t.DivMod(a, b, r);
         }},
        {"x.Gcd(x, b)", [&](TSeisu& x) { x.Gcd(x, b); }, a, [&](TSeisu& t) { t.Gcd(a, b); }},
        {"x.Gcd(a, x)", [&](TSeisu& x) { x.Gcd(a, x); }, b, [&](TSeisu& t) { t.Gcd(a, b); }},
        {"x.Assign(x)", [&](TSeisu& x) { x.Assign(x); }, a, [&](TSeisu& t) { t.Assign(a); }},
    };
    for (const auto& f : kForms) {
      SCOPED_TRACE(f.name);
      // The fresh target begins as 12345 rather than zero, so digits left over from an old value
      // would show.
      EXPECT_EQ(Outcome(f.aliased, f.start), Outcome(f.separate, TSeisu(12345)));
    }
    // The remainder of the aliased division too.
    TSeisu r, r2;
    // r and r2 are captured by reference, so they outlive Outcome's copy of the target. When the
    // division is refused, both stay as constructed and still agree.
    EXPECT_EQ(Outcome([&](TSeisu& q) { q.DivMod(q, b, r); }, a),
              Outcome([&](TSeisu& q) { q.DivMod(a, b, r2); }, TSeisu()));
    EXPECT_EQ(Text(r), Text(r2));
  }
}

// Every capacity test at its boundary: the last case that fits and the
// first that does not, each failure with its message.
TEST(TSeisu, CapacityFailuresAtTheirBoundaries) {
  // The pair brackets the limit of MulDigit: times 10 the top digit 9 becomes 90 and still fits,
  // while 10 becomes 100 and would need a 502nd digit.
  const std::string k501TopNine = "9" + Repeat('0', 1000);  // 501 digits, top digit 9
  const std::string k501TopTen = "10" + Repeat('0', 1000);  // 501 digits, top digit 10
  const std::string k500 = Repeat('9', 1000);
  const std::string k499 = Repeat('9', 998);
  struct Case {
    const char* name;
    std::function<void()> op;
    std::string_view message;
  };
  // Rows with kNoFailure check only that nothing is thrown; the values are checked by the tests
  // for each operation. Operands are mostly built inside the operation, so a failure while reading
  // one would also show up as the row's outcome.
  const Case kCases[] = {
      {"Create(0)", [] { TSeisu x(0); }, kNoFailure},
      {"Create(-1)", [] { TSeisu x(-1); }, msg::kNegativeNumber},
      {"SetValue(-1)",
       [] {
         TSeisu x;
         x.SetValue(-1);
       },
       msg::kNegativeNumber},

      {"500 nines + 1",
       [&] {
         TSeisu s;
         s.Sum(Nat(k500), TSeisu(1));
       },
       kNoFailure},
      {"largest + 0",
       [&] {
         TSeisu s;
         s.Sum(Nat(kLargest), TSeisu(0));
       },
       kNoFailure},
      {"largest + 1",
       [&] {
         TSeisu s;
         s.Sum(Nat(kLargest), TSeisu(1));
       },
       msg::kLongAddOverflow},
      {"1 + largest",
       [&] {
         TSeisu s;
         s.Sum(TSeisu(1), Nat(kLargest));
       },
       msg::kLongAddOverflow},
      {"x.Add(x), top digit 49",
       [&] {
         // The top digit becomes 2 * 49 plus the carry from below, 99, the most it can hold.
         // Starting at 50 it would be 100, a carry out of the 501st digit.
         TSeisu x = Nat("49" + Repeat('9', 1000));
         x.Add(x);
       },
       kNoFailure},
      {"x.Add(x), top digit 50",
       [&] {
         TSeisu x = Nat("50" + Repeat('0', 1000));
         x.Add(x);
       },
       msg::kLongAddOverflow},

      {"5 - 7",
       [] {
         TSeisu d;
         d.Difference(TSeisu(5), TSeisu(7));
       },
       msg::kLongSubNegative},
      {"7 - 7",
       [] {
         TSeisu d;
         d.Difference(TSeisu(7), TSeisu(7));
       },
       kNoFailure},

      {"largest - 1, + 1",
       [&] {
         TSeisu x = Nat(kLargest.substr(0, 1001) + "8");
         x.AddDigit(1);
       },
       kNoFailure},
      {"largest + digit 1",
       [&] {
         // The same overflow as largest + 1 through Sum, but AddDigit has a message of its own.
         TSeisu x = Nat(kLargest);
         x.AddDigit(1);
       },
       msg::kDigitOverflow},
      {"500 nines + digit 1",
       [&] {
         TSeisu x = Nat(k500);
         x.AddDigit(1);
       },
       kNoFailure},

      {"501 digits, top 9, x 10",
       [&] {
         TSeisu x = Nat(k501TopNine);
         x.MulDigit(10);
       },
       kNoFailure},
      {"501 digits, top 10, x 10",
       [&] {
         TSeisu x = Nat(k501TopTen);
         x.MulDigit(10);
       },
       msg::kShortMulOverflow},
      {"largest x 1",
       [&] {
         TSeisu x = Nat(kLargest);
         x.MulDigit(1);
       },
       kNoFailure},
      {"largest x 0",
       [&] {
         TSeisu x = Nat(kLargest);
         x.MulDigit(0);
       },
       kNoFailure},

      {"250 x 250 digits",
       [&] {
         TSeisu p;
         p.Product(Nat(PowerOfTen(499)), Nat(PowerOfTen(499)));
       },
       kNoFailure},
      {"10^498 x 10^500 (250 x 251 digits)",
       [&] {
         // The limit is on the lengths, not on the result: 250 + 251 reaches 501 and is refused,
         // though the product 10^998 has only 500 digits.
         TSeisu p;
         p.Product(Nat(PowerOfTen(498)), Nat(PowerOfTen(500)));
       },
       msg::kLongMulOverflow},
      {"7 x 499 digits",
       [&] {
         TSeisu p;
         p.Product(TSeisu(7), Nat(k499));
       },
       kNoFailure},
      {"1 x 500 digits",
       [&] {
         TSeisu p;
         // Even a factor of 1 is refused, since 1 + 500 reaches 501. With 499 digits in the row
         // above, the sum is 500 and passes.
         p.Product(TSeisu(1), Nat(k500));
       },
       msg::kLongMulOverflow},
      {"Mul, 1 x 500 digits",
       [&] {
         TSeisu x(1);
         x.Mul(Nat(k500));
       },
       msg::kLongMulOverflow},
      {"AddProduct onto 499 digits",
       [&] {
         TSeisu x = Nat(k499);
         x.AddProduct(TSeisu(1), TSeisu(1));
       },
       kNoFailure},
      {"AddProduct onto 500 digits",
       [&] {
         // The length of self counts as well: 500 digits are refused even for 1 * 1, although
         // 10^1000 would fit into 501.
         TSeisu x = Nat(k500);
         x.AddProduct(TSeisu(1), TSeisu(1));
       },
       msg::kLongMulOverflow},

      {"7 / 0",
       [] {
         TSeisu q, r;
         q.DivMod(TSeisu(7), TSeisu(0), r);
       },
       msg::kDivideByZero},
      {"0 / 0",
       [] {
         TSeisu q, r;
         q.DivMod(TSeisu(0), TSeisu(0), r);
       },
       msg::kDivideByZero},
      {"501 digits / 7",
       [&] {
         TSeisu q, r;
         q.DivMod(Nat(kLargest), TSeisu(7), r);
       },
       kNoFailure},
      {"501 digits / 99",
       [&] {
         TSeisu q, r;
         q.DivMod(Nat(kLargest), TSeisu(99), r);
       },
       kNoFailure},
      {"501 digits / 100",
       [&] {
         // 100 is the smallest divisor with two digits. Up to 99 a dividend of full length is
         // accepted; from here on it is refused, even when divided by itself.
         TSeisu q, r;
         q.DivMod(Nat(kLargest), TSeisu(100), r);
       },
       msg::kDividendTooLarge},
      {"501 digits / 12345",
       [&] {
         TSeisu q, r;
         q.DivMod(Nat(kLargest), TSeisu(12345), r);
       },
       msg::kDividendTooLarge},
      {"501 digits / itself",
       [&] {
         TSeisu q, r;
         q.DivMod(Nat(kLargest), Nat(kLargest), r);
       },
       msg::kDividendTooLarge},
      {"500 digits / 12345",
       [&] {
         TSeisu q, r;
         q.DivMod(Nat(k500), TSeisu(12345), r);
       },
       kNoFailure},
      {"12345 / 501 digits",
       [&] {
         // A dividend shorter than the divisor passes: the quotient is 0 and the remainder is the
         // dividend, so the full length of the divisor does not matter.
         TSeisu q, r;
         q.DivMod(TSeisu(12345), Nat(kLargest), r);
       },
       kNoFailure},

      {"gcd(501 digits, 99)",
       [&] {
         TSeisu g;
         g.Gcd(Nat(kLargest), TSeisu(99));
       },
       kNoFailure},
      {"gcd(501 digits, 100)",
       [&] {
         TSeisu g;
         g.Gcd(Nat(kLargest), TSeisu(100));
       },
       msg::kDividendTooLarge},
      {"gcd(99, 501 digits)",
       [&] {
         TSeisu g;
         g.Gcd(TSeisu(99), Nat(kLargest));
       },
       kNoFailure},
      {"gcd(100, 501 digits)",
       [&] {
         // The order does not help: the 501-digit operand still has to be divided by 100 at some
         // point, so the limit of DivMod applies. With 99 in either position gcd succeeds.
         TSeisu g;
         g.Gcd(TSeisu(100), Nat(kLargest));
       },
       msg::kDividendTooLarge},
      {"gcd(500 digits, 12)",
       [&] {
         TSeisu g;
         g.Gcd(Nat(k500), TSeisu(12));
       },
       kNoFailure},

      {"read 1002 nines", [&] { Nat(kLargest); }, kNoFailure},
      {"read 1002 digits after zeros", [&] { Nat("0000" + kLargest); }, kNoFailure},
      {"read 1 and 1001 zeros", [&] { Nat(PowerOfTen(1001)); }, kNoFailure},
      {"read 1 and 1002 zeros", [&] { Nat(PowerOfTen(1002)); }, msg::kShortMulOverflow},
      {"read 12 at the end of the text",
       [] {
         StringStream s("12");
         TSeisu x;
         x.ReadFrom(s);
       },
       msg::kEndOfStream},

      {"ToFloat 10^308", [&] { Nat(PowerOfTen(308)).ToFloat(); }, kNoFailure},
      {"ToFloat 10^309", [&] { Nat(PowerOfTen(309)).ToFloat(); }, msg::kFloatOverflow},
      {"ToFloat 1.79769313486231497...e308", [&] { Nat("17976931348623149799999999999" + Repeat('0', 280)).ToFloat(); },
       kNoFailure},
      {"ToFloat 1.79769313486231498e308", [&] { Nat("179769313486231498" + Repeat('0', 291)).ToFloat(); },
       msg::kFloatOverflow},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FailureOf(c.op), c.message);
  }
}

// What a failure leaves behind where the contract promises something.
TEST(TSeisu, FailuresLeaveTheirPromisedValues) {
  const TSeisu largest = Nat(kLargest);
  // Product and Mul differ after the same refusal: Product leaves its target zero, while Mul and
  // AddProduct keep the old value of self, which is also one of their operands.
  TSeisu p(5);
  EXPECT_EQ(FailureOf([&] { p.Product(Nat(PowerOfTen(498)), Nat(PowerOfTen(500))); }), msg::kLongMulOverflow);
  EXPECT_TRUE(p.IsZero());

  TSeisu m = Nat(PowerOfTen(498));
  EXPECT_EQ(FailureOf([&] { m.Mul(Nat(PowerOfTen(500))); }), msg::kLongMulOverflow);
  EXPECT_EQ(Text(m), PowerOfTen(498));
  TSeisu s = Nat(Repeat('9', 1000));
  EXPECT_EQ(FailureOf([&] { s.AddProduct(TSeisu(1), TSeisu(1)); }), msg::kLongMulOverflow);
  EXPECT_EQ(Text(s), Repeat('9', 1000));

  // The markers 11 and 22 must survive two refusals in a row, so DivMod has to test for a zero
  // divisor and for the dividend's length before it writes either target.
  TSeisu q(11), r(22);
  EXPECT_EQ(FailureOf([&] { q.DivMod(TSeisu(7), TSeisu(0), r); }), msg::kDivideByZero);
  EXPECT_EQ(FailureOf([&] { q.DivMod(largest, TSeisu(12345), r); }), msg::kDividendTooLarge);
  EXPECT_EQ(Text(q), "11");
  EXPECT_EQ(Text(r), "22");

  TSeisu g(33);
  EXPECT_EQ(FailureOf([&] { g.Gcd(largest, TSeisu(12345)); }), msg::kDividendTooLarge);
  EXPECT_EQ(Text(g), "33");
}

// Anything before the first digit is skipped, a minus sign included, so "-5" reads as 5. Reaching
// the end of the text fails, but a number read up to that point is already stored: "12" leaves 12,
// whereas "abc" has no digit and leaves 77.
TEST(TSeisu, ReadFrom) {
  struct Case {
    std::string text;
    std::string value;  // what self holds afterwards
    std::string_view failure;
    std::string rest;  // what is left unread
  };
  const Case kCases[] = {
      {"abc 0012x;", "12", kNoFailure, "x;"},
      {"-5;", "5", kNoFailure, ";"},
      {"0;", "0", kNoFailure, ";"},
      {"000;", "0", kNoFailure, ";"},
      {"\x82\xA0"
       "3/4;",
       "3", kNoFailure, "/4;"},              // a double-byte character is skipped
      {"12", "12", msg::kEndOfStream, ""},   // the number is read, no Back
      {"abc", "77", msg::kEndOfStream, ""},  // self untouched
      {"", "77", msg::kEndOfStream, ""},
      {kLargest + ";", kLargest, kNoFailure, ";"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    StringStream s(c.text);
    TSeisu x(77);
    EXPECT_EQ(FailureOf([&] { x.ReadFrom(s); }), c.failure);
    EXPECT_EQ(Text(x), c.value);
    // position() counts from 1, so the next unread character has index position() - 1. After "abc
    // 0012x;" it is 9, and the rest starts at index 8 with "x;".
    EXPECT_EQ(s.text().substr(static_cast<std::size_t>(s.position() - 1)), c.rest);
  }
}

// The digits end at the first byte that is not one, whatever its value and
// wherever it stands in a group of eight read together.
TEST(TSeisu, ReadFromStopsAtEveryOtherByte) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool digit = c >= '0' && c <= '9';
    // Lengths 1 to 17 put the byte at every place of a first and a second group of eight, and at
    // the start and second place of a third.
    for (int before = 1; before <= 17; ++before) {
      const std::string digits = Repeat('7', before);
      StringStream s(digits + c + "12345678;");
      TSeisu x;
      x.ReadFrom(s);
      // If the byte is itself a digit, the number runs on to the semicolon: three 7s and a '5'
      // read as 777512345678. The assertion ends the test at the first wrong byte.
      ASSERT_EQ(Text(x), digit ? digits + c + "12345678" : digits) << "byte " << b << " after " << before;
    }
  }
}

// Every digit below the top one needs its leading zero: 505 is the digits 5 and 05, and without
// padding it would come out as 55.
TEST(TSeisu, ToTextWritesInnerDigitsAsTwoCharacters) {
  struct Case {
    std::int32_t v;
    std::string text;
  };
  const Case kCases[] = {{0, "0"},     {5, "5"},       {10, "10"},           {100, "100"},
                         {505, "505"}, {1010, "1010"}, {1000000, "1000000"}, {2147483647, "2147483647"}};
  for (const auto& c : kCases) EXPECT_EQ(TSeisu(c.v).ToText(), c.text);
  // The overload with a target replaces the string's old content and does not append to it.
  std::string out = "old text";
  TSeisu(0).ToText(out);
  EXPECT_EQ(out, "0");
}

TEST(TSeisu, ToFloatRoundsAtEveryStep) {
  EXPECT_EQ(TSeisu(0).ToFloat(), 0.0);
  EXPECT_EQ(TSeisu(2147483647).ToFloat(), 2147483647.0);
  // Powers of ten up to 10^22 are exact doubles, so nothing is rounded on the way here and the
  // result can be compared for equality.
  EXPECT_EQ(Nat(PowerOfTen(20)).ToFloat(), 1e20);
  EXPECT_EQ(Nat("9007199254740993").ToFloat(), 9007199254740992.0);  // 2^53 + 1, tie to even
  // Rounding at every step, not the double nearest to 10^308.
  EXPECT_EQ(Nat(PowerOfTen(308)).ToFloat(), 9.999999999999996e307);
  // The accepted range ends a little below the largest double, about 1.7976931348623157e308: the
  // capacity table has 1.79769313486231498e308 already failing.
  EXPECT_EQ(Nat("17976931348623149799999999999" + Repeat('0', 280)).ToFloat(), 1.7976931348623143e308);
  // FailureOf would accept any Exception with this message; the explicit handler also pins the
  // type EOverflow.
  try {
    Nat(PowerOfTen(309)).ToFloat();
    ADD_FAILURE() << "no overflow";
  } catch (const EOverflow& e) {
    EXPECT_EQ(e.message(), msg::kFloatOverflow);
  }
}

}  // namespace
