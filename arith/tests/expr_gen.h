// Random expression texts in the calculator's grammar, for the comparison
// with the GMP reference evaluator and for the evaluation benchmark.
// Header-only so that the tests and the benchmarks share it.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace expr_gen {

struct Options {
  int maxDepth = 3;     // nested parentheses
  int maxOperands = 3;  // terms per expression, factors per term
  int minLiteralDigits = 1;
  int maxLiteralDigits = 4;
  int maxExponent = 3;  // exponents are small, mostly integers
  bool quirks = true;   // blanks, signs, fraction and decimal literals,
                        // zero denominators, rational exponents
};

class Generator {
 public:
  Generator(std::uint64_t seed, Options options) : rng_(seed), o_(options) {}

  // A well-formed expression (it may still fail: a zero divisor, a rational
  // exponent, a value beyond the capacity).
  std::string Expression() {
    std::string s;
    Expr(s, o_.maxDepth);
    return s;
  }

  // A well-formed expression with one to three random edits: characters
  // deleted, inserted or the text cut short.
  std::string Mutated() {
    std::string s = Expression();
    static constexpr std::string_view kInserts = "()+-*/^.;# 0123456789\tx";
    const int edits = Uniform(1, 3);
    for (int i = 0; i < edits && !s.empty(); ++i) {
      const auto at = static_cast<std::size_t>(Uniform(0, static_cast<int>(s.size()) - 1));
      switch (Uniform(0, 2)) {
        case 0: s.erase(at, 1); break;
        case 1:
          s.insert(at, 1, kInserts[static_cast<std::size_t>(Uniform(0, static_cast<int>(kInserts.size()) - 1))]);
          break;
        default: s.resize(at); break;
      }
    }
    return s;
  }

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Uniform(0, 99) < percent; }

  // n random decimal digits, the first one not 0 (unless n is 1).
  std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Uniform(i == 0 && n > 1 ? 1 : 0, 9));
    return s;
  }

 private:
  void Blank(std::string& s) {
    if (o_.quirks && Chance(15)) s += Chance(80) ? " " : "  ";
  }

  void Expr(std::string& s, int depth) {
    const int terms = Uniform(1, o_.maxOperands);
    for (int i = 0; i < terms; ++i) {
      if (i > 0) {
        Blank(s);
        s += Chance(50) ? '+' : '-';
      }
      Term(s, depth);
    }
  }

  void Term(std::string& s, int depth) {
    const int factors = Uniform(1, o_.maxOperands);
    for (int i = 0; i < factors; ++i) {
      if (i > 0) {
        Blank(s);
        s += Chance(50) ? '*' : '/';
      }
      Factor(s, depth);
    }
  }

  void Factor(std::string& s, int depth) {
    Blank(s);
    if (o_.quirks && Chance(15)) s += Chance(60) ? '-' : '+';
    Primary(s, depth);
    if (Chance(15)) {
      Blank(s);
      s += '^';
      Exponent(s);
    }
  }

  void Exponent(std::string& s) {
    Blank(s);
    if (o_.quirks && Chance(5)) {
      s += Chance(50) ? "(1/2)" : "0.5";
      return;
    }
    if (o_.quirks && Chance(25)) s += '-';
    s += std::to_string(Uniform(0, o_.maxExponent));
  }

  void Primary(std::string& s, int depth) {
    Blank(s);
    if (depth > 0 && Chance(25)) {
      s += '(';
      Expr(s, depth - 1);
      Blank(s);
      s += ')';
      return;
    }
    Literal(s);
  }

  void Literal(std::string& s) {
    const int n = Uniform(o_.minLiteralDigits, o_.maxLiteralDigits);
    if (o_.quirks && Chance(5)) s += '-';  // the literal's own sign
    if (o_.quirks && Chance(3)) s += '0';  // a leading zero
    s += Digits(n);
    if (!o_.quirks) return;
    const int form = Uniform(0, 99);
    if (form < 15) {
      s += '/';
      s += Chance(3) ? "0" : Digits(Uniform(1, n));
    } else if (form < 25) {
      s += '.';
      s += Digits(Uniform(1, 3));
    }
  }

  std::mt19937_64 rng_;
  Options o_;
};

}  // namespace expr_gen
