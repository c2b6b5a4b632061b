// The random operands of the two oracle tests (against GMP, and against the
// literal reference algorithms), so that both reach the same boundaries, and
// the capacity rules of the naturals, written once, in base-100 digits. Seed
// the generator with SeedForThisTest() so a run can be replayed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "tabai.h"

namespace numbers_test {

namespace capacity {

// The base-100 digits a natural holds.
inline constexpr int kMaxLen = TSeisu::MaxDigits;

// A sum that needs more than kMaxLen digits fails.
constexpr bool SumOverflows(int sumLen) { return sumLen > kMaxLen; }
// A product of two non-zero factors fails when their lengths add up to
// kMaxLen or more, before it is formed.
constexpr bool ProductOverflows(int la, int lb) { return la + lb >= kMaxLen; }
// A division by a divisor of two digits or more fails when the dividend has
// all kMaxLen digits and is not shorter than the divisor.
constexpr bool DividendTooLarge(int la, int lb) { return la >= lb && lb >= 2 && la == kMaxLen; }

// The lengths where a failure starts: factors of about half the capacity,
// sums and dividends at the whole.
inline constexpr int kEdgeLengths[] = {1,           2,           kMaxLen / 2 - 1, kMaxLen / 2, kMaxLen / 2 + 1,
                                       kMaxLen - 2, kMaxLen - 1, kMaxLen};

}  // namespace capacity

class RandomOperands {
 public:
  explicit RandomOperands(std::uint64_t seed) : rng_(seed) {}

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool OneIn(int n) { return Uniform(1, n) == 1; }
  std::uint8_t Digit(int lo = 0) { return static_cast<std::uint8_t>(Uniform(lo, 99)); }

  // A base-100 length from 1 to max (0 when max is below 1): tiny, at max,
  // at a capacity edge, a few digits, or spread over the whole range, small
  // ones more often.
  int Length(int max = capacity::kMaxLen) {
    if (max < 1) return 0;
    switch (Uniform(0, 7)) {
      case 0: return Uniform(1, std::min(max, 4));
      case 1: return std::max(1, max - Uniform(0, 2));
      case 2: return std::min(max, capacity::kEdgeLengths[Uniform(0, 7)]);
      case 3: return Uniform(1, std::min(max, 12));
      default: return Uniform(1, Uniform(1, max));
    }
  }
  // Length(max), or now and then 0.
  int LengthOrZero(int max = capacity::kMaxLen) { return OneIn(24) ? 0 : Length(max); }

  // The decimal text of a natural of exactly len base-100 digits ("0" for
  // 0). Runs of 9s and of 0s give carries, borrows and trial-digit
  // corrections their work.
  std::string Natural(int len) {
    if (len == 0) return "0";
    const int style = Uniform(0, 3);
    std::string s;
    for (int i = 0; i < 2 * len; ++i) {
      const char any = static_cast<char>('0' + Uniform(0, 9));
      s += style == 0 ? (OneIn(5) ? any : '9') : style == 1 ? (OneIn(5) ? any : '0') : any;
    }
    if (OneIn(2)) s.erase(0, 1);  // an odd count of decimals: top digit below 10
    if (s[0] == '0') s[0] = static_cast<char>('1' + Uniform(0, 8));
    return s;
  }
  // Zero now and then, else a natural of Length(max) digits.
  std::string NaturalUpTo(int max = capacity::kMaxLen) { return OneIn(40) ? "0" : Natural(Length(max)); }

 private:
  std::mt19937_64 rng_;
};

}  // namespace numbers_test
