// Naturals in binary limbs with GMP's kernels, keeping the base-100 digit
// count exact. Every operation gives the value, the failure and the message
// that digit-by-digit base-100 arithmetic gives: each capacity test is made on
// Len, the number of base-100 digits, at the same point as there, and a test
// that the digit algorithms would only meet deep inside (the long division
// inside Euclid's gcd) is decided up front from the operands' lengths.
#include "tabai.h"

#include <gmp.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "Messages.h"

static_assert(std::is_same_v<mp_limb_t, TSeisu::Limb> && GMP_NUMB_BITS == 64,
              "the limbs are GMP's 64-bit limbs without nail bits");

namespace {

using Limb = TSeisu::Limb;
constexpr int kLimbBits = 64;
constexpr int kMaxBits = TSeisu::MaxLimbs * kLimbBits;

[[noreturn]] void Fail(std::string_view message) { throw TSeisuException(message); }

int BitLength(const Limb* x, int size) { return size * kLimbBits - std::countl_zero(x[size - 1]); }

// The base-100 length of a binary value from its bit length and at most one
// comparison. Between 2^(b-1) and 2^b lies at most one power of 100 (it
// grows by more than a factor of 2), so the bit length b alone decides the
// length unless a power of 100 has exactly b bits; then the comparison with
// it does.
class Base100Length {
 public:
  Base100Length() {
    equal_.fill(-1);
    std::vector<Limb> power{1};
    for (int k = 0;; ++k) {
      const int size = static_cast<int>(power.size());
      const int bits = BitLength(power.data(), size);
      if (bits > kMaxBits) break;
      equal_[bits] = static_cast<std::int16_t>(k);
      offset_.push_back(limbs_.size());
      limbs_.insert(limbs_.end(), power.begin(), power.end());
      const Limb carry = mpn_mul_1(power.data(), power.data(), size, 100);
      if (carry != 0) power.push_back(carry);
    }
    int count = 0;  // powers with fewer bits than b
    for (int b = 1; b <= kMaxBits; ++b) {
      below_[b] = static_cast<std::int16_t>(count);
      if (equal_[b] >= 0) ++count;
    }
  }

  int Of(const Limb* x, int size) const {
    if (size == 0) return 0;
    const int bits = BitLength(x, size);
    int len = below_[bits];
    const int k = equal_[bits];
    if (k >= 0 && mpn_cmp(x, limbs_.data() + offset_[k], size) >= 0) ++len;
    return len;
  }

 private:
  std::vector<Limb> limbs_;                         // 100^0, 100^1, ... one after the other
  std::vector<std::size_t> offset_;                 // where 100^k starts in limbs_
  std::array<std::int16_t, kMaxBits + 1> below_{};  // powers of 100 shorter than b bits
  std::array<std::int16_t, kMaxBits + 1> equal_{};  // the k with 100^k of b bits, or -1
};

const Base100Length& Lengths() {
  static const Base100Length table;
  return table;
}

// The same rule for one word, where most values a person types live: for
// each bit length, the powers of 100 below it and the one of exactly that
// length (0 when none).
struct WordLengths {
  std::array<std::uint8_t, kLimbBits + 1> below{};
  std::array<Limb, kLimbBits + 1> equal{};
};
constexpr WordLengths kWordLengths = [] {
  WordLengths t;
  Limb power = 1;
  int count = 0;
  for (int k = 0; k <= 9; ++k, power *= 100) t.equal[std::bit_width(power)] = power;  // 100^9 < 2^64
  for (int b = 1; b <= kLimbBits; ++b) {
    t.below[b] = static_cast<std::uint8_t>(count);
    if (t.equal[b] != 0) ++count;
  }
  return t;
}();

int WordLength(Limb v) {
  const int bits = std::bit_width(v);
  const Limb equal = kWordLengths.equal[bits];
  return kWordLengths.below[bits] + (equal != 0 && v >= equal ? 1 : 0);
}

// gcd of two non-zero words (binary: shifts and subtractions, no division).
Limb WordGcd(Limb u, Limb v) {
  const int shift = std::countr_zero(u | v);
  u >>= std::countr_zero(u);
  do {
    v >>= std::countr_zero(v);
    if (u > v) std::swap(u, v);
    v -= u;
  } while (v != 0);
  return u << shift;
}

// Trailing zero bits of a non-zero value.
int TrailingZeros(const Limb* x) {
  int limbs = 0;
  while (x[limbs] == 0) ++limbs;
  return limbs * kLimbBits + std::countr_zero(x[limbs]);
}

// dst := src >> shift (src non-zero); returns dst's size, top limb non-zero.
int ShiftRight(Limb* dst, const Limb* src, int size, int shift) {
  const int limbs = shift / kLimbBits;
  const int bits = shift % kLimbBits;
  const int n = size - limbs;
  if (bits == 0) {
    std::copy_n(src + limbs, n, dst);
  } else {
    mpn_rshift(dst, src + limbs, n, static_cast<unsigned>(bits));
  }
  return dst[n - 1] != 0 ? n : n - 1;
}

}  // namespace

