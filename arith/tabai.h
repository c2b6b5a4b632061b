// TSeisu: a natural number (non-negative integer) of up to 501 base-100
// digits, that is below 10^1002, held inside the object: no operation
// allocates storage for digits.
//
// The value is kept in binary, as 64-bit limbs, so that the heavy kernels
// (product, division, gcd, decimal conversion) are GMP's. Every capacity
// rule is stated in base-100 digits, so the number of base-100 digits, Len,
// is kept exactly beside the limbs, and every capacity test compares it with
// MaxDigits at the same boundary as digit-by-digit arithmetic would.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "Exception.h"
#include "Stream.h"

class TSeisuException : public Exception {
 public:
  using Exception::Exception;
};

class TSeisu {
 public:
  // The most base-100 digits a value may have; every capacity test compares with it.
  static constexpr int MaxDigits = 501;
  // Limbs of room: a value of 501 digits needs 53; the spare ones take the
  // carry of a sum or short product that is about to be refused, and the
  // extra limb that decimal reading needs.
  static constexpr int MaxLimbs = 56;
  using Limb = std::uint64_t;

  // Zero. Nothing is filled: only the limbs in use are ever read.
  TSeisu() = default;
  // Create: the value v. Throws TSeisuException "負の数は扱えません" when v < 0.
  explicit TSeisu(std::int32_t v);
  // Copies move only the limbs in use.
  TSeisu(const TSeisu& other) { Assign(other); }
  TSeisu& operator=(const TSeisu& other) {
    Assign(other);
    return *this;
  }

  // self := v. Throws TSeisuException "負の数は扱えません" when v < 0, self unchanged.
  void SetValue(std::int32_t v);
  // self := src; src may be self.
  void Assign(const TSeisu& src);
  // Whether the value fits in one limb: far below every capacity rule, so
  // callers may compute such values in machine words.
  bool IsWord() const { return Size <= 1; }
  // The value, when IsWord.
  Limb Word() const { return Size == 0 ? 0 : Limbs[0]; }
  // self := v, any value of one limb.
  void SetWord(Limb v) { SetLimb(v); }
  // self := high * 2^64 + low.
  void SetWords(Limb low, Limb high);
  bool IsZero() const { return Size == 0; }
  // Number of binary digits of the value; 0 for zero.
  int BitLength() const;
  // Binary digit i of the value (0 the lowest); false from BitLength on.
  bool TestBit(int i) const;
  // The value is the one base-100 digit d; false for zero, also when d is 0.
  bool EqualsDigit(std::uint8_t d) const { return Len == 1 && Limbs[0] == d; }
  // 0 when self > b, 1 when equal, 2 when self < b.
  std::uint8_t Compare(const TSeisu& b) const;

