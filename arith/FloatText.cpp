#include "FloatText.h"

#include <langinfo.h>

#include <array>
#include <bit>
#include <cstdint>

namespace {

constexpr int kSignificantDigits = 15;

// A natural number in base 10^9, least significant limb first, large enough
// for the exact digits of any double: m * 2^971 has 309 decimal digits and
// m * 5^1074 (m < 2^53) has 767.
class Decimal {
 public:
  explicit Decimal(std::uint64_t v) {
    while (v != 0) {
      limbs_[size_++] = static_cast<std::uint32_t>(v % kBase);
      v /= kBase;
    }
  }

  // *this := *this * f, f below 2^32.
  void MulSmall(std::uint32_t f) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t t = std::uint64_t{limbs_[i]} * f + carry;
      limbs_[i] = static_cast<std::uint32_t>(t % kBase);
      carry = t / kBase;
    }
    while (carry != 0) {
      limbs_[size_++] = static_cast<std::uint32_t>(carry % kBase);
      carry /= kBase;
    }
  }

  void MulPowerOf2(int n) {
    for (; n >= 28; n -= 28) MulSmall(std::uint32_t{1} << 28);
    if (n > 0) MulSmall(std::uint32_t{1} << n);
  }

  void MulPowerOf5(int n) {
    constexpr std::uint32_t k5to13 = 1220703125;
    for (; n >= 13; n -= 13) MulSmall(k5to13);
    std::uint32_t f = 1;
    for (; n > 0; --n) f *= 5;
    MulSmall(f);
  }

  // The decimal digits, most significant first, no leading zeros.
  std::string Digits() const {
    std::string text;
    for (int i = size_ - 1; i >= 0; --i) {
      char limb[9];
      std::uint32_t v = limbs_[i];
      for (int j = 8; j >= 0; --j) {
        limb[j] = static_cast<char>('0' + v % 10);
        v /= 10;
      }
      int first = 0;
      if (i == size_ - 1) {
        while (first < 8 && limb[first] == '0') ++first;
      }
      text.append(limb + first, limb + 9);
    }
    return text;
  }

 private:
  static constexpr std::uint32_t kBase = 1000000000;
  std::array<std::uint32_t, 90> limbs_{};
  int size_ = 0;
};

// The exact decimal value of a finite positive x: its digits D (no leading
// zeros) and the exponent e with x = 0.D * 10^e.
struct ExactDecimal {
  std::string digits;
  int exponent;
};

ExactDecimal ExactDigits(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int binaryExponent = -1074;
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    binaryExponent = biased - 1075;
  }
  // Fewer factors to multiply: x = mantissa * 2^binaryExponent.
  while ((mantissa & 1) == 0) {
    mantissa >>= 1;
    ++binaryExponent;
  }
  Decimal n(mantissa);
  int decimalShift = 0;  // x = n * 10^decimalShift
  if (binaryExponent >= 0) {
    n.MulPowerOf2(binaryExponent);
  } else {
    // m / 2^k = m * 5^k / 10^k.
    n.MulPowerOf5(-binaryExponent);
    decimalShift = binaryExponent;
  }
  ExactDecimal result{n.Digits(), 0};
  result.exponent = static_cast<int>(result.digits.size()) + decimalShift;
  return result;
}

// Rounds the exact digits to kSignificantDigits, half up on the first digit
// cut off, and drops trailing zeros. May raise the exponent by one (9.99...).
void RoundToSignificant(ExactDecimal& d) {
  std::string& digits = d.digits;
  if (static_cast<int>(digits.size()) > kSignificantDigits) {
    const bool up = digits[kSignificantDigits] >= '5';
    digits.resize(kSignificantDigits);
    if (up) {
      int i = kSignificantDigits - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++d.exponent;
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

}  // namespace

char LocaleDecimalSeparator() {
  // nl_langinfo reads the locale's own data; localeconv fills one static
  // struct, a race when the service's workers format at once.
  const char* point = nl_langinfo(RADIXCHAR);
  if (point == nullptr) return '.';
  const auto c = static_cast<unsigned char>(point[0]);
  const bool singleByte = c != 0 && point[1] == '\0';
  const bool punctuation =
      c >= 0x20 && c < 0x7F && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z');
  return singleByte && punctuation ? static_cast<char>(c) : '.';
}

std::string FormatGeneral(double x, char separator) {
  if (x == 0) return "0";
  ExactDecimal d = ExactDigits(x);
  RoundToSignificant(d);
  const std::string& digits = d.digits;
  const int k = static_cast<int>(digits.size());
  const int e = d.exponent;

  std::string text;
  if (e >= -3 && e <= kSignificantDigits) {
    if (e > 0) {
      if (k <= e) {
        text = digits;
        text.append(static_cast<std::size_t>(e - k), '0');
      } else {
        text.assign(digits, 0, static_cast<std::size_t>(e));
        text.push_back(separator);
        text.append(digits, static_cast<std::size_t>(e));
      }
    } else {
      text = "0";
      text.push_back(separator);
      text.append(static_cast<std::size_t>(-e), '0');
      text.append(digits);
    }
    return text;
  }
  text.push_back(digits[0]);
  if (k > 1) {
    text.push_back(separator);
    text.append(digits, 1);
  }
  text.push_back('E');
  int power = e - 1;
  if (power < 0) {
    text.push_back('-');
    power = -power;
  }
  text.append(std::to_string(power));
  return text;
}
