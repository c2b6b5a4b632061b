// The operands that may not be the result are refused by assertions in the
// builds that have them (Debug, the sanitizer build): aliased, the
// operations would give wrong values silently (6 * 7 as 0, 100 div 7 as 2).
#include <gtest/gtest.h>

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
#endif

}  // namespace
