// Helpers shared by the number tests: naturals and rationals from decimal
// text, the message of whatever an operation throws, and a check that a
// natural is in its normal form.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

#include "Exception.h"
#include "Stream.h"
#include "lrat.h"
#include "tabai.h"

// The representation of a natural, private to TSeisu, for the tests' checks
// and for conversions that do not go through the code under test.
struct TSeisuInternals {
  static std::uint16_t& Size(TSeisu& x) { return x.Size; }
  static std::uint16_t Size(const TSeisu& x) { return x.Size; }
  static TSeisu::Limb* Limbs(TSeisu& x) { return x.Limbs.data(); }
  static const TSeisu::Limb* Limbs(const TSeisu& x) { return x.Limbs.data(); }
};

namespace numbers_test {

// The natural written in decimal (digits only, leading zeros allowed).
inline TSeisu Nat(std::string_view decimal) {
  StringStream s(std::string(decimal) + ";");
  TSeisu x;
  x.ReadFrom(s);
  return x;
}

inline std::string Text(const TSeisu& x) { return x.ToText(); }

// "1" followed by `zeros` zeros; Repeat('9', n) is n nines.
inline std::string PowerOfTen(int zeros) { return "1" + std::string(zeros, '0'); }
inline std::string Repeat(char c, int n) { return std::string(n, c); }

// The message of the Exception that op throws, or "no failure".
template <class Op>
std::string FailureOf(Op&& op) {
  try {
    op();
  } catch (const Exception& e) {
    return e.message();
  }
  return "no failure";
}
inline constexpr std::string_view kNoFailure = "no failure";

// Within capacity, no leading zero limb, and Len the number of base-100
// digits of the decimal text.
inline ::testing::AssertionResult WellFormed(const TSeisu& x) {
  if (x.Len > TSeisu::MaxDigits) return ::testing::AssertionFailure() << "Len " << x.Len;
  const int size = TSeisuInternals::Size(x);
  if (size > TSeisu::MaxLimbs) return ::testing::AssertionFailure() << "Size " << size;
  if (size > 0 && TSeisuInternals::Limbs(x)[size - 1] == 0) return ::testing::AssertionFailure() << "leading zero limb";
  const std::size_t decimals = x.IsZero() ? 0 : x.ToText().size();
  if (x.Len != (decimals + 1) / 2)
    return ::testing::AssertionFailure() << "Len " << x.Len << " for " << decimals << " decimal digits";
  return ::testing::AssertionSuccess();
}

// A fresh seed per test, printed; QUOTIO_SEED=<n> replays a run.
inline std::uint64_t SeedForThisTest() {
  std::uint64_t seed = std::random_device{}();
  if (const char* fixed = std::getenv("QUOTIO_SEED")) seed = std::strtoull(fixed, nullptr, 10);
  std::cout << "[   seed   ] " << seed << " (QUOTIO_SEED=" << seed << " replays it)\n";
  return seed;
}

// The rational literal read from text ("3/4", "-0.5", "7").
inline TLoRational Rat(std::string_view literal) {
  StringStream s(std::string(literal) + ";");
  TLoRational r;
  r.ReadLiteral(s);
  return r;
}

}  // namespace numbers_test
