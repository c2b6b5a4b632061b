// The general floating format of the calculator ("%g" at 15 significant
// digits), produced from the exact decimal value of the double so that it
// does not depend on the C library's formatting.
#pragma once

#include <string>

// The decimal separator of the user's locale (LC_NUMERIC), read now. A
// separator that is not a single ASCII punctuation byte (empty, multibyte,
// a digit or letter) cannot stand in a CP932 result text that the
// calculator reads back, so "." is used instead.
char LocaleDecimalSeparator();

// x (finite, not negative) written in the general format:
// 1. x is rounded to 15 significant digits by its exact decimal value: a
//    following digit of 5 or more rounds up. Trailing zeros are dropped,
//    leaving d1..dk with x = 0.d1...dk * 10^e.
// 2. Zero is "0".
// 3. -3 <= e <= 15: fixed notation, e.g. 0.0001, 0.125, 999999999999999.
// 4. Otherwise d1, then separator and d2..dk when k > 1, then 'E', a '-' when
//    e - 1 is negative (never a '+'), and |e - 1| without leading zeros:
//    1E-5, 1.5E-5, 1E15, 1.15292150460685E18.
std::string FormatGeneral(double x, char separator);
