// The reference base-100 naturals: schoolbook addition, subtraction and
// multiplication, short division, Knuth's Algorithm D, and Euclid's gcd.
// Each operation runs its steps in the documented order, which the aliasing
// rules depend on, and each capacity test compares with MaxDigits at
// exactly the documented boundary.
#include "literal_tabai.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Messages.h"

namespace {

constexpr int kBase = 100;

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Fail(std::string_view message) { throw TSeisuException(message); }

}  // namespace

LiteralSeisu::LiteralSeisu(std::int32_t v) { SetValue(v); }

void LiteralSeisu::SetValue(std::int32_t v) {
  if (v < 0) Fail(msg::kNegativeNumber);
  Len = 0;
  while (v != 0) {
    ++Len;
    Digits[Len] = static_cast<std::uint8_t>(v % kBase);
    v /= kBase;
  }
}

void LiteralSeisu::Assign(const LiteralSeisu& src) {
  if (&src == this) return;
  Len = src.Len;
  std::copy_n(src.Digits.data(), Len + 1, Digits.data());
}

std::uint8_t LiteralSeisu::Compare(const LiteralSeisu& b) const {
  if (&b == this) return 1;
  if (b.Len < Len) return 0;
  if (b.Len > Len) return 2;
  // The two sentinels differ, so the scan stops at index 0 at the latest.
  const std::uint8_t* const x = Digits.data();
  const std::uint8_t* const y = b.Digits.data();
  Digits[0] = 0;
  b.Digits[0] = 1;
  int i = Len;
  while (x[i] == y[i]) --i;
  if (i == 0) return 1;
  return x[i] > y[i] ? 0 : 2;
}

void LiteralSeisu::Sum(const LiteralSeisu& a, const LiteralSeisu& b) {
  const LiteralSeisu& longer = a.Len >= b.Len ? a : b;
  const LiteralSeisu& shorter = a.Len >= b.Len ? b : a;
  const int longLen = longer.Len;
  const int shortLen = shorter.Len;
  const std::uint8_t* const l = longer.Digits.data();
  const std::uint8_t* const s = shorter.Digits.data();
  std::uint8_t* const x = Digits.data();
  // Each cell of self is written only after the same cell of both operands
  // has been read: that is what lets self be an operand.
  int carry = 0;
  int i = 1;
  for (; i <= shortLen; ++i) {
    const int t = l[i] + s[i] + carry;
    carry = t >= kBase ? 1 : 0;
    x[i] = static_cast<std::uint8_t>(t - carry * kBase);
  }
  for (; i <= longLen && carry == 1; ++i) {
    const int t = l[i] + 1;
    carry = t >= kBase ? 1 : 0;
    x[i] = static_cast<std::uint8_t>(t - carry * kBase);
  }
  for (; i <= longLen; ++i) x[i] = l[i];
  if (carry == 0) {
    Len = static_cast<std::uint16_t>(longLen);
    return;
  }
  if (longLen == MaxDigits) Fail(msg::kLongAddOverflow);
  Len = static_cast<std::uint16_t>(longLen + 1);
  Digits[Len] = 1;
}

void LiteralSeisu::Add(const LiteralSeisu& b) { Sum(*this, b); }

void LiteralSeisu::Difference(const LiteralSeisu& a, const LiteralSeisu& b) {
  if (a.Len < b.Len) Fail(msg::kLongSubNegative);
  const int aLen = a.Len;
  const int bLen = b.Len;
  const std::uint8_t* const ad = a.Digits.data();
  const std::uint8_t* const bd = b.Digits.data();
  std::uint8_t* const x = Digits.data();
  int borrow = 0;
  int i = 1;
  for (; i <= bLen; ++i) {
    const int t = ad[i] - bd[i] - borrow;
    borrow = t < 0 ? 1 : 0;
    x[i] = static_cast<std::uint8_t>(t + borrow * kBase);
  }
  for (; i <= aLen && borrow == 1; ++i) {
    const int t = ad[i] - 1;
    borrow = t < 0 ? 1 : 0;
    x[i] = static_cast<std::uint8_t>(t + borrow * kBase);
  }
  for (; i <= aLen; ++i) x[i] = ad[i];
  int len = aLen;
  x[0] = 1;  // stops the strip at 0: a - a gives Len 0
  while (x[len] == 0) --len;
  Len = static_cast<std::uint16_t>(len);
  if (borrow == 1) Fail(msg::kLongSubNegative);
}

void LiteralSeisu::AddDigit(std::uint8_t d) {
  if (Len == 0) {
    if (d > 0) {
      Len = 1;
      Digits[1] = d;
    }
    return;
  }
  int t = Digits[1] + d;
  int i = 1;
  while (i < Len && t >= kBase) {
    Digits[i] = static_cast<std::uint8_t>(t - kBase);
    ++i;
    t = Digits[i] + 1;
  }
  if (t < kBase) {
    Digits[i] = static_cast<std::uint8_t>(t);
    return;
  }
  // The carry leaves the top digit (i = Len).
  if (i == MaxDigits) Fail(msg::kDigitOverflow);
  Digits[i] = static_cast<std::uint8_t>(t - kBase);
  Len = static_cast<std::uint16_t>(i + 1);
  Digits[Len] = 1;
}

