// A reference evaluator of the calculator's expression grammar on GMP
// rationals, for tests and benchmarks only. It models the grammar's quirks
// (literal precedence, one sign per factor plus one per literal, the places
// where the end of the text is absorbed), the zero-denominator value 1/0 and
// every evaluator message, but not the 1002-digit capacity of the naturals:
// instead it reports the largest numerator or denominator it met, so that a
// comparison can keep to expressions that stay inside the capacity.
//
// Header-only so that the tests and the benchmarks share it.
#pragma once

#include <gmpxx.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "Eval.h"
#include "Messages.h"

namespace gmp_eval {

// A rational, or the zero-denominator value: inf = +1 or -1 stands for 1/0
// and -1/0 (q is then unused).
struct Value {
  mpq_class q;
  int inf = 0;
};

enum class Status {
  kValue,     // value holds the result
  kFailure,   // message holds the failure text
  kTooLarge,  // a value grew far beyond the capacity; evaluation abandoned
};

struct Result {
  Status status = Status::kValue;
  Value value;
  std::string message;
  // The most decimal digits of any numerator or denominator met, literals
  // (before reduction) and intermediate values included.
  std::size_t maxDigits = 0;

  // What EvaluateToText gives when the capacity was not the issue.
  std::string Text() const {
    if (status != Status::kValue) return message;
    if (value.inf != 0) return value.inf < 0 ? "-1/0" : "1/0";
    return value.q.get_str();
  }
};

namespace detail {

// Beyond this many digits the reference gives up (kTooLarge).
constexpr std::size_t kGiveUpDigits = 4000;

struct Failure {
  std::string_view message;
};
struct EndOfText {};
struct TooLarge {};

class Evaluator {
 public:
  explicit Evaluator(std::string_view expr) : text_(std::string(expr) + ";") {}

