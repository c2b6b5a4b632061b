// The lines the batch benchmarks feed quotio: sums, products, quotients,
// decimals and small powers of small numbers, from a fixed seed so every run
// measures the same work; and the temporary folder their input file is in.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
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

// A temporary folder with the input file `in.txt` (the lines, each ended by
// `lineEnd`) and the name `out.txt` for the output; removed at exit.
struct BatchFolder {
  std::filesystem::path dir;
  std::string input, output;
  BatchFolder(const std::vector<std::string>& lines, std::string_view lineEnd) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quotio-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    input = (dir / "in.txt").string();
    output = (dir / "out.txt").string();
    std::ofstream in(input, std::ios::binary);
    for (const std::string& line : lines) in << line << lineEnd;
  }
  ~BatchFolder() { std::filesystem::remove_all(dir); }
  BatchFolder(const BatchFolder&) = delete;
  BatchFolder& operator=(const BatchFolder&) = delete;
};

}  // namespace bench