void LiteralSeisu::MulDigit(std::uint8_t d) {
  if (d == 0) {
    Len = 0;
    return;
  }
  std::uint8_t* const x = Digits.data();
  int carry = 0;
  for (int i = 1; i <= Len; ++i) {
    const int t = carry + x[i] * d;
    x[i] = static_cast<std::uint8_t>(t % kBase);
    carry = t / kBase;
  }
  if (carry == 0) return;
  if (Len == MaxDigits) Fail(msg::kShortMulOverflow);
  ++Len;
  Digits[Len] = static_cast<std::uint8_t>(carry);
}

void LiteralSeisu::AddProduct(const LiteralSeisu& a, const LiteralSeisu& b) {
  if (a.IsZero() || b.IsZero()) return;
  const int productLen = a.Len + b.Len;
  const int n = productLen > Len ? productLen : Len + 1;
  if (n >= MaxDigits) Fail(msg::kLongMulOverflow);
  // Cell n + 1 (at most MaxDigits) is cleared too: a self that is not zero
  // may carry into it. The system's callers pass a zero self, for which the
  // product fits in n cells and that cell stays 0.
  std::uint8_t* const x = Digits.data();
  const std::uint8_t* const ad = a.Digits.data();
  const int aLen = a.Len;
  for (int i = Len + 1; i <= n + 1; ++i) x[i] = 0;
  for (int j = 1; j <= b.Len; ++j) {
    const int d = b.Digits[j];
    if (d == 0) continue;
    int carry = 0;
    int k = j;
    for (; k <= j + aLen - 1; ++k) {
      const int t = carry + ad[k - j + 1] * d + x[k];
      x[k] = static_cast<std::uint8_t>(t % kBase);
      carry = t / kBase;
    }
    int t = carry + x[k];
    while (t >= kBase) {
      x[k] = static_cast<std::uint8_t>(t - kBase);
      ++k;
      t = x[k] + 1;
    }
    x[k] = static_cast<std::uint8_t>(t);
  }
  if (Digits[n + 1] != 0) {
    Len = static_cast<std::uint16_t>(n + 1);
  } else {
    Len = static_cast<std::uint16_t>(Digits[n] == 0 ? n - 1 : n);
  }
}

void LiteralSeisu::Product(const LiteralSeisu& a, const LiteralSeisu& b) {
  Len = 0;
  AddProduct(a, b);
}

void LiteralSeisu::Mul(const LiteralSeisu& b) {
  LiteralSeisu product;  // lets b be self
  product.AddProduct(*this, b);
  Assign(product);
}

void LiteralSeisu::DivDigit(const LiteralSeisu& a, std::uint8_t d, std::uint8_t& rem) {
  const int aLen = a.Len;
  const std::uint8_t* const ad = a.Digits.data();
  std::uint8_t* const x = Digits.data();
  // r div d by a multiplication: with m = ceil(2^21 / d), r * m / 2^21
  // exceeds r / d by less than 9900 / 2^21 < 1/99, too little to reach the
  // next integer, since r < 100 * d <= 9900 and r / d is at most 1 - 1/d
  // below it. A hardware division per digit would cost most of Euclid's time.
  const std::uint32_t reciprocal = ((1u << 21) + d - 1) / d;
  std::uint32_t r = 0;
  for (int i = aLen; i >= 1; --i) {
    r = r * kBase + ad[i];
    const std::uint32_t digit = (r * reciprocal) >> 21;
    x[i] = static_cast<std::uint8_t>(digit);
    r -= digit * d;
  }
  rem = static_cast<std::uint8_t>(r);
  Len = static_cast<std::uint16_t>(aLen);
  if (Len > 0 && Digits[Len] == 0) --Len;  // only the top digit can be 0
}