  // self := a + b; a, b, or both may be self. Throws "LongAdd で桁あふれが起こりました"
  // when the sum has more than 501 digits (a carry leaves a 501-digit operand).
  void Sum(const TSeisu& a, const TSeisu& b);
  // self := self + b; b may be self.
  void Add(const TSeisu& b);
  // self := a - b; a or b may be self. Throws "LongSub で結果が負になりました" when
  // a < b, self unchanged.
  void Difference(const TSeisu& a, const TSeisu& b);
  // self := self + d, d in 0..99 (asserted). Throws "桁あふれが起こりました" beyond 501 digits.
  void AddDigit(std::uint8_t d);
  // self := self * d, d in 0..99 (asserted). Throws "Shortmul で桁あふれが起こりました" beyond
  // 501 digits.
  void MulDigit(std::uint8_t d);
  // self := self + a * b; neither may be self (asserted). Throws "LongMul で桁あふれが起こりました"
  // when the result's room n (a.Len + b.Len, or self.Len + 1 when that is
  // not smaller) is 501 or more, before any write, whatever the length of
  // the true product. Nothing changes when a or b is zero.
  void AddProduct(const TSeisu& a, const TSeisu& b);
  // self := a * b; neither may be self (asserted). After the overflow failure self is zero.
  void Product(const TSeisu& a, const TSeisu& b);
  // self := self * b; b may be self. After the overflow failure self is unchanged.
  void Mul(const TSeisu& b);
  // self := x^n (n >= 1, asserted) when that has at most maxLen digits, and true;
  // false and self unchanged otherwise; x may be self. No capacity rule
  // applies: it is for callers that know the digit steps of their power
  // cannot fail for such a result.
  bool PowerWithin(const TSeisu& x, std::uint64_t n, int maxLen);
  // self := a div d, rem := a mod d, d in 1..99 (asserted); a may be self.
  void DivDigit(const TSeisu& a, std::uint8_t d, std::uint8_t& rem);
  // self := a div b, r := a mod b; a may be self; r differs from a, b and
  // self (asserted).
  // Throws "0 では割れません" (b zero) and "被除数が大き過ぎます" (b of two or more
  // digits, a of 501 digits and not shorter than b); both leave self and r unchanged.
  void DivMod(const TSeisu& a, const TSeisu& b, TSeisu& r);
  // self := gcd(a, b), gcd(x, 0) = gcd(0, x) = x; a or b may be self.
  // Throws "被除数が大き過ぎます" when one operand has 501 digits and the other
  // two or more (where Euclid's first long division would refuse the
  // dividend), self unchanged.
  void Gcd(const TSeisu& a, const TSeisu& b);
  // Whether Gcd(a, b) fails, decided from the lengths alone; lets a caller
  // that knows the gcd another way fail where computing it would.
  static bool GcdRefuses(const TSeisu& a, const TSeisu& b) {
    return std::max(a.Len, b.Len) == MaxDigits && std::min(a.Len, b.Len) >= 2;
  }
  // self := the next decimal number in the stream; everything before its
  // first digit is consumed and dropped; the character after it is stepped
  // back. Leading zeros use no capacity; the 1003rd significant digit fails
  // with "Shortmul で桁あふれが起こりました". The stream's "end of stream" passes
  // through, before the first digit with self unchanged, after it with self
  // holding the number read.
  void ReadFrom(TInputStream& stream);
  // The same, straight from the text of a string stream.
  void ReadFrom(StringStream& stream);
  // text := the decimal digits of self, "0" for zero.
  void ToText(std::string& text) const {
    text.clear();
    AppendText(text);
  }
  // The decimal digits of self, "0" for zero, appended to text.
  void AppendText(std::string& text) const;
  std::string ToText() const {
    std::string t;
    ToText(t);
    return t;
  }
  // self as a double, formed from the base-100 digits down from the top,
  // each step r*100 + digit with a 64-bit mantissa and rounded to double.
  // Throws EOverflow "浮動小数点数のオーバーフロー" beyond the double range.
  double ToFloat() const;

  // Number of base-100 digits of the value; 0 is the value zero.
  std::uint16_t Len = 0;

 private:
  // The tests' window on the representation (numbers_test_util.h).
  friend struct TSeisuInternals;

  // Limbs in use, least significant first, the top one not 0; 0 for zero.
  std::uint16_t Size = 0;
  // The limbs; those at Size and above mean nothing and are never read.
  std::array<Limb, MaxLimbs> Limbs;

  void SetZero() {
    Size = 0;
    Len = 0;
  }
  // self := v, any 64-bit value.
  void SetLimb(Limb v);
  // self := the number whose decimal digits ('0'..'9', most significant
  // first) are digits[0..count).
  void SetDecimal(const char* digits, int count);
  // Len := the base-100 length of Limbs[0..Size).
  void UpdateLen();
  // p := a * b for non-zero a and b; p must not overlap them. Returns the
  // limbs written (a.Size + b.Size; the top one may be 0).
  static int MulLimbs(Limb* p, const TSeisu& a, const TSeisu& b);
  // Size from a limb count that may include leading zero limbs, then Len.
  void Normalise(int size);
};
