// The slowest single expressions found inside the capacity: what one Enter
// can cost. Shared by the evaluation benchmark and the window's.
#pragma once

#include <string>
#include <vector>

// A power walks every bit of its exponent, squaring the base each time, so a 1002-digit exponent on a base whose powers stay small (1, -1, 0,
// the 1/0 value) is the longest loop; a decimal literal of 998 places is read
// digit by digit; a sum of fractions with 500-digit denominators needs the
// largest gcds that fit.
struct SlowExpression {
  const char* name;
  std::string text;
};
inline const std::vector<SlowExpression>& SlowExpressions() {
  static const std::vector<SlowExpression> list = [] {
    const std::string nines(1002, '9');
    std::string digits;
    for (int i = 0; i < 998; ++i) digits += static_cast<char>('1' + i * 7 % 9);  // over 10^998, still reducible
    const auto big = [](int n, char d) {
      return std::string(1, '9') + std::string(static_cast<std::size_t>(n - 1), d);
    };
    return std::vector<SlowExpression>{
        {"(-1)^(10^1002-1)", "(-1)^" + nines},
        {"(0^-1)^(10^1002-1)", "(0^-1)^" + nines},
        {"998-digit decimal", "0." + digits},
        {"sum of 500-digit fractions", big(499, '3') + "/" + big(500, '1') + "+" + big(499, '7') + "/" + big(500, '2')},
        {"(999/997)^333", "(999/997)^333"},
    };
  }();
  return list;
}