void LiteralSeisu::DivMod(const LiteralSeisu& a, const LiteralSeisu& b, LiteralSeisu& r) {
  if (b.IsZero()) Fail(msg::kDivideByZero);
  if (a.Len < b.Len) {
    r.Assign(a);  // before self, which may be a, becomes zero
    Len = 0;
    return;
  }
  if (b.Len == 1) {
    std::uint8_t rem = 0;
    DivDigit(a, b.Digits[1], rem);
    r.Digits[1] = rem;
    r.Len = rem != 0 ? 1 : 0;
    return;
  }
  // The normalised dividend needs one cell more than the dividend.
  if (a.Len == MaxDigits) Fail(msg::kDividendTooLarge);

  // Normalise: u := a * f into r's cells 1..m+1, v := b * f, so that the top
  // digit of v is at least 50. The Len fields of u and v are not used until
  // step 8; a is not read again, so self may be a.
  const int n = b.Len;
  const int m = a.Len;
  const int f = kBase / (b.Digits[n] + 1);
  std::uint8_t* const u = r.Digits.data();
  LiteralSeisu divisor;
  std::uint8_t* const v = divisor.Digits.data();
  std::uint8_t* const q = Digits.data();
  const std::uint8_t* const ad = a.Digits.data();
  const std::uint8_t* const bd = b.Digits.data();
  int carry = 0;
  for (int i = 1; i <= m; ++i) {
    const int t = ad[i] * f + carry;
    u[i] = static_cast<std::uint8_t>(t % kBase);
    carry = t / kBase;
  }
  u[m + 1] = static_cast<std::uint8_t>(carry);
  carry = 0;
  for (int i = 1; i <= n; ++i) {
    const int t = bd[i] * f + carry;
    v[i] = static_cast<std::uint8_t>(t % kBase);
    carry = t / kBase;
  }

  // One quotient digit per step, from the window u[j-n..j].
  for (int j = m + 1; j >= n + 1; --j) {
    const int top = u[j] * kBase + u[j - 1];
    int qhat = u[j] == v[n] ? kBase - 1 : top / v[n];
    int rhat = top - qhat * v[n];
    while (rhat < kBase && qhat * v[n - 1] > rhat * kBase + u[j - 2]) {
      --qhat;
      rhat = top - qhat * v[n];
    }
    // Multiply and subtract: s := u[i] - qhat * v[k] + borrow lies between
    // -9900 and 99, so s + 9900 is not negative; its last digit is s mod 100
    // and its quotient by 100, less 99, is floor(s / 100), the next borrow
    // (between -99 and 0).
    int borrow = 0;
    for (int i = j - n; i <= j - 1; ++i) {
      const int k = i - j + n + 1;
      const int shifted = u[i] - qhat * v[k] + borrow + 99 * kBase;
      u[i] = static_cast<std::uint8_t>(shifted % kBase);
      borrow = shifted / kBase - 99;
    }
    // The window went below zero: qhat was one too large; add v back.
    if (u[j] + borrow != 0) {
      int addCarry = 0;
      for (int i = j - n; i <= j - 1; ++i) {
        const int k = i - j + n + 1;
        const int t = u[i] + v[k] + addCarry;
        addCarry = t >= kBase ? 1 : 0;
        u[i] = static_cast<std::uint8_t>(t - addCarry * kBase);
      }
      --qhat;
    }
    q[j - n] = static_cast<std::uint8_t>(qhat);
  }

  Len = static_cast<std::uint16_t>(m - n + 1);
  if (q[Len] == 0) --Len;

  int remainderLen = n;
  u[0] = 1;  // the strip stops at 0 for a zero remainder
  while (u[remainderLen] == 0) --remainderLen;
  r.Len = static_cast<std::uint16_t>(remainderLen);
  std::uint8_t dropped = 0;
  r.DivDigit(r, static_cast<std::uint8_t>(f), dropped);
}

void LiteralSeisu::Gcd(const LiteralSeisu& a, const LiteralSeisu& b) {
  // Copied first, so self may be either operand; self is written only at
  // the end, so a failing division leaves it unchanged.
  LiteralSeisu x;
  LiteralSeisu y;
  LiteralSeisu quotient;
  LiteralSeisu remainder;
  x.Assign(a);
  y.Assign(b);
  while (!y.IsZero()) {
    quotient.DivMod(x, y, remainder);
    x.Assign(y);
    y.Assign(remainder);
  }
  Assign(x);
}

void LiteralSeisu::ReadFrom(TInputStream& stream) {
  char c = stream.Next();
  while (!IsDecimalDigit(c)) c = stream.Next();
  Len = 0;
  do {
    MulDigit(10);
    AddDigit(static_cast<std::uint8_t>(c - '0'));
    c = stream.Next();
  } while (IsDecimalDigit(c));
  stream.Back();
}

void LiteralSeisu::ToText(std::string& text) const {
  text.clear();
  if (Len == 0) {
    text.push_back('0');
    return;
  }
  text.reserve(2 * Len);
  const int top = Digits[Len];
  if (top >= 10) text += static_cast<char>('0' + top / 10);
  text += static_cast<char>('0' + top % 10);
  const std::uint8_t* const x = Digits.data();
  for (int i = Len - 1; i >= 1; --i) {
    text += static_cast<char>('0' + x[i] / 10);
    text += static_cast<char>('0' + x[i] % 10);
  }
}

double LiteralSeisu::ToFloat() const {
  static_assert(std::numeric_limits<long double>::digits == 64, "each step is formed in the 80-bit extended format");
  // The smallest extended value that rounds to infinity as a double: the
  // largest double plus half its unit in the last place (a tie rounds to
  // the even neighbour, 2^1024).
  static const long double kFirstOverflow =
      static_cast<long double>(std::numeric_limits<double>::max()) +
      std::ldexp(1.0L, std::numeric_limits<double>::max_exponent - std::numeric_limits<double>::digits - 1);
  if (Len == 0) return 0.0;
  double r = Digits[Len];
  for (int i = Len - 1; i >= 1; --i) {
    const long double step = static_cast<long double>(r) * kBase + Digits[i];
    if (step >= kFirstOverflow) throw EOverflow(msg::kFloatOverflow);
    r = static_cast<double>(step);
  }
  return r;
}
