// The reference rationals for the tests: TLoRational's arithmetic step for
// step as documented (every Reduce, every gcd, every division), over the
// reference naturals. The fast rationals are compared with it.
#pragma once

#include <cstdint>
#include <string>

#include "Stream.h"
#include "literal_tabai.h"
#include "lrat.h"  // TLoRationalException

class LiteralRational {
 public:
  explicit LiteralRational(std::int32_t num = 0, std::int32_t den = 1);

  void Assign(const LiteralRational& other);
  void Clear();
  bool IsZero() const { return Num.IsZero(); }
  void Invert();
  void Reduce();
  void ToCommonDenominator(LiteralRational& other);
  void Add(const LiteralRational& other);
  void AddMagnitude(const LiteralRational& other);
  void SubtractMagnitude(const LiteralRational& other);
  void Subtract(LiteralRational& other);
  void Multiply(const LiteralRational& other);
  void Divide(LiteralRational& other);
  void Power(const LiteralRational& exponent);
  void ReadLiteral(TInputStream& stream);
  std::string ToText() const;

  LiteralSeisu Num;
  LiteralSeisu Den{1};
  std::int32_t Sign = 1;
};
