// The operands that may not be the result, and the arguments outside a
// stated range, are refused by assertions in the builds that have them
// (Debug, the sanitizer build): let through, the operations would give wrong
// values silently (6 * 7 as 0, 100 div 7 as 2, 7^0 as 7, 100 div 0 as 41).
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "DecimalLimbs.h"
#include "lrat.h"
#include "tabai.h"

namespace {

#ifdef NDEBUG
TEST(ContractsDeathTest, CheckedWhereAssertionsAreOn) { GTEST_SKIP() << "assertions are off in this build"; }
#else
TEST(ContractsDeathTest, AliasedOperandsAreRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TSeisu x(6);
  const TSeisu y(7);
  EXPECT_DEATH(x.Product(x, y), "neither factor may be self");
  EXPECT_DEATH(x.Product(y, x), "neither factor may be self");
  EXPECT_DEATH(x.AddProduct(x, y), "neither factor may be self");
  TSeisu a(100);
  TSeisu q;
  EXPECT_DEATH(a.DivMod(a, y, a), "remainder must be a fourth number");
  EXPECT_DEATH(q.DivMod(a, y, q), "remainder must be a fourth number");
  TLoRational r(1, 3);
  EXPECT_DEATH(r.ToCommonDenominator(r), "other must not be self");
  // The permitted forms still run.
  a.DivMod(a, y, q);
  EXPECT_EQ(a.ToText() + " " + q.ToText(), "14 2");
  x.Mul(x);
  EXPECT_EQ(x.ToText(), "36");
}

TEST(ContractsDeathTest, ArgumentsOutsideTheirRangeAreRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* call;
    std::function<void()> run;
    const char* message;
  };
  const Case kCases[] = {
      {"PowerWithin(7, 0)",
       [] {
         TSeisu p;
         p.PowerWithin(TSeisu(7), 0, TSeisu::MaxDigits);
       },
       "exponent is at least 1"},
      {"DivDigit(100, 0)",
       [] {
         TSeisu q;
         std::uint8_t r;
         q.DivDigit(TSeisu(100), 0, r);
       },
       "divisor is 1..99"},
      {"DivDigit(100, 100)",
       [] {
         TSeisu q;
         std::uint8_t r;
         q.DivDigit(TSeisu(100), 100, r);
       },
       "divisor is 1..99"},
      {"AddDigit(200)", [] { TSeisu(5).AddDigit(200); }, "digit is 0..99"},
      {"MulDigit(100)", [] { TSeisu(5).MulDigit(100); }, "digit is 0..99"},
      {"FromDecimal of no digits",
       [] {
         std::array<decimal_limbs::Limb, 2> l;
         decimal_limbs::FromDecimal(l.data(), "7", 0);
       },
       "at least one digit"},
      {"ToDecimal of a top limb 0",
       [] {
         const std::array<decimal_limbs::Limb, 2> x{1, 0};
         std::array<char, decimal_limbs::DecimalRoom(2)> room;
         decimal_limbs::ToDecimal(x.data(), 2, room.data());
       },
       "the top one non-zero"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.call);
    EXPECT_DEATH(c.run(), c.message);
  }
  // The edges of each range still run.
  TSeisu x(7);
  EXPECT_TRUE(x.PowerWithin(x, 1, TSeisu::MaxDigits));
  x.AddDigit(99);
  x.MulDigit(99);
  std::uint8_t r = 0;
  x.DivDigit(x, 99, r);
  EXPECT_EQ(x.ToText() + " " + std::to_string(r), "106 0");
}
#endif

}  // namespace
