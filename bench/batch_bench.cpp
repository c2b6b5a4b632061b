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
#include <string>
#include <vector>

#include "Batch.h"
#include "ordinary_expressions.h"
#include "requests.h"

namespace {
constexpr int kLines = 100000;

const std::vector<std::string>& Lines() {
  static const std::vector<std::string> lines = bench::OrdinaryExpressions(kLines);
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
