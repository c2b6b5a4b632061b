// The result forms: mixed number, floating decimal ("%g" at 15 digits, by
// the exact value of the double) and the decimal expansion with its cut.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "Eval.h"
#include "FloatText.h"
#include "Messages.h"
#include "c_numeric_locale.h"
#include "compiled_comma_locale.h"
#include "lrat.h"

namespace {

TLoRational ValueOf(const std::string& expr) {
  TLoRational x;
  StringStream s(expr + ";");
  ParseExpression(x, s);
  return x;
}

// Runs form; a failure gives its message.
template <typename Form>
std::string Written(const TLoRational& x, Form form) {
  try {
    return (x.*form)();
  } catch (const Exception& e) {
    return e.message();
  }
}

// Every test here expects "." as the separator unless it sets a locale.
class Forms : public CNumericLocaleTest {};

std::string Ellipsis() { return std::string(msg::kEllipsis); }

TEST_F(Forms, TheThreeFormsOfTypicalValues) {
  struct Case {
    std::string expr, mixed, floating, decimal;
  };
  const Case cases[] = {
      {"0", "0", "0", "0."},
      {"5", "5", "5", "5."},
      {"-5", "-5", "-5", "-5."},
      {"1/4", "1/4", "0.25", "0.25"},
      {"-5/2", "-(2+1/2)", "-2.5", "-2.5"},
      {"7/3", "2+1/3", "2.33333333333333", "2." + std::string(98, '3') + Ellipsis()},
      {"-1/3", "-1/3", "-0.333333333333333", "-0." + std::string(97, '3') + Ellipsis()},
      {"-2/3", "-2/3", "-0.666666666666667", "-0." + std::string(97, '6') + Ellipsis()},
      {"0^-1", std::string(msg::kDivideByZero), "ERROR", "ERROR"},
      {"-0^-1", std::string(msg::kDivideByZero), "ERROR", "ERROR"},
      {"2^60", "1152921504606846976", "1.15292150460685E18", "1152921504606846976."},
      {"1/10000", "1/10000", "0.0001", "0.0001"},
      {"1/100000", "1/100000", "1E-5", "0.00001"},
      {"3/200000", "3/200000", "1.5E-5", "0.000015"},
      {"10^15", "1000000000000000", "1E15", "1000000000000000."},
      {"10^15-1", "999999999999999", "999999999999999", "999999999999999."},
      {"1000000000000005", "1000000000000005", "1.00000000000001E15", "1000000000000005."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    const TLoRational x = ValueOf(c.expr);
    const std::string before = x.ToText();
    EXPECT_EQ(Written(x, &TLoRational::ToMixedText), c.mixed);
    EXPECT_EQ(Written(x, &TLoRational::ToFloatText), c.floating);
    EXPECT_EQ(Written(x, &TLoRational::ToDecimalText), c.decimal);
    EXPECT_EQ(x.ToText(), before);  // no form changes the value
  }
}

TEST_F(Forms, DecimalExpansionIsCutAtOneHundredCharacters) {
  // 1/2^98 = 5^98 / 10^98 has exactly 98 decimal places: 100 characters,
  // no ellipsis. 1/2^99 has 99: the first 98 and the ellipsis, 102 bytes.
  const std::string zeros = "0." + std::string(29, '0');
  EXPECT_EQ(ValueOf("1/2^98").ToDecimalText(),
            zeros + "315544362088404722164691426113114491869282574043609201908111572265625");
  EXPECT_EQ(ValueOf("1/2^99").ToDecimalText(),
            zeros + "157772181044202361082345713056557245934641287021804600954055786132812" + Ellipsis());

  // A 120-digit integer part leaves room for nothing but the point.
  const std::string big = "1" + std::string(119, '0');
  EXPECT_EQ(ValueOf("10^119+1/3").ToDecimalText(), big + "." + Ellipsis());
  EXPECT_EQ(ValueOf("10^119").ToDecimalText(), big + ".");
  EXPECT_EQ(ValueOf("-10^119-1/3").ToDecimalText(), "-" + big + "." + Ellipsis());
}

TEST_F(Forms, CapacityFailures) {
  // A 400-digit numerator or denominator is beyond the double range.
  const TLoRational wide = ValueOf("1" + std::string(399, '0') + "/7");
  EXPECT_EQ(Written(wide, &TLoRational::ToFloatText), msg::kFloatOverflow);
  EXPECT_EQ(Written(ValueOf("7/1" + std::string(399, '0')), &TLoRational::ToFloatText), msg::kFloatOverflow);
  try {
    wide.ToFloatText();
    ADD_FAILURE() << "no overflow";
  } catch (const EOverflow&) {
  }
  // r * 10 of a remainder close to a 1000-digit denominator exceeds what the
  // division takes.
  const TLoRational nearOne = ValueOf("1" + std::string(999, '9') + "/2" + std::string(999, '0'));
  EXPECT_EQ(Written(nearOne, &TLoRational::ToDecimalText), msg::kDividendTooLarge);
}

TEST(FormatGeneral, FollowsTheFiveRules) {
  struct Case {
    double x;
    std::string_view text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.125, "0.125"},
      {5, "5"},
      {100, "100"},
      {123.456, "123.456"},
      {0.001, "0.001"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {1e-5, "1E-5"},
      {1.5e-5, "1.5E-5"},
      {0.15, "0.15"},  // exactly 0.1499999999999999944...: the 16th digit rounds up
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {1e16, "1E16"},
      {1e100, "1E100"},
      {1152921504606846976.0, "1.15292150460685E18"},
      {123456789012345678.0, "1.23456789012346E17"},
      // A following digit of exactly 5 rounds up (not to even).
      {1000000000000005.0, "1.00000000000001E15"},
      {1000000000000025.0, "1.00000000000003E15"},
      // Rounding carries into the next power of ten, and the notation is
      // chosen after rounding.
      {999999999999999.5, "1E15"},
      {9.999999999999999e-05, "0.0001"},
      {9.999999999999995, "9.99999999999999"},
      // The ends of the double range.
      {1.7976931348623157e308, "1.79769313486232E308"},
      {2.2250738585072014e-308, "2.2250738585072E-308"},
      {5e-324, "4.94065645841247E-324"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x);
    EXPECT_EQ(FormatGeneral(c.x, '.'), c.text);
  }
  EXPECT_EQ(FormatGeneral(0.5, ','), "0,5");
  EXPECT_EQ(FormatGeneral(1.5e-5, ','), "1,5E-5");
  EXPECT_EQ(FormatGeneral(12.5, ','), "12,5");
}

// The same rules computed with GMP from the double's exact value, for random
// bit patterns over the whole range.
std::string GmpGeneral(double x) {
  mpq_class exact(x);  // exact: every double is a dyadic rational
  mpz_class scaled;
  // Find e with 10^(e-1) <= x < 10^e, then take 16 digits.
  long e = 0;
  {
    mpq_class probe = exact;
    while (probe >= 1) {
      probe /= 10;
      ++e;
    }
    while (probe < mpq_class(1, 10)) {
      probe *= 10;
      --e;
    }
  }
  mpq_class shifted = exact;
  mpz_class ten = 10;
  mpz_class power;
  const long shift = 16 - e;
  mpz_pow_ui(power.get_mpz_t(), ten.get_mpz_t(), static_cast<unsigned long>(shift > 0 ? shift : -shift));
  if (shift > 0) {
    shifted *= power;
  } else {
    shifted /= power;
  }
  scaled = shifted.get_num() / shifted.get_den();  // 16 digits, truncated
  mpz_class fifteen = scaled / 10;
  if (scaled % 10 >= 5) fifteen += 1;
  std::string digits = fifteen.get_str();
  if (digits.size() > 15) {
    digits.pop_back();
    ++e;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const long k = static_cast<long>(digits.size());
  if (e >= -3 && e <= 15) {
    if (e > 0) {
      if (k <= e) return digits + std::string(static_cast<std::size_t>(e - k), '0');
      return digits.substr(0, static_cast<std::size_t>(e)) + "." + digits.substr(static_cast<std::size_t>(e));
    }
    return "0." + std::string(static_cast<std::size_t>(-e), '0') + digits;
  }
  std::string s = digits.substr(0, 1);
  if (k > 1) s += "." + digits.substr(1);
  return s + "E" + std::to_string(e - 1);
}

TEST(FormatGeneral, MatchesGmpOnRandomDoubles) {
  const std::uint64_t seed = std::random_device{}();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 4000; ++i) {
    // Random finite positive doubles; every other one near a power of ten,
    // where the notation and the carries change.
    double x = std::bit_cast<double>(rng() & 0x7FEFFFFFFFFFFFFFull);
    if (i % 2 == 1)
      x = std::pow(10.0, static_cast<int>(rng() % 40) - 20) * (1 - std::ldexp(static_cast<double>(rng() % 64), -52));
    if (x == 0) continue;
    SCOPED_TRACE(testing::Message() << std::hexfloat << x);
    ASSERT_EQ(FormatGeneral(x, '.'), GmpGeneral(x));
  }
}

// A locale whose decimal separator is a comma for LC_NUMERIC, for the length
// of a scope: an installed one, or else the compiled one.
class CommaLocale {
 public:
  CommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      if (Accept(name)) return;
    }
    const std::string& dir = CompiledCommaLocale::Get().dir();
    if (dir.empty()) return;
    if (const char* old = std::getenv("LOCPATH")) oldLocpath_ = old;
    setenv("LOCPATH", dir.c_str(), 1);
    locpathSet_ = true;
    Accept(CompiledCommaLocale::Name());
  }
  ~CommaLocale() {
    std::setlocale(LC_NUMERIC, "C");
    if (locpathSet_) {
      if (oldLocpath_) {
        setenv("LOCPATH", oldLocpath_->c_str(), 1);
      } else {
        unsetenv("LOCPATH");
      }
    }
  }
  bool active() const { return active_; }

 private:
  bool Accept(const char* name) {
    active_ = std::setlocale(LC_NUMERIC, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    if (!active_) std::setlocale(LC_NUMERIC, "C");
    return active_;
  }

  std::optional<std::string> oldLocpath_;
  bool locpathSet_ = false;
  bool active_ = false;
};

TEST_F(Forms, FloatTextUsesTheSeparatorOfTheLocaleAtThatMoment) {
  EXPECT_EQ(ValueOf("5/2").ToFloatText(), "2.5");
  {
    CommaLocale comma;
    if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma available";
    EXPECT_EQ(ValueOf("5/2").ToFloatText(), "2,5");
    EXPECT_EQ(ValueOf("-3/200000").ToFloatText(), "-1,5E-5");
    EXPECT_EQ(ValueOf("5/2").ToDecimalText(), "2.5");  // always a point
  }
  EXPECT_EQ(ValueOf("5/2").ToFloatText(), "2.5");
}

}  // namespace
