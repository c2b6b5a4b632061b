// TLoRational: an exact signed fraction Sign * Num / Den, always in lowest
// terms; zero is 0/1 with Sign +1. The one value outside these rules is 1/0,
// which zero raised to a negative power gives.
#pragma once

#include <cstdint>
#include <string>

#include "Exception.h"
#include "Stream.h"
#include "tabai.h"

class TLoRationalException : public Exception {
 public:
  using Exception::Exception;
};

class TLoRational {
 public:
  // Create: num/den in lowest terms. Throws TLoRationalException "0で割ろうとした"
  // when den is 0.
  explicit TLoRational(std::int32_t num = 0, std::int32_t den = 1);

  void Assign(const TLoRational& other);
  // self := 0/1, Sign +1.
  void Clear();
  bool IsZero() const { return Num.IsZero(); }
  // Num and Den exchanged; Sign kept; nothing reduced or tested.
  void Invert();
  // Lowest terms; a zero gets Sign +1.
  void Reduce();
  // Rewrites self and other over the least common multiple of their
  // denominators; neither is reduced; other must not be self (asserted).
  void ToCommonDenominator(TLoRational& other);
  // The same, leaving the gcd of the two denominators in g.
  void ToCommonDenominator(TLoRational& other, TSeisu& g);
  // self := self + other; other may be self (both steps below copy it
  // before self changes).
  void Add(const TLoRational& other);
  // |self| := |self| + |other|, self's Sign kept (Add's step for operands of
  // the same Sign), in lowest terms; other may be self.
  void AddMagnitude(const TLoRational& other);
  // self := self + other for operands of opposite Signs: |self| - |other|,
  // Sign flipped when that is negative, in lowest terms; other may be self.
  void SubtractMagnitude(const TLoRational& other);
  // self := self - other; other must not be self and has its old value again
  // afterwards, also on failure.
  void Subtract(TLoRational& other);
  // self := self * other; other may be self.
  void Multiply(const TLoRational& other);
  // self := self / other; other must not be self and has its old value again
  // afterwards. A zero divisor is refused by the caller, not here.
  void Divide(TLoRational& other);
  // self := self ^ exponent. Throws "有理数乗しようとした" when the exponent's
  // denominator is 2 or more, self unchanged.
  void Power(const TLoRational& exponent);
  // self := the number literal at the stream's position (optional sign,
  // digits, then "/digits" or ".digits"); the stream is left on the first
  // character after it.
  void ReadLiteral(TInputStream& stream);

  // The plain fraction: 3/4, -5, 0, 1/0.
  std::string ToText() const;
  // Mixed number: 2+1/3, -(2+1/3). Throws "0 では割れません" for 1/0.
  std::string ToMixedText() const;
  // Floating decimal, 15 significant digits, "%g" rules, the locale's decimal
  // separator. "ERROR" for 1/0; throws EOverflow beyond the double range.
  std::string ToFloatText() const;
  // Exact decimal expansion, cut after 100 characters with the CP932 ellipsis.
  // "ERROR" for 1/0.
  std::string ToDecimalText() const;

 private:
  // Reduce after ToCommonDenominator(other, g) and a sum or difference of
  // the numerators; the same result and failures as Reduce.
  void ReduceSum(const TSeisu& g);
  // Multiply by other when the cross gcds are known to be 1, as between two
  // powers of one fraction in lowest terms (Power's accumulator and base).
  // other must not be self (asserted).
  void MultiplyCoprime(const TLoRational& other);
  // Power's result when the exponent is a whole number n >= 2 and self^n
  // lies well below the capacity, where Power's steps cannot fail: then self
  // := self ^ exponent (inverted when negative) and true; false and nothing
  // changed otherwise. The exponent may be self.
  bool PowerBelowCapacity(const TLoRational& exponent, bool negative);

 public:
  TSeisu Num;
  TSeisu Den{1};
  std::int32_t Sign = 1;
};
