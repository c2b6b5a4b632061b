// Conversions between decimal digit text and binary 64-bit limbs (least
// significant first), for the naturals' reading and writing. Both work in
// chunks of 19 decimal digits, the most that fit a limb, and give exactly
// what GMP's mpn_set_str and mpn_get_str give, with less work at the sizes
// the naturals have (up to about 1000 digits): eight digits at a time are
// read and checked in one word, and the writing divides by cached powers of
// 10^19 and writes two digits per step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace decimal_limbs {

using Limb = std::uint64_t;

// The index of the first character at or after i, and before end, that is
// not a decimal digit; end when there is none.
std::size_t DigitRunEnd(const char* text, std::size_t i, std::size_t end);

// limbs := the number whose decimal digits ('0'..'9', most significant
// first, leading zeros allowed) are digits[0..count), count >= 1 (asserted). Returns
// its size in limbs, the top one non-zero (0 for zero). limbs must have room
// for count / 19 + 1 limbs.
int FromDecimal(Limb* limbs, const char* digits, int count);

// The most limbs ToDecimal takes.
constexpr int kMaxLimbs = 56;

// Characters ToDecimal writes for a value of `size` limbs: whole chunks of
// 19 for at least as many decimal digits as such a value can have
// (log10(2) < 0.30103).
constexpr int DecimalRoom(int size) { return (size * 64 * 30103 / 100000 + 1 + 18) / 19 * 19; }

// Writes the decimal digits of x[0..size) (1 <= size <= kMaxLimbs,
// x[size - 1] non-zero; asserted) into room[0..DecimalRoom(size)), with leading zeros,
// and returns the index of the first significant digit.
int ToDecimal(const Limb* x, int size, char* room);

}  // namespace decimal_limbs