TSeisu::TSeisu(std::int32_t v) { SetValue(v); }

namespace {

// Kept out of line so that the one-word case, the common one, inlines
// without the table's set-up around it.
[[gnu::noinline]] int LongLength(const Limb* x, int size) { return Lengths().Of(x, size); }

}  // namespace

void TSeisu::UpdateLen() {
  Len = static_cast<std::uint16_t>(Size <= 1 ? (Size == 0 ? 0 : WordLength(Limbs[0])) : LongLength(Limbs.data(), Size));
}

void TSeisu::Normalise(int size) {
  while (size > 0 && Limbs[size - 1] == 0) --size;
  Size = static_cast<std::uint16_t>(size);
  UpdateLen();
}

void TSeisu::SetLimb(Limb v) {
  Limbs[0] = v;
  Size = v != 0 ? 1 : 0;
  UpdateLen();
}

void TSeisu::SetWords(Limb low, Limb high) {
  if (high == 0) {
    SetLimb(low);
    return;
  }
  Limbs[0] = low;
  Limbs[1] = high;
  Size = 2;
  Len = static_cast<std::uint16_t>(LongLength(Limbs.data(), 2));
}

void TSeisu::SetValue(std::int32_t v) {
  if (v < 0) Fail(msg::kNegativeNumber);
  SetLimb(static_cast<Limb>(v));
}

void TSeisu::Assign(const TSeisu& src) {
  if (&src == this) return;
  Len = src.Len;
  Size = src.Size;
  std::copy_n(src.Limbs.data(), Size, Limbs.data());
}

int TSeisu::BitLength() const { return Size == 0 ? 0 : ::BitLength(Limbs.data(), Size); }

bool TSeisu::TestBit(int i) const {
  const int limb = i / kLimbBits;
  return limb < Size && ((Limbs[limb] >> (i % kLimbBits)) & 1) != 0;
}

std::uint8_t TSeisu::Compare(const TSeisu& b) const {
  if (&b == this) return 1;
  if (Len != b.Len) return Len > b.Len ? 0 : 2;
  if (Size != b.Size) return Size > b.Size ? 0 : 2;
  const int c = mpn_cmp(Limbs.data(), b.Limbs.data(), Size);
  return c > 0 ? 0 : c == 0 ? 1 : 2;
}

void TSeisu::Sum(const TSeisu& a, const TSeisu& b) {
  const TSeisu& longer = a.Size >= b.Size ? a : b;
  const TSeisu& shorter = a.Size >= b.Size ? b : a;
  if (shorter.Size == 0) {
    Assign(longer);
    return;
  }
  const int n = longer.Size;
  const Limb carry = mpn_add(Limbs.data(), longer.Limbs.data(), n, shorter.Limbs.data(), shorter.Size);
  Limbs[n] = carry;
  Normalise(n + 1);
  // The sum has one digit more than the longer operand exactly when a carry
  // leaves its top digit; that fails only from 501 digits.
  if (Len > MaxDigits) {
    SetZero();
    Fail(msg::kLongAddOverflow);
  }
}

void TSeisu::Add(const TSeisu& b) { Sum(*this, b); }

void TSeisu::Difference(const TSeisu& a, const TSeisu& b) {
  if (a.Compare(b) == 2) Fail(msg::kLongSubNegative);
  if (b.Size == 0) {
    Assign(a);
    return;
  }
  const int n = a.Size;
  mpn_sub(Limbs.data(), a.Limbs.data(), n, b.Limbs.data(), b.Size);
  Normalise(n);
}

void TSeisu::AddDigit(std::uint8_t d) {
  assert(d <= 99 && "AddDigit: the digit is 0..99");
  if (Size == 0) {
    SetLimb(d);
    return;
  }
  const Limb carry = mpn_add_1(Limbs.data(), Limbs.data(), Size, d);
  if (carry != 0) Limbs[Size++] = carry;
  UpdateLen();
  if (Len > MaxDigits) {
    SetZero();
    Fail(msg::kDigitOverflow);
  }
}

void TSeisu::MulDigit(std::uint8_t d) {
  assert(d <= 99 && "MulDigit: the digit is 0..99");
  if (d == 0 || Size == 0) {
    SetZero();
    return;
  }
  const Limb carry = mpn_mul_1(Limbs.data(), Limbs.data(), Size, d);
  if (carry != 0) Limbs[Size++] = carry;
  UpdateLen();
  if (Len > MaxDigits) {
    SetZero();
    Fail(msg::kShortMulOverflow);
  }
}

