// The reference naturals for the tests: the same contract as TSeisu, held
// the literal way, as base-100 digits one byte each, and computed by the
// plain digit algorithms (schoolbook product, Knuth's Algorithm D, Euclid's
// gcd). Slow, but every result, failure and message is the documented one
// by construction, which is what the fast naturals are compared with.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Stream.h"
#include "tabai.h"  // TSeisuException

class LiteralSeisu {
 public:
  // Digit cells above the sentinel cell 0; every capacity test compares with it.
  static constexpr int MaxDigits = 501;

  // Zero, with every cell 0.
  LiteralSeisu() = default;
  // Create: the value v. Throws TSeisuException "負の数は扱えません" when v < 0.
  explicit LiteralSeisu(std::int32_t v);

  // self := v. Throws TSeisuException "負の数は扱えません" when v < 0, self unchanged.
  void SetValue(std::int32_t v);
  // self := src; src may be self.
  void Assign(const LiteralSeisu& src);
  bool IsZero() const { return Len == 0; }
  // Len = 1 and Digits[1] = d; false for zero, also when d is 0.
  bool EqualsDigit(std::uint8_t d) const { return Len == 1 && Digits[1] == d; }
  // 0 when self > b, 1 when equal, 2 when self < b. Writes the sentinel
  // cell 0 of both numbers (hence the mutable digits). Comparing a number
  // with itself answers 1: the sentinel scan needs two objects.
  std::uint8_t Compare(const LiteralSeisu& b) const;

  // self := a + b; a, b, or both may be self. Throws "LongAdd で桁あふれが起こりました"
  // when a carry leaves a 501-digit operand.
  void Sum(const LiteralSeisu& a, const LiteralSeisu& b);
  // self := self + b; b may be self.
  void Add(const LiteralSeisu& b);
  // self := a - b; a or b may be self. Throws "LongSub で結果が負になりました" when
  // a < b (self unchanged when a has fewer digits than b).
  void Difference(const LiteralSeisu& a, const LiteralSeisu& b);
  // self := self + d, d in 0..99. Throws "桁あふれが起こりました".
  void AddDigit(std::uint8_t d);
  // self := self * d, d in 0..99. Throws "Shortmul で桁あふれが起こりました".
  void MulDigit(std::uint8_t d);
  // self := self + a * b; neither may be self. Throws "LongMul で桁あふれが起こりました"
  // when the result's room n (a.Len + b.Len, or self.Len + 1 when that is
  // not smaller) is 501 or more, before any write. One cell above n is kept
  // for the final carry a non-zero self may need.
  void AddProduct(const LiteralSeisu& a, const LiteralSeisu& b);
  // self := a * b; neither may be self. After the overflow failure self is zero.
  void Product(const LiteralSeisu& a, const LiteralSeisu& b);
  // self := self * b; b may be self. After the overflow failure self is unchanged.
  void Mul(const LiteralSeisu& b);
  // self := a div d, rem := a mod d, d in 1..99; a may be self.
  void DivDigit(const LiteralSeisu& a, std::uint8_t d, std::uint8_t& rem);
  // self := a div b, r := a mod b; a may be self; r differs from a, b and self.
  // Throws "0 では割れません" (b zero) and "被除数が大き過ぎます" (b of two or more
  // digits, a of 501); both leave self and r unchanged.
  void DivMod(const LiteralSeisu& a, const LiteralSeisu& b, LiteralSeisu& r);
  // self := gcd(a, b), gcd(x, 0) = gcd(0, x) = x; a or b may be self.
  void Gcd(const LiteralSeisu& a, const LiteralSeisu& b);
  // self := the next decimal number in the stream; everything before its
  // first digit is consumed and dropped; the character after it is stepped
  // back. The stream's "end of stream" passes through.
  void ReadFrom(TInputStream& stream);
  // text := the decimal digits of self, "0" for zero.
  void ToText(std::string& text) const;
  std::string ToText() const {
    std::string t;
    ToText(t);
    return t;
  }
  // self as a double, each step r*100 + digit formed with a 64-bit mantissa
  // and rounded to double. Throws EOverflow "浮動小数点数のオーバーフロー" beyond the
  // double range.
  double ToFloat() const;

  // Number of digits in use; 0 is the value zero.
  std::uint16_t Len = 0;
  // Cells 1..Len hold the digits, least significant first, each 0..99, the
  // top one not 0; cells above Len mean nothing. Cell 0 is the sentinel of
  // the downward scans; Compare writes it even on a const number, which is
  // why the cells are mutable.
  mutable std::array<std::uint8_t, MaxDigits + 1> Digits{};
};
