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

// The input file, with the line ends of the files this form was made for.
const bench::BatchFolder& Files() {
  static const bench::BatchFolder folder(Lines(), "\r\n");
  return folder;
}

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
  const bench::BatchFolder& files = Files();
  const long before = PeakResidentKiB();
  for (auto _ : state) RunBatch({files.input, files.output});
  state.SetItemsProcessed(state.iterations() * kLines);
  state.counters["input_KiB"] = static_cast<double>(std::filesystem::file_size(files.input)) / 1024;
  state.counters["peak_rss_growth_KiB"] = static_cast<double>(PeakResidentKiB() - before);
}
BENCHMARK(BM_BatchFile)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