int TSeisu::MulLimbs(Limb* p, const TSeisu& a, const TSeisu& b) {
  if (&a == &b) {
    mpn_sqr(p, a.Limbs.data(), a.Size);
  } else if (a.Size >= b.Size) {
    mpn_mul(p, a.Limbs.data(), a.Size, b.Limbs.data(), b.Size);
  } else {
    mpn_mul(p, b.Limbs.data(), b.Size, a.Limbs.data(), a.Size);
  }
  return a.Size + b.Size;
}

void TSeisu::AddProduct(const TSeisu& a, const TSeisu& b) {
  assert(&a != this && &b != this && "AddProduct: neither factor may be self");
  if (a.IsZero() || b.IsZero()) return;
  const int productLen = a.Len + b.Len;
  const int n = productLen > Len ? productLen : Len + 1;
  if (n >= MaxDigits) Fail(msg::kLongMulOverflow);
  // The digit counts add up to 500 at most, so the product has at most 53
  // limbs, and self + product (at most 500 digits) fits as well.
  if (Size == 0) {
    Normalise(MulLimbs(Limbs.data(), a, b));
    return;
  }
  std::array<Limb, 2 * MaxLimbs> product;
  const int pn = MulLimbs(product.data(), a, b);
  Limb carry;
  int n2;
  if (pn >= Size) {
    carry = mpn_add(Limbs.data(), product.data(), pn, Limbs.data(), Size);
    n2 = pn;
  } else {
    carry = mpn_add(Limbs.data(), Limbs.data(), Size, product.data(), pn);
    n2 = Size;
  }
  Limbs[n2] = carry;
  Normalise(n2 + 1);
}

void TSeisu::Product(const TSeisu& a, const TSeisu& b) {
  assert(&a != this && &b != this && "Product: neither factor may be self");
  SetZero();
  AddProduct(a, b);
}

void TSeisu::Mul(const TSeisu& b) {
  if (IsZero() || b.IsZero()) {
    SetZero();
    return;
  }
  if (Len + b.Len >= MaxDigits) Fail(msg::kLongMulOverflow);
  if (b.EqualsDigit(1)) return;
  if (EqualsDigit(1)) {
    Assign(b);
    return;
  }
  if (Size == 1 && b.Size == 1) {
    const unsigned __int128 p = static_cast<unsigned __int128>(Limbs[0]) * b.Limbs[0];
    Limbs[0] = static_cast<Limb>(p);
    Limbs[1] = static_cast<Limb>(p >> kLimbBits);
    Normalise(2);
    return;
  }
  std::array<Limb, 2 * MaxLimbs> product;  // lets b be self
  const int pn = MulLimbs(product.data(), *this, b);
  std::copy_n(product.data(), pn, Limbs.data());
  Normalise(pn);
}

bool TSeisu::PowerWithin(const TSeisu& x, std::uint64_t n, int maxLen) {
  assert(n >= 1 && "PowerWithin: the exponent is at least 1");
  if (x.Size == 0) {
    SetZero();
    return true;
  }
  // x^k has at most k times x's bits: every power on the way fits the limbs.
  if (n > static_cast<std::uint64_t>(kMaxBits / x.BitLength())) return false;
  // From the exponent's top bit down: square, and multiply by x where the
  // bit is set.
  std::array<Limb, 2 * MaxLimbs> first;
  std::array<Limb, 2 * MaxLimbs> second;
  Limb* power = first.data();
  Limb* spare = second.data();
  int size = x.Size;
  std::copy_n(x.Limbs.data(), size, power);
  for (int i = std::bit_width(n) - 2; i >= 0; --i) {
    mpn_sqr(spare, power, size);
    size *= 2;
    if (spare[size - 1] == 0) --size;
    std::swap(power, spare);
    if (((n >> i) & 1) == 0) continue;
    if (x.Size == 1) {
      const Limb carry = mpn_mul_1(power, power, size, x.Limbs[0]);
      if (carry != 0) power[size++] = carry;
    } else {
      mpn_mul(spare, power, size, x.Limbs.data(), x.Size);
      size += x.Size;
      if (spare[size - 1] == 0) --size;
      std::swap(power, spare);
    }
  }
  const int len = size == 1 ? WordLength(power[0]) : LongLength(power, size);
  if (len > maxLen) return false;
  std::copy_n(power, size, Limbs.data());
  Size = static_cast<std::uint16_t>(size);
  Len = static_cast<std::uint16_t>(len);
  return true;
}

