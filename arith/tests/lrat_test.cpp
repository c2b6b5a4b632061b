/*
 * Checks TLoRational by running one operation per table row and comparing the result's text, or
 * the message of its failure, with the expected string. Outcome is the common path: it runs the
 * operation on its own copy of the target, checks the form of the result and only then turns it
 * into text. CheckArithmetic adds the check that the right-hand operand comes back unchanged, and
 * the last test compares an operation on one shared object with the same operation on two.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "Messages.h"
#include "lrat.h"
#include "numbers_test_util.h"

namespace {

using namespace numbers_test;

// The zero-denominator value, as zero to a negative power leaves it.
TLoRational OneOverZero(int sign = 1) {
  TLoRational r;
  // The constructor refuses a zero denominator, so the value is reached through Power: 0/1 to the
  // power -1 is inverted to 1/0.
  r.Power(Rat("-1"));
  // Set after Power, so that -1/0 can be made as well.
  r.Sign = sign;
  return r;
}

// The value's text, or the message of the failure; a zero must be 0/1 with
// Sign +1 and every value must be in lowest terms.
std::string Outcome(const std::function<void(TLoRational&)>& op, TLoRational target) {
  // target is a by-value copy, so op may change it freely and the caller's value stays as it was.
  std::string failure = FailureOf([&] { op(target); });
  if (failure != kNoFailure) return failure;
  // The texts returned by the form checks match no expected outcome, so a malformed result shows
  // up as a mismatch in the calling test.
  if (target.IsZero() && (target.Sign != 1 || !target.Den.EqualsDigit(1))) return "bad zero";
  if (target.Sign != 1 && target.Sign != -1) return "bad sign";
  TSeisu g;
  // 1/0 passes as being in lowest terms, because gcd(1, 0) is 1.
  g.Gcd(target.Num, target.Den);
  if (!g.EqualsDigit(1) && !target.IsZero()) return "not in lowest terms";
  return target.ToText();
}

TEST(TLoRational, Create) {
  // The magnitude of kMin, 2147483648, does not fit in 32 bits, so negating it as an int32 would
  // overflow.
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::int32_t num, den;
    std::string text;
  };
  // Equal signs cancel and the gcd is divided out: -2/-4 becomes 2/4 and then 1/2. In the last row
  // 2147483648 and 2147483647 are neighbours, hence coprime, and both stay at full size.
  const Case kCases[] = {
      {0, 1, "0"},
      {0, -5, "0"},
      {-2, -4, "1/2"},
      {3, -6, "-1/2"},
      {6, 8, "3/4"},
      {-7, 1, "-7"},
      {kMin, 1, "-2147483648"},
      {kMin, kMin, "1"},
      {1, kMin, "-1/2147483648"},
      {kMin, 2147483647, "-2147483648/2147483647"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.num << "/" << c.den);
    // The value is constructed inside the lambda, so a throwing constructor would be reported as
    // an outcome.
    EXPECT_EQ(Outcome([&](TLoRational& r) { r = TLoRational(c.num, c.den); }, TLoRational()), c.text);
  }
  EXPECT_EQ(FailureOf([] { TLoRational r(1, 0); }), msg::kZeroDenominator);
  // gcd(0, 5) is 5, which brings the denominator 5 down to 1; the negative denominator must leave
  // no sign on zero.
  const TLoRational zero(0, -5);
  EXPECT_EQ(zero.Sign, 1);
  EXPECT_TRUE(zero.Den.EqualsDigit(1));
}

TEST(TLoRational, ToText) {
  struct Case {
    TLoRational value;
    std::string text;
  };
  // The denominator is written only when it is not 1, so 1/0 keeps its "/0", and its sign is shown
  // too.
  const Case kCases[] = {{TLoRational(3, 4), "3/4"}, {TLoRational(-3, 4), "-3/4"}, {TLoRational(5, 1), "5"},
                         {TLoRational(-5, 1), "-5"}, {TLoRational(0, 1), "0"},     {OneOverZero(), "1/0"},
                         {OneOverZero(-1), "-1/0"}};
  for (const auto& c : kCases) EXPECT_EQ(c.value.ToText(), c.text);
}

TEST(TLoRational, ReadLiteral) {
  // 1002 decimal digits fill exactly 501 base-100 digits, the most a natural holds; one decimal
  // digit more must fail.
  const std::string kNines = Repeat('9', 1002);
  struct Case {
    std::string text;
    std::string outcome;  // the value's text, or the failure's message
    std::string rest;     // left unread
  };
  // A '/' or '.' belongs to the literal only when a digit follows, otherwise it is left unread. A
  // fraction scales both parts by ten per digit: 0.125 is read as 125/1000 and reduced by 125 to
  // 1/8. With 1001 zeros after the point, the final 1 would need the denominator 10^1002, which
  // has 1003 digits, so the read fails with that 1 already consumed and only ";" left.
  const Case kCases[] = {
      {"6/8;", "3/4", ";"},
      {"0.125;", "1/8", ";"},
      {"2.50;", "5/2", ";"},
      {"-7;", "-7", ";"},
      {"+7;", "7", ";"},
      {"007;", "7", ";"},
      {"1/02;", "1/2", ";"},
      {"2.;", "2", ".;"},
      {"2/;", "2", "/;"},
      {"2/ 3;", "2", "/ 3;"},
      {"0/5;", "0", ";"},
      {"-0;", "0", ";"},
      {"-0.000;", "0", ";"},
      {"- 5;", "-5", ";"},  // the number reader skips what stands before its digits
      {"-x5;", "-5", ";"},
      {"1.5.5;", "3/2", ".5;"},
      {"1/2/3;", "1/2", "/3;"},
      {"3.25e;", "13/4", "e;"},
      {"5", std::string(msg::kEndOfStream), ""},  // met by the number reader: passes
      {"5/", "5", ""},                            // met after the integer part: ends the literal
      {"5.", "5", ""},
      {"1.5", "3/2", ""},
      {"3/4", "3/4", ""},
      {kNines + ";", kNines, ";"},
      {"0." + Repeat('0', 1000) + "1;", "1/1" + Repeat('0', 1001), ";"},
      {".5;", std::string(msg::kNoNumber), ".5;"},
      {"x;", std::string(msg::kNoNumber), "x;"},
      {"1/0;", std::string(msg::kZeroDenominator), ";"},
      {"3/000;", std::string(msg::kZeroDenominator), ";"},
      {"-", std::string(msg::kEndOfStream), ""},
      {"", std::string(msg::kEndOfStream), ""},
      {"1" + Repeat('0', 1002) + ";", std::string(msg::kShortMulOverflow), ";"},
      {"0." + Repeat('0', 1001) + "1;", std::string(msg::kShortMulOverflow), ";"},
      // Reducing divides a 501-digit numerator by the gcd's two-digit divisor.
      {PowerOfTen(1001) + "/100;", std::string(msg::kDividendTooLarge), ";"},
      {PowerOfTen(1001) + "/7;", PowerOfTen(1001) + "/7", ";"},
  };
  for (const auto& c : kCases) {
    // Cut to 20 characters because some texts run to a thousand digits.
    SCOPED_TRACE(c.text.substr(0, 20));
    // Declared outside the lambda because its position is examined after the read, also after a
    // failed one.
    StringStream s(c.text);
    // The previous value never shows through.
    EXPECT_EQ(Outcome([&](TLoRational& r) { r.ReadLiteral(s); }, TLoRational(-22, 7)), c.outcome);
    // position() counts from 1, so less one it is the index of the next unread character; with all
    // text read it equals the length, for which substr gives "".
    EXPECT_EQ(s.text().substr(static_cast<std::size_t>(s.position() - 1)), c.rest);
  }
}

TEST(TLoRational, CommonDenominatorOverTheLeastCommonMultiple) {
  TLoRational a = Rat("1/6"), b = Rat("3/4");
  // gcd(6, 4) is 2, so the common denominator is 12, the numerators being scaled by 2 and by 3.
  // The parts are compared one by one because 2/12 and 9/12 are deliberately left unreduced.
  a.ToCommonDenominator(b);
  EXPECT_EQ(Text(a.Num) + "/" + Text(a.Den), "2/12");
  EXPECT_EQ(Text(b.Num) + "/" + Text(b.Den), "9/12");
}

// Failure traces print these as numbers, from 0 for Add to 4 for Power.
enum class Op { Add, Subtract, Multiply, Divide, Power };

// self and other may be the same object; the self-operand test relies on that.
void Apply(Op op, TLoRational& self, TLoRational& other) {
  switch (op) {
    case Op::Add: self.Add(other); break;
    case Op::Subtract: self.Subtract(other); break;
    case Op::Multiply: self.Multiply(other); break;
    case Op::Divide: self.Divide(other); break;
    case Op::Power: self.Power(other); break;
  }
}

// outcome holds the result's text or the expected failure message.
struct ArithmeticCase {
  TLoRational a;
  Op op;
  TLoRational b;
  std::string outcome;
};

void CheckArithmetic(const ArithmeticCase& c) {
  SCOPED_TRACE(testing::Message() << c.a.ToText() << " op" << static_cast<int>(c.op) << " " << c.b.ToText());
  // The table row is const, so the operation gets a copy it may alter while it runs.
  TLoRational other = c.b;
  EXPECT_EQ(Outcome([&](TLoRational& r) { Apply(c.op, r, other); }, c.a), c.outcome);
  // The operand has its old value again, also after a failure.
  EXPECT_EQ(other.ToText(), c.b.ToText());
}

TEST(TLoRational, AddSubtractMultiplyDivide) {
  const std::string k1001Nines = Repeat('9', 1001);
  // The capacity rows turn on a product's room, the sum of its factors' base-100 lengths, staying
  // below 501. 998 nines take 499 digits, and times 1 need 500; 1000 nines take 500 and need 501,
  // which is refused. In 10^1001 x 1/10 the gcd 10 is a single base-100 digit, so the division
  // passes, but the remaining 10^1000 still fills 501 digits and the multiplication fails instead.
  const ArithmeticCase kCases[] = {
      {Rat("-1"), Op::Add, Rat("1"), "0"},
      {Rat("1"), Op::Subtract, Rat("1"), "0"},
      {Rat("-2"), Op::Multiply, Rat("0"), "0"},
      {Rat("0"), Op::Divide, Rat("-2"), "0"},
      {Rat("0"), Op::Multiply, Rat("-2"), "0"},
      {Rat("1/2"), Op::Add, Rat("1/3"), "5/6"},
      {Rat("1/6"), Op::Add, Rat("1/3"), "1/2"},
      {Rat("-1/2"), Op::Add, Rat("1/3"), "-1/6"},
      {Rat("1/2"), Op::Add, Rat("-1/3"), "1/6"},
      {Rat("-1/2"), Op::Add, Rat("-1/3"), "-5/6"},
      {Rat("0"), Op::Add, Rat("-1/3"), "-1/3"},
      {Rat("1/2"), Op::Subtract, Rat("3/4"), "-1/4"},
      {Rat("-1/2"), Op::Subtract, Rat("-3/4"), "1/4"},
      {Rat("1/3"), Op::Subtract, Rat("-1/2"), "5/6"},
      {Rat("0"), Op::Subtract, Rat("0"), "0"},
      {Rat("2/3"), Op::Multiply, Rat("9/4"), "3/2"},
      {Rat("-2/3"), Op::Multiply, Rat("-3/2"), "1"},
      {Rat("-2/3"), Op::Multiply, Rat("3/2"), "-1"},
      {Rat("3/4"), Op::Divide, Rat("3/8"), "2"},
      {Rat("-3/4"), Op::Divide, Rat("3/8"), "-2"},
      {Rat("3/4"), Op::Divide, Rat("-9/8"), "-2/3"},
      // The zero-denominator value: what divides by its zero fails, the rest keeps it.
      {OneOverZero(), Op::Add, Rat("1"), "1/0"},
      {Rat("2"), Op::Multiply, OneOverZero(), "1/0"},
      {OneOverZero(), Op::Subtract, Rat("5"), "1/0"},
      {OneOverZero(), Op::Multiply, Rat("-3"), "-1/0"},
      {OneOverZero(), Op::Multiply, Rat("0"), std::string(msg::kDivideByZero)},
      {OneOverZero(), Op::Add, OneOverZero(), std::string(msg::kDivideByZero)},
      {OneOverZero(), Op::Subtract, OneOverZero(), std::string(msg::kDivideByZero)},
      {Rat("3"), Op::Divide, OneOverZero(), "0"},
      // Capacity: failures of the naturals pass through. Over a common
      // denominator of 1 the numerator is still multiplied by 1, so an
      // addend of 500 digits fails and 499 digits is the most that adds.
      {Rat(Repeat('9', 998)), Op::Add, Rat("1"), PowerOfTen(998)},
      {Rat(Repeat('9', 1000)), Op::Add, Rat("1"), std::string(msg::kLongMulOverflow)},
      {Rat("1"), Op::Subtract, Rat(Repeat('9', 1000)), std::string(msg::kLongMulOverflow)},
      {Rat(k1001Nines + "9"), Op::Subtract, Rat("-1"), std::string(msg::kLongMulOverflow)},
      {Rat(k1001Nines + "9"), Op::Multiply, Rat("1"), std::string(msg::kLongMulOverflow)},
      {Rat(Repeat('9', 998)), Op::Multiply, Rat("1"), Repeat('9', 998)},
      {Rat(PowerOfTen(600)), Op::Multiply, Rat(PowerOfTen(400)), std::string(msg::kLongMulOverflow)},
      {Rat(PowerOfTen(600)), Op::Divide, Rat("1/" + PowerOfTen(400)), std::string(msg::kLongMulOverflow)},
      {Rat(PowerOfTen(600)), Op::Divide, Rat(PowerOfTen(400)), PowerOfTen(200)},
      {Rat("1/" + PowerOfTen(600)), Op::Add, Rat("1/" + PowerOfTen(600)), "1/5" + Repeat('0', 599)},
      // The cancelling gcd divides a 501-digit numerator by a two-digit number,
      // though the product would fit.
      {Rat(PowerOfTen(1001)), Op::Multiply, Rat("1/100"), std::string(msg::kDividendTooLarge)},
      {Rat(PowerOfTen(1001)), Op::Divide, Rat("100"), std::string(msg::kDividendTooLarge)},
      {Rat(PowerOfTen(1001)), Op::Multiply, Rat("1/10"), std::string(msg::kLongMulOverflow)},
  };
  for (const auto& c : kCases) CheckArithmetic(c);
}

TEST(TLoRational, Power) {
  // Powers are built by repeated squaring, and a negative exponent inverts at the end: (-2/3)^3 is
  // -8/27, so the power -3 gives -27/8. 10^997 ends with 10^485 x 10^512, factors of 243 and 257
  // base-100 digits, whose sum 500 just passes. 2^3317 ends with 2^1269 x 2^2048, of 192 and 309
  // digits, whose sum 501 fails.
  const ArithmeticCase kCases[] = {
      {Rat("-2"), Op::Power, Rat("3"), "-8"},
      {Rat("-3"), Op::Power, Rat("2"), "9"},
      {Rat("2"), Op::Power, Rat("-2"), "1/4"},
      {Rat("-2/3"), Op::Power, Rat("-3"), "-27/8"},
      {Rat("2/3"), Op::Power, Rat("0"), "1"},
      {Rat("0"), Op::Power, Rat("0"), "1"},
      {Rat("0"), Op::Power, Rat("5"), "0"},
      {Rat("0"), Op::Power, Rat("-1"), "1/0"},
      {Rat("0"), Op::Power, Rat("-2"), "1/0"},
      {Rat("7"), Op::Power, Rat("1"), "7"},
      {Rat("1/2"), Op::Power, Rat("10"), "1/1024"},
      {Rat("-1"), Op::Power, Rat("-3"), "-1"},
      {Rat("2"), Op::Power, Rat("4/2"), "4"},     // the exponent is already 2
      {Rat("2"), Op::Power, OneOverZero(), "2"},  // a zero-denominator exponent passes; Num is used
      {Rat("2"), Op::Power, OneOverZero(-1), "1/2"},
      {OneOverZero(), Op::Power, Rat("0"), "1"},
      {OneOverZero(), Op::Power, Rat("2"), "1/0"},
      {OneOverZero(), Op::Power, Rat("-1"), "0"},
      {OneOverZero(-1), Op::Power, Rat("3"), "-1/0"},
      {Rat("2"), Op::Power, Rat("1/2"), std::string(msg::kRationalPower)},
      {Rat("2"), Op::Power, Rat("-0.5"), std::string(msg::kRationalPower)},
      {Rat("10"), Op::Power, Rat("1000"), std::string(msg::kLongMulOverflow)},
      // 10^998 would fit, but its last product, 10^486 x 10^512, has factors
      // of 244 and 257 digits.
      {Rat("10"), Op::Power, Rat("998"), std::string(msg::kLongMulOverflow)},
      {Rat("10"), Op::Power, Rat("997"), PowerOfTen(997)},
      {Rat("1/10"), Op::Power, Rat("-997"), PowerOfTen(997)},
      {Rat("-10"), Op::Power, Rat("-997"), "-1/" + PowerOfTen(997)},
      {Rat("2"), Op::Power, Rat("3317"), std::string(msg::kLongMulOverflow)},
  };
  for (const auto& c : kCases) CheckArithmetic(c);
  TLoRational x = Rat("-5/7");
  EXPECT_EQ(FailureOf([&] { x.Power(Rat("3/2")); }), msg::kRationalPower);
  EXPECT_EQ(x.ToText(), "-5/7");  // a refused power changes nothing
}

// Each operation with self as its operand gives what it gives with a copy.
TEST(TLoRational, SelfAsOperandGivesTheSameResultAsASeparateOperand) {
  // The fractions also cover Power's refusal, which must be the same both ways, and -3 to the
  // power -3 needs the exponent's sign after self has been used as the base.
  const std::string kValues[] = {
      "0", "1", "-1", "3/4", "-22/7", "2", "-3", "1/" + PowerOfTen(300), Repeat('9', 400) + "/7"};
  for (const auto& v : kValues) {
    for (Op op : {Op::Add, Op::Subtract, Op::Multiply, Op::Divide, Op::Power}) {
      SCOPED_TRACE(v.substr(0, 20) + " op" + std::to_string(static_cast<int>(op)));
      if (op == Op::Divide && v == "0") continue;  // the evaluator refuses a zero divisor
      const TLoRational x = Rat(v);
      // Both runs start from their own copy of x, so the first cannot influence the second.
      EXPECT_EQ(Outcome([&](TLoRational& r) { Apply(op, r, r); }, x), Outcome(
                                                                          [&](TLoRational& r) {
                                                                            TLoRational copy = x;
                                                                            Apply(op, r, copy);
                                                                          },
                                                                          x));
    }
  }
}

}  // namespace
