// The evaluation requests against the GMP reference evaluator on random
// expressions that stay inside the capacity, and the reference itself
// against the acceptance cases.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Messages.h"
#include "acceptance_cases.h"
#include "expr_gen.h"
#include "gmp_eval.h"
#include "lrat.h"
#include "requests.h"

namespace {

// Values of at most this many decimal digits, operands and intermediate
// results included, keep every step of the naturals far from the 1002-digit
// capacity: the largest unreduced product is then below 500 base-100 digits.
constexpr std::size_t kComparableDigits = 240;

bool Comparable(const gmp_eval::Result& r) {
  return r.status != gmp_eval::Status::kTooLarge && r.maxDigits <= kComparableDigits;
}

// The mixed number and the decimal expansion of a reference value.
std::string MixedText(const mpq_class& q) {
  const mpz_class num = abs(q.get_num());
  const mpz_class& den = q.get_den();
  const bool negative = q < 0;
  std::string s = negative ? "-" : "";
  if (den == 1 || num < den) return s + num.get_str() + (den == 1 ? "" : "/" + den.get_str());
  const mpz_class whole = num / den;
  const mpz_class rest = num % den;
  const std::string body = whole.get_str() + "+" + rest.get_str() + "/" + den.get_str();
  return negative ? s + "(" + body + ")" : body;
}

std::string DecimalText(const mpq_class& q) {
  mpz_class rest = abs(q.get_num());
  const mpz_class& den = q.get_den();
  std::string s = q < 0 ? "-" : "";
  s += mpz_class(rest / den).get_str() + ".";
  rest %= den;
  while (rest != 0) {
    if (s.size() >= 100) return s + std::string(msg::kEllipsis);
    rest *= 10;
    s += mpz_class(rest / den).get_str();
    rest %= den;
  }
  return s;
}

std::uint64_t Seed() {
  if (const char* fixed = std::getenv("QUOTIO_SEED")) return std::stoull(fixed);
  return std::random_device{}();
}

struct Corpus {
  const char* name;
  expr_gen::Options options;
  bool mutate;
};

TEST(GmpReference, RandomExpressionsGiveTheReferenceResults) {
  const std::uint64_t seed = Seed();
  SCOPED_TRACE(testing::Message() << "seed " << seed << " (replay with QUOTIO_SEED)");
  const Corpus corpora[] = {
      {"small", {}, false},
      {"small mutated", {}, true},
      {"long literals",
       {.maxDepth = 2, .maxOperands = 2, .minLiteralDigits = 10, .maxLiteralDigits = 40, .maxExponent = 2},
       false},
      {"deep", {.maxDepth = 6, .maxOperands = 2, .maxLiteralDigits = 2, .maxExponent = 4}, true},
  };
  constexpr int kPerCorpus = 1500;
  for (const auto& corpus : corpora) {
    expr_gen::Generator gen(seed, corpus.options);
    int compared = 0;
    int failures = 0;
    for (int i = 0; i < kPerCorpus; ++i) {
      const std::string expr = corpus.mutate ? gen.Mutated() : gen.Expression();
      const gmp_eval::Result ref = gmp_eval::Evaluate(expr);
      if (!Comparable(ref)) continue;
      ++compared;
      SCOPED_TRACE(testing::Message() << corpus.name << " #" << i << " [" << expr << "]");
      ASSERT_EQ(EvaluateToText(expr), ref.Text());
      if (ref.status != gmp_eval::Status::kValue) {
        ++failures;
        continue;
      }
      if (ref.value.inf != 0) continue;
      ASSERT_EQ(EvaluateToMixedText(expr), MixedText(ref.value.q));
      TLoRational x;
      StringStream s(expr + ";");
      ParseExpression(x, s);
      ASSERT_EQ(x.ToDecimalText(), DecimalText(ref.value.q));
    }
    // The corpus exercised what it is for: mostly comparable expressions,
    // with both values and failures among them.
    EXPECT_GT(compared, kPerCorpus / 2) << corpus.name;
    EXPECT_GT(failures, 0) << corpus.name;
    EXPECT_LT(failures, compared) << corpus.name;
  }
}

// The reference is only an oracle if it agrees with the independently
// computed acceptance cases wherever the capacity does not decide.
TEST(GmpReference, AgreesWithTheAcceptanceCases) {
  int compared = 0;
  for (const auto& c : acceptance::LoadCases(acceptance::CasesPath())) {
    const gmp_eval::Result ref = gmp_eval::Evaluate(c.expr);
    if (!Comparable(ref)) continue;
    ++compared;
    SCOPED_TRACE(testing::Message() << "cases.jsonl line " << c.line << " [" << c.expr << "]");
    EXPECT_EQ(ref.Text(), c.calc);
  }
  EXPECT_GT(compared, 500);
}

}  // namespace