  Result Run() {
    Result r;
    try {
      r.value = Expression();
    } catch (const Failure& f) {
      r.status = Status::kFailure;
      r.message = f.message;
    } catch (const EndOfText&) {
      r.status = Status::kFailure;
      r.message = msg::kEndOfStream;
    } catch (const TooLarge&) {
      r.status = Status::kTooLarge;
    }
    r.maxDigits = maxDigits_;
    return r;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Next() {
    if (AtEnd()) throw EndOfText{};
    return text_[pos_++];
  }
  char NextNonBlank() {
    char c = Next();
    while (c == ' ') c = Next();
    return c;
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void Note(const mpz_class& z) {
    const std::size_t d = mpz_sizeinbase(z.get_mpz_t(), 10);
    maxDigits_ = std::max(maxDigits_, d);
    if (d > kGiveUpDigits) throw TooLarge{};
  }
  void Note(const Value& v) {
    if (v.inf != 0) return;
    Note(v.q.get_num());
    Note(v.q.get_den());
  }

  // Runs body; an end of text inside it ends the loop it belongs to.
  template <typename Body>
  static bool EndsQuietly(Body body) {
    try {
      body();
      return false;
    } catch (const EndOfText&) {
      return true;
    }
  }

  Value Expression() {
    Value x = Term();
    EndsQuietly([&] {
      for (;;) {
        const char c = Next();
        if (c == ' ') continue;
        if (c != '+' && c != '-') {
          --pos_;
          return;
        }
        Value right = Term();
        x = Add(x, c == '+' ? right : Negate(right));
      }
    });
    return x;
  }

  Value Term() {
    Value x = Factor();
    EndsQuietly([&] {
      for (;;) {
        const char c = Next();
        if (c == ' ') continue;
        if (c != '*' && c != '/') {
          --pos_;
          return;
        }
        Value right = Factor();
        if (c == '*') {
          x = Multiply(x, right);
        } else {
          if (right.inf == 0 && right.q == 0) throw Failure{msg::kZeroDenominator};
          x = Divide(x, right);
        }
      }
    });
    return x;
  }

  Value Factor() {
    char c;
    try {
      c = NextNonBlank();
    } catch (const EndOfText&) {
      throw Failure{msg::kNoTerm};
    }
    const bool negate = c == '-';
    if (c != '+' && c != '-') --pos_;
    Value x = Primary();
    bool power = false;
    const bool ended = EndsQuietly([&] { power = NextNonBlank() == '^'; });
    if (ended || !power) --pos_;
    if (power) {
      Deeper level(*this);
      Value exponent = Factor();
      x = Power(x, exponent);
    }
    return negate ? Negate(x) : x;
  }

  Value Primary() {
    char c;
    try {
      c = NextNonBlank();
    } catch (const EndOfText&) {
      throw Failure{msg::kNoTerm};
    }
    if (c != '(') {
      --pos_;
      return Number();
    }
    Deeper level(*this);
    Value x = Expression();
    try {
      c = NextNonBlank();
    } catch (const EndOfText&) {
      throw Failure{msg::kParenMismatch};
    }
    if (c != ')') throw Failure{msg::kParenMismatch};
    return x;
  }

  Value Number() {
    try {
      NextNonBlank();
    } catch (const EndOfText&) {
      throw Failure{msg::kNoNumber};
    }
    --pos_;
    return Literal();
  }

  // Digits from pos_ on as a natural; pos_ ends on the first non-digit. The
  // digits must run up to a non-digit: the text ending right after them is
  // the end-of-text failure (the caller decides whether it is absorbed).
  mpz_class Digits() {
    const std::size_t start = pos_;
    while (!AtEnd() && IsDigit(text_[pos_])) ++pos_;
    mpz_class z(std::string(text_, start, pos_ - start), 10);
    Note(z);
    return z;
  }

  Value Literal() {
    if (AtEnd()) throw EndOfText{};
    char c = text_[pos_];
    if (c != '+' && c != '-' && !IsDigit(c)) throw Failure{msg::kNoNumber};
    const bool negative = c == '-';
    if (!IsDigit(c)) ++pos_;
    // Whatever stands before the first digit is skipped.
    while (!AtEnd() && !IsDigit(text_[pos_])) ++pos_;
    if (AtEnd()) throw EndOfText{};
    mpz_class num = Digits();
    if (AtEnd()) throw EndOfText{};
    mpz_class den = 1;
    c = text_[pos_++];
    const bool digitFollows = !AtEnd() && IsDigit(text_[pos_]);
    if (c == '/' && digitFollows) {
      den = Digits();
    } else if (c == '.' && digitFollows) {
      const std::size_t start = pos_;
      mpz_class fraction = Digits();
      mpz_ui_pow_ui(den.get_mpz_t(), 10, pos_ - start);
      num = num * den + fraction;
      Note(num);
      Note(den);
    } else if (!AtEnd() || (c != '/' && c != '.')) {
      --pos_;
    }
    if (den == 0) throw Failure{msg::kZeroDenominator};
    Value v;
    v.q = mpq_class(num, den);
    v.q.canonicalize();
    if (negative) v.q = -v.q;
    return v;
  }

  static Value Negate(Value v) {
    if (v.inf != 0) {
      v.inf = -v.inf;
    } else {
      v.q = -v.q;
    }
    return v;
  }

  Value Add(const Value& a, const Value& b) {
    if (a.inf != 0 && b.inf != 0) throw Failure{msg::kDivideByZero};
    if (a.inf != 0) return a;
    if (b.inf != 0) return b;
    Value r;
    r.q = a.q + b.q;
    // The sum is formed over the common denominator before it is reduced.
    Note(a.q.get_num() * b.q.get_den());
    Note(b.q.get_num() * a.q.get_den());
    Note(r);
    return r;
  }

  Value Multiply(const Value& a, const Value& b) {
    const bool aZero = a.inf == 0 && a.q == 0;
    const bool bZero = b.inf == 0 && b.q == 0;
    if ((a.inf != 0 && bZero) || (b.inf != 0 && aZero)) throw Failure{msg::kDivideByZero};
    Value r;
    if (a.inf != 0 || b.inf != 0) {
      r.inf = Sign(a) * Sign(b);
      return r;
    }
    r.q = a.q * b.q;
    Note(r);
    return r;
  }

  Value Divide(const Value& a, const Value& b) {
    if (b.inf != 0) {
      if (a.inf != 0) throw Failure{msg::kDivideByZero};
      return Value{};
    }
    if (a.inf != 0) {
      Value r;
      r.inf = a.inf * sgn(b.q);
      return r;
    }
    Value r;
    r.q = a.q / b.q;
    Note(r);
    return r;
  }

  static int Sign(const Value& v) { return v.inf != 0 ? v.inf : sgn(v.q); }

  Value Power(const Value& base, const Value& exponent) {
    mpz_class n;
    if (exponent.inf != 0) {
      n = exponent.inf;  // 1/0 passes as an exponent and its numerator counts
    } else {
      if (exponent.q.get_den() != 1) throw Failure{msg::kRationalPower};
      n = exponent.q.get_num();
    }
    Value r;
    if (n == 0) {
      r.q = 1;
      return r;
    }
    const bool odd = mpz_odd_p(n.get_mpz_t()) != 0;
    const bool negative = n < 0;
    if (base.inf != 0) {
      if (negative) return r;  // 0
      r.inf = odd ? base.inf : 1;
      return r;
    }
    if (base.q == 0) {
      if (negative) r.inf = 1;
      return r;
    }
    const mpz_class magnitude = abs(n);
    if (abs(base.q) == 1) {
      r.q = odd ? base.q : mpq_class(1);
      return r;
    }
    // |base| != 1: the result has at least |n| / 4 digits.
    const std::size_t baseDigits =
        std::max(mpz_sizeinbase(base.q.get_num().get_mpz_t(), 2), mpz_sizeinbase(base.q.get_den().get_mpz_t(), 2));
    if (magnitude > 4 * kGiveUpDigits || (baseDigits - 1) * magnitude.get_ui() > 4 * kGiveUpDigits) {
      throw TooLarge{};
    }
    const unsigned long e = magnitude.get_ui();
    mpz_class num, den;
    mpz_pow_ui(num.get_mpz_t(), base.q.get_num().get_mpz_t(), e);
    mpz_pow_ui(den.get_mpz_t(), base.q.get_den().get_mpz_t(), e);
    if (negative) {
      std::swap(num, den);
      if (den < 0) {
        den = -den;
        num = -num;
      }
    }
    r.q = mpq_class(num, den);
    Note(r);
    return r;
  }

  // One level of nesting ('(' or '^'), refused beyond the evaluator's limit.
  class Deeper {
   public:
    explicit Deeper(Evaluator& e) : e_(e) {
      if (e_.nesting_ >= kMaxNesting) throw Failure{msg::kTooComplex};
      ++e_.nesting_;
    }
    ~Deeper() { --e_.nesting_; }
    Deeper(const Deeper&) = delete;
    Deeper& operator=(const Deeper&) = delete;

   private:
    Evaluator& e_;
  };

  const std::string text_;
  std::size_t pos_ = 0;
  std::size_t maxDigits_ = 0;
  int nesting_ = 0;
};

}  // namespace detail

// Evaluates expr with ";" appended, as the evaluation requests do.
inline Result Evaluate(std::string_view expr) { return detail::Evaluator(expr).Run(); }

}  // namespace gmp_eval