void TSeisu::DivDigit(const TSeisu& a, std::uint8_t d, std::uint8_t& rem) {
  assert(d >= 1 && d <= 99 && "DivDigit: the divisor is 1..99");
  if (a.IsZero() || d == 1) {
    Assign(a);
    rem = 0;
    return;
  }
  const int n = a.Size;
  rem = static_cast<std::uint8_t>(mpn_divrem_1(Limbs.data(), 0, a.Limbs.data(), n, d));
  Normalise(n);
}

void TSeisu::DivMod(const TSeisu& a, const TSeisu& b, TSeisu& r) {
  assert(&r != &a && &r != &b && &r != this && "DivMod: the remainder must be a fourth number");
  if (b.IsZero()) Fail(msg::kDivideByZero);
  if (a.Len < b.Len) {
    r.Assign(a);  // before self, which may be a, becomes zero
    SetZero();
    return;
  }
  if (b.Len == 1) {
    std::uint8_t rem = 0;
    DivDigit(a, static_cast<std::uint8_t>(b.Limbs[0]), rem);
    r.SetLimb(rem);
    return;
  }
  // Long division by digits needs one cell above the dividend for its
  // normalised form, which a 501-digit dividend does not have.
  if (a.Len == MaxDigits) Fail(msg::kDividendTooLarge);
  if (a.Size < b.Size) {  // as many digits, but a < b
    r.Assign(a);
    SetZero();
    return;
  }
  if (a.Size == 1) {  // then b.Size is 1 too
    const Limb x = a.Limbs[0];
    const Limb y = b.Limbs[0];
    r.SetLimb(x % y);
    SetLimb(x / y);
    return;
  }
  std::array<Limb, MaxLimbs> quotient;  // self may be a, which is read throughout
  const int qn = a.Size - b.Size + 1;
  mpn_tdiv_qr(quotient.data(), r.Limbs.data(), 0, a.Limbs.data(), a.Size, b.Limbs.data(), b.Size);
  r.Normalise(b.Size);
  std::copy_n(quotient.data(), qn, Limbs.data());
  Normalise(qn);
}

void TSeisu::Gcd(const TSeisu& a, const TSeisu& b) {
  // Euclid by long division meets a 501-digit dividend and a divisor of two
  // or more digits exactly when one operand has 501 digits and the other two
  // or more: in the first step, or in the second when the first only swapped
  // them. Every later dividend is a remainder, shorter than that.
  if (GcdRefuses(a, b)) Fail(msg::kDividendTooLarge);
  if (a.IsZero()) {
    Assign(b);
    return;
  }
  if (b.IsZero()) {
    Assign(a);
    return;
  }
  if (a.EqualsDigit(1) || b.EqualsDigit(1)) {
    SetLimb(1);
    return;
  }
  if (a.Size == 1 && b.Size == 1) {
    SetLimb(WordGcd(a.Limbs[0], b.Limbs[0]));
    return;
  }
  if (a.Size == 1 || b.Size == 1) {
    const TSeisu& big = a.Size == 1 ? b : a;
    const TSeisu& small = a.Size == 1 ? a : b;
    SetLimb(mpn_gcd_1(big.Limbs.data(), big.Size, small.Limbs[0]));
    return;
  }
  // mpn_gcd wants an odd operand: take out the twos of each and put back
  // those they share.
  std::array<Limb, MaxLimbs + 1> x;
  std::array<Limb, MaxLimbs + 1> y;
  const int za = TrailingZeros(a.Limbs.data());
  const int zb = TrailingZeros(b.Limbs.data());
  int xn = ShiftRight(x.data(), a.Limbs.data(), a.Size, za);
  int yn = ShiftRight(y.data(), b.Limbs.data(), b.Size, zb);
  if (xn < yn) {
    std::swap(x, y);
    std::swap(xn, yn);
  }
  std::array<Limb, MaxLimbs + 1> g;
  int gn;
  if (yn == 1) {
    g[0] = mpn_gcd_1(x.data(), xn, y[0]);
    gn = 1;
  } else {
    gn = static_cast<int>(mpn_gcd(g.data(), x.data(), xn, y.data(), yn));
  }
  const int shift = std::min(za, zb);
  const int limbs = shift / kLimbBits;
  const int bits = shift % kLimbBits;
  std::fill_n(Limbs.data(), limbs, Limb{0});
  if (bits == 0) {
    std::copy_n(g.data(), gn, Limbs.data() + limbs);
    Normalise(limbs + gn);
  } else {
    Limbs[limbs + gn] = mpn_lshift(Limbs.data() + limbs, g.data(), gn, static_cast<unsigned>(bits));
    Normalise(limbs + gn + 1);
  }
}
