// The lines the batch benchmarks feed quotio: sums, products, quotients,
// decimals and small powers of small numbers, from a fixed seed so every run
// measures the same work.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace bench {

inline std::vector<std::string> OrdinaryExpressions(int count) {
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<int> n(1, 9999), small(1, 12), kind(0, 5);
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto a = std::to_string(n(rng)), b = std::to_string(n(rng)), c = std::to_string(n(rng)),
               d = std::to_string(n(rng)), e = std::to_string(small(rng));
    switch (kind(rng)) {
      case 0: lines.push_back(a + "/" + b + "+" + c + "/" + d); break;
      case 1: lines.push_back(a + "*" + b + "-" + c); break;
      case 2: lines.push_back("(" + a + "/" + b + ")^" + e); break;
      case 3: lines.push_back(a + "." + b + "*" + c + "/" + d); break;
      case 4: lines.push_back("(" + a + "-" + b + ")/(" + c + "+" + d + ")"); break;
      default: lines.push_back("1/" + a + "-1/" + b + "+" + e + "^3"); break;
    }
  }
  return lines;
}

}  // namespace bench
