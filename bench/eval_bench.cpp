// Evaluation of whole expression texts by EvaluateToText beside a lean
// evaluator of the same grammar written straight on GMP's mpq_t
// (mpq_eval.h), on four generated corpora:
//   ordinary   calculator input: small literals, fractions, decimals, signs,
//              blanks, parentheses and small powers;
//   typed      what people type: 1 to 5 operators, literals up to 6 digits,
//              fractions, decimals, small powers, a few parentheses;
//   literals   literals of 20 to 100 digits;
//   large      results near 1000 digits (products and sums of fractions of
//              ~490-digit numbers, powers close to the capacity).
// Both produce the result text. Every expression of a corpus is one that
// both, and the reference evaluator of the tests, evaluate to the same text,
// so both do the same work. After the runs a table gives expressions per
// second for both and their ratio, and, when a python3 is installed, for
// Python's fractions module as well.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "expr_gen.h"
#include "gmp_eval.h"
#include "mpq_eval.h"
#include "python_fractions.h"
#include "requests.h"
#include "slow_expressions.h"

namespace {

constexpr int kCorpusSize = 2000;
constexpr std::uint64_t kSeed = 20240615;

// The reference evaluator, which knows every failure, and the lean one agree
// with the calculator on a value.
bool BothAgree(const std::string& expr) {
  const gmp_eval::Result ref = gmp_eval::Evaluate(expr);
  if (ref.status != gmp_eval::Status::kValue) return false;
  const std::string ours = EvaluateToText(expr);
  return ours == ref.Text() && mpq_eval::Evaluate(expr) == ours;
}

std::vector<std::string> FromGenerator(expr_gen::Options options) {
  expr_gen::Generator gen(kSeed, options);
  std::vector<std::string> corpus;
  for (int tries = 0; corpus.size() < kCorpusSize && tries < 50 * kCorpusSize; ++tries) {
    std::string expr = gen.Expression();
    if (BothAgree(expr)) corpus.push_back(std::move(expr));
  }
  return corpus;
}

std::vector<std::string> Large() {
  expr_gen::Generator gen(kSeed, {});
  std::vector<std::string> corpus;
  for (int tries = 0; corpus.size() < kCorpusSize && tries < 50 * kCorpusSize; ++tries) {
    const auto n = [&] { return gen.Digits(gen.Uniform(480, 495)); };
    std::string expr;
    switch (gen.Uniform(0, 2)) {
      case 0: expr = n() + "*" + n() + "-" + n() + "*" + n(); break;
      case 1: expr = n() + "/" + n() + "+" + n() + "/" + n(); break;
      default: expr = "(" + gen.Digits(3) + "/" + gen.Digits(3) + ")^" + std::to_string(gen.Uniform(300, 330)); break;
    }
    if (BothAgree(expr)) corpus.push_back(std::move(expr));
  }
  return corpus;
}

// 1 to 5 binary operators (^ among them, with exponents up to 5) between
// literals of 1 to 6 digits, a sixth of them fractions and a tenth decimals;
// now and then a sign or a parenthesised pair.
std::vector<std::string> Typed() {
  expr_gen::Generator gen(kSeed, {});
  const auto literal = [&] {
    const int n = gen.Uniform(1, 6);
    std::string s = gen.Digits(n);
    const int form = gen.Uniform(0, 99);
    if (form < 16) {
      s += "/" + gen.Digits(gen.Uniform(1, 6));
    } else if (form < 26) {
      s += "." + gen.Digits(gen.Uniform(1, 3));
    }
    return s;
  };
  std::vector<std::string> corpus;
  for (int tries = 0; corpus.size() < kCorpusSize && tries < 50 * kCorpusSize; ++tries) {
    const int operators = gen.Uniform(1, 5);
    std::string expr = gen.Chance(10) ? "-" : "";
    expr += literal();
    for (int i = 0; i < operators; ++i) {
      const int op = gen.Uniform(0, 99);
      if (op < 10) {
        expr += "^" + std::to_string(gen.Uniform(0, 5));
        continue;
      }
      expr += "+-*/"[op % 4];
      if (i + 1 < operators && gen.Chance(15)) {
        expr += "(" + literal() + "+-*/"[gen.Uniform(0, 3)] + literal() + ")";
        ++i;
      } else {
        expr += literal();
      }
    }
    if (BothAgree(expr)) corpus.push_back(std::move(expr));
  }
  return corpus;
}

const std::vector<std::string>& Corpus(int which) {
  static const std::vector<std::string> corpora[] = {
      FromGenerator({}),
      Typed(),
      FromGenerator({.maxDepth = 2,
                     .maxOperands = 2,
                     .minLiteralDigits = 20,
                     .maxLiteralDigits = 100,
                     .maxExponent = 2,
                     .quirks = false}),
      Large(),
  };
  return corpora[which];
}

const char* const kCorpusNames[] = {"ordinary", "typed", "literals", "large"};
constexpr int kCorpora = 4;

template <typename Evaluate>
void Run(benchmark::State& state, Evaluate evaluate) {
  const auto& corpus = Corpus(static_cast<int>(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(evaluate(corpus[i]));
    if (++i == corpus.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(kCorpusNames[state.range(0)]);
}

void BM_EvaluateToText(benchmark::State& state) {
  Run(state, [](const std::string& e) { return EvaluateToText(e); });
}
void BM_GmpEvaluate(benchmark::State& state) {
  Run(state, [](const std::string& e) { return mpq_eval::Evaluate(e); });
}
BENCHMARK(BM_EvaluateToText)->DenseRange(0, kCorpora - 1);
BENCHMARK(BM_GmpEvaluate)->DenseRange(0, kCorpora - 1);

void BM_SlowExpression(benchmark::State& state) {
  const SlowExpression& e = SlowExpressions()[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateToText(e.text));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(e.name);
}
BENCHMARK(BM_SlowExpression)->DenseRange(0, 4);

// The console output, and the rates kept for the closing table.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      const auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) rates_[run.report_label][run.run_name.function_name] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintTable() const {
    const std::string python = python_fractions::FindPython();
    std::printf("\n%-10s %6s %14s %14s %14s %10s %10s\n", "corpus", "size", "quotio expr/s", "GMP expr/s",
                "Python expr/s", "time/GMP", "time/Python");
    for (int c = 0; c < kCorpora; ++c) {
      const auto it = rates_.find(kCorpusNames[c]);
      if (it == rates_.end()) continue;
      const auto& r = it->second;
      const double ours = r.count("BM_EvaluateToText") ? r.at("BM_EvaluateToText") : 0;
      const double gmp = r.count("BM_GmpEvaluate") ? r.at("BM_GmpEvaluate") : 0;
      std::optional<python_fractions::Rate> py;
      if (!python.empty()) {
        std::vector<std::string> results;
        for (const auto& e : Corpus(c)) results.push_back(EvaluateToText(e));
        py = python_fractions::Measure(python, Corpus(c), results);
      }
      std::printf("%-10s %6zu %14.0f %14.0f ", kCorpusNames[c], Corpus(c).size(), ours, gmp);
      if (py) {
        std::printf("%14.0f %10.3g %10.3g", py->perSecond, ours > 0 ? gmp / ours : 0.0,
                    ours > 0 ? py->perSecond / ours : 0.0);
        if (py->left_out > 0) std::printf("  (Python timed on %d, %d without a Python form)", py->timed, py->left_out);
      } else {
        std::printf("%14s %10.3g %10s", "-", ours > 0 ? gmp / ours : 0.0, "-");
      }
      std::printf("\n");
    }
    std::printf(
        "(expressions per second of CPU time; time/X is quotio's time over X's, above 1 when X is faster; %s)\n",
        python.empty() ? "no python3 found, so no Python column" : "Python's grammar parsed before its timing");
    std::printf("\n%-30s %12s\n", "slow expression", "ms each");
    for (const auto& e : SlowExpressions()) {
      const auto it = rates_.find(e.name);
      if (it == rates_.end() || !it->second.count("BM_SlowExpression")) continue;
      std::printf("%-30s %12.3f\n", e.name, 1e3 / it->second.at("BM_SlowExpression"));
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintTable();
  benchmark::Shutdown();
  return 0;
}
