// The batch mode over 100 000 ordinary expressions, file to file, beside the
// bare evaluation of the same lines in memory: the difference is what the
// reading, writing and line handling cost. The peak resident size is
// reported too, as the batch streams and should not grow with the file.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Batch.h"
#include "requests.h"

namespace {
constexpr int kLines = 100000;

// Sums, products, quotients, decimals and small powers of small numbers,
// from a fixed seed so every run measures the same work.
std::vector<std::string> OrdinaryExpressions() {
  std::mt19937 rng(20240601);
  std::uniform_int_distribution<int> n(1, 9999), small(1, 12), kind(0, 5);
  std::vector<std::string> lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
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

const std::vector<std::string>& Lines() {
  static const std::vector<std::string> lines = OrdinaryExpressions();
  return lines;
}

// A temporary directory with the input file, removed at exit.
struct BatchFiles {
  std::filesystem::path dir;
  std::string input, output;
  BatchFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quotio-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    input = (dir / "in.txt").string();
    output = (dir / "out.txt").string();
    std::ofstream in(input, std::ios::binary);
    for (const auto& line : Lines()) in << line << "\r\n";
  }
  ~BatchFiles() { std::filesystem::remove_all(dir); }
};

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_BareEvaluation(benchmark::State& state) {
  const auto& lines = Lines();
  for (auto _ : state) {
    for (const auto& line : lines) benchmark::DoNotOptimize(EvaluateToText(line));
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_BareEvaluation)->Unit(benchmark::kMillisecond);

void BM_BatchFile(benchmark::State& state) {
  static const BatchFiles files;
  const long before = PeakResidentKiB();
  for (auto _ : state) RunBatch({files.input, files.output});
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["input_KiB"] = static_cast<double>(std::filesystem::file_size(files.input)) / 1024;
  state.counters["peak_rss_growth_KiB"] = static_cast<double>(PeakResidentKiB() - before);
}
BENCHMARK(BM_BatchFile)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
