// A lean evaluator of the calculator's grammar on GMP's mpq_t, the way a
// program written straight on GMP would do it: values in place, one
// temporary per pending operand, no capacity bookkeeping. It is the "GMP"
// the evaluation benchmark measures against; the reference evaluator of the
// tests (arith/tests/gmp_eval.h) also notes the size of every intermediate,
// which costs it products of its own.
//
// It knows nothing of the capacity nor of the zero-denominator value, and
// gives up (nullopt) on any failure: the benchmark only times expressions
// that it and the calculator evaluate to the same text.
#pragma once

#include <gmp.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mpq_eval {

namespace detail {

struct GiveUp {};

// An mpq_t for the life of the object.
class Rational {
 public:
  Rational() { mpq_init(q); }
  ~Rational() { mpq_clear(q); }
  Rational(const Rational&) = delete;
  Rational& operator=(const Rational&) = delete;
  mpq_t q;
};

class Evaluator {
 public:
  explicit Evaluator(std::string_view text) : text_(text) {}

  // The value of the whole text, which must be one expression.
  void Run(mpq_t x) {
    Expression(x);
    SkipBlanks();
    if (pos_ != text_.size()) throw GiveUp{};
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  // The next character after blanks, not consumed; 0 at the end.
  char Peek() {
    SkipBlanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void Expression(mpq_t x) {
    Term(x);
    for (char c = Peek(); c == '+' || c == '-'; c = Peek()) {
      ++pos_;
      Rational right;
      Term(right.q);
      if (c == '+') {
        mpq_add(x, x, right.q);
      } else {
        mpq_sub(x, x, right.q);
      }
    }
  }

  void Term(mpq_t x) {
    Factor(x);
    for (char c = Peek(); c == '*' || c == '/'; c = Peek()) {
      ++pos_;
      Rational right;
      Factor(right.q);
      if (c == '*') {
        mpq_mul(x, x, right.q);
      } else {
        if (mpq_sgn(right.q) == 0) throw GiveUp{};
        mpq_div(x, x, right.q);
      }
    }
  }

  void Factor(mpq_t x) {
    const char c = Peek();
    const bool negate = c == '-';
    if (c == '-' || c == '+') ++pos_;
    Primary(x);
    if (Peek() == '^') {
      ++pos_;
      Rational exponent;
      Factor(exponent.q);
      Power(x, exponent.q);
    }
    if (negate) mpq_neg(x, x);
  }

  void Power(mpq_t x, const mpq_t exponent) {
    if (mpz_cmp_ui(mpq_denref(exponent), 1) != 0 || !mpz_fits_slong_p(mpq_numref(exponent))) throw GiveUp{};
    const long n = mpz_get_si(mpq_numref(exponent));
    const unsigned long e = static_cast<unsigned long>(n < 0 ? -n : n);
    mpz_pow_ui(mpq_numref(x), mpq_numref(x), e);
    mpz_pow_ui(mpq_denref(x), mpq_denref(x), e);
    if (n < 0) {
      if (mpq_sgn(x) == 0) throw GiveUp{};
      mpq_inv(x, x);
    }
  }

  void Primary(mpq_t x) {
    if (Peek() != '(') {
      Literal(x);
      return;
    }
    ++pos_;
    Expression(x);
    if (Peek() != ')') throw GiveUp{};
    ++pos_;
  }

  // Digits from pos_ on into z; returns how many.
  std::size_t Digits(mpz_t z) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    if (pos_ == start) throw GiveUp{};
    digits_.assign(text_, start, pos_ - start);
    mpz_set_str(z, digits_.c_str(), 10);
    return pos_ - start;
  }

  void Literal(mpq_t x) {
    const char c = Peek();
    const bool negative = c == '-';
    if (c == '-' || c == '+') ++pos_;
    Digits(mpq_numref(x));
    const bool digitFollows = pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]);
    if (digitFollows && text_[pos_] == '/') {
      ++pos_;
      Digits(mpq_denref(x));
      if (mpz_sgn(mpq_denref(x)) == 0) throw GiveUp{};
      mpq_canonicalize(x);
    } else if (digitFollows && text_[pos_] == '.') {
      ++pos_;
      Rational fraction;
      const std::size_t places = Digits(mpq_numref(fraction.q));
      mpz_ui_pow_ui(mpq_denref(x), 10, places);
      mpz_mul(mpq_numref(x), mpq_numref(x), mpq_denref(x));
      mpz_add(mpq_numref(x), mpq_numref(x), mpq_numref(fraction.q));
      mpq_canonicalize(x);
    } else {
      mpz_set_ui(mpq_denref(x), 1);
    }
    if (negative) mpq_neg(x, x);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string digits_;
};

}  // namespace detail

// The value of expr as GMP writes it ("-3/4", "5"), or nullopt when expr is
// not a plain expression with a value.
inline std::optional<std::string> Evaluate(std::string_view expr) {
  try {
    detail::Rational x;
    detail::Evaluator(expr).Run(x.q);
    std::string text(mpz_sizeinbase(mpq_numref(x.q), 10) + mpz_sizeinbase(mpq_denref(x.q), 10) + 3, '\0');
    mpq_get_str(text.data(), 10, x.q);
    text.resize(text.find('\0'));
    return text;
  } catch (const detail::GiveUp&) {
    return std::nullopt;
  }
}

}  // namespace mpq_eval
