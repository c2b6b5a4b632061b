// Our base-100 naturals and rationals beside the same operations in GMP, on
// the same values, so that the ratio can be read from one run:
//   Product   250 x 250 base-100 digits
//   DivMod    500 by 250 digits
//   Gcd       two 500-digit values
//   Add       two fractions with coprime denominators of about 450 decimal
//             digits (225 base-100 digits), so that the common denominator,
//             about 900 decimal digits, stays within the capacity.
#include <benchmark/benchmark.h>
#include <gmpxx.h>

#include <random>
#include <string>

#include "lrat.h"
#include "tabai.h"

namespace {

std::mt19937_64& Engine() {
  static std::mt19937_64 rng(20240601);
  return rng;
}

// A random natural of exactly `digits` base-100 digits, as decimal text.
std::string RandomDecimal(int digits) {
  std::uniform_int_distribution<int> digit(0, 99), top(10, 99);
  std::string s = std::to_string(top(Engine()));
  for (int i = 1; i < digits; ++i) {
    const int d = digit(Engine());
    s += static_cast<char>('0' + d / 10);
    s += static_cast<char>('0' + d % 10);
  }
  return s;
}

TSeisu Nat(const std::string& decimal) {
  StringStream s(decimal + ";");
  TSeisu x;
  x.ReadFrom(s);
  return x;
}

TLoRational Rat(const std::string& literal) {
  StringStream s(literal + ";");
  TLoRational r;
  r.ReadLiteral(s);
  return r;
}

void BM_Product_Ours(benchmark::State& state) {
  const TSeisu a = Nat(RandomDecimal(250)), b = Nat(RandomDecimal(250));
  TSeisu p;
  for (auto _ : state) {
    p.Product(a, b);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_Product_Ours);

void BM_Product_Gmp(benchmark::State& state) {
  const mpz_class a(RandomDecimal(250)), b(RandomDecimal(250));
  mpz_class p;
  for (auto _ : state) {
    mpz_mul(p.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    benchmark::DoNotOptimize(p.get_mpz_t());
  }
}
BENCHMARK(BM_Product_Gmp);

void BM_DivMod_Ours(benchmark::State& state) {
  const TSeisu a = Nat(RandomDecimal(500)), b = Nat(RandomDecimal(250));
  TSeisu q, r;
  for (auto _ : state) {
    q.DivMod(a, b, r);
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DivMod_Ours);

void BM_DivMod_Gmp(benchmark::State& state) {
  const mpz_class a(RandomDecimal(500)), b(RandomDecimal(250));
  mpz_class q, r;
  for (auto _ : state) {
    mpz_tdiv_qr(q.get_mpz_t(), r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    benchmark::DoNotOptimize(q.get_mpz_t());
    benchmark::DoNotOptimize(r.get_mpz_t());
  }
}
BENCHMARK(BM_DivMod_Gmp);

void BM_Gcd_Ours(benchmark::State& state) {
  const TSeisu a = Nat(RandomDecimal(500)), b = Nat(RandomDecimal(500));
  TSeisu g;
  for (auto _ : state) {
    g.Gcd(a, b);
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_Gcd_Ours)->Unit(benchmark::kMicrosecond);

void BM_Gcd_Gmp(benchmark::State& state) {
  const mpz_class a(RandomDecimal(500)), b(RandomDecimal(500));
  mpz_class g;
  for (auto _ : state) {
    mpz_gcd(g.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    benchmark::DoNotOptimize(g.get_mpz_t());
  }
}
BENCHMARK(BM_Gcd_Gmp)->Unit(benchmark::kMicrosecond);

// Two proper fractions in lowest terms whose denominators are coprime:
// the denominators are a random 225-digit value ending in 1 and that value
// plus 2 (odd neighbours share no factor), the numerators a little smaller.
struct FractionPair {
  std::string a, b;
};

const FractionPair& Fractions() {
  static const FractionPair pair = [] {
    const mpz_class d1(RandomDecimal(225) + "1");  // 451 decimal digits
    const mpz_class d2 = d1 + 2;
    mpz_class n1(RandomDecimal(224)), n2(RandomDecimal(224));
    while (gcd(n1, d1) != 1) ++n1;
    while (gcd(n2, d2) != 1) ++n2;
    return FractionPair{n1.get_str() + "/" + d1.get_str(), n2.get_str() + "/" + d2.get_str()};
  }();
  return pair;
}

void BM_RationalAdd_Ours(benchmark::State& state) {
  const TLoRational a = Rat(Fractions().a), b = Rat(Fractions().b);
  TLoRational sum;
  for (auto _ : state) {
    sum.Assign(a);
    sum.Add(b);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RationalAdd_Ours)->Unit(benchmark::kMicrosecond);

void BM_RationalAdd_Gmp(benchmark::State& state) {
  const mpq_class a(Fractions().a), b(Fractions().b);
  mpq_class sum;
  for (auto _ : state) {
    mpq_add(sum.get_mpq_t(), a.get_mpq_t(), b.get_mpq_t());
    benchmark::DoNotOptimize(sum.get_mpq_t());
  }
}
BENCHMARK(BM_RationalAdd_Gmp)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
