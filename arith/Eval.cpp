#include "Eval.h"

#include "Messages.h"

// The temporaries that hold a right operand or an exponent (about 1 KB each)
// live in the small helpers below, which run only when an operator has been
// read. So the frames that every level of nesting passes through carry no
// value of their own, and a value is on the stack only while it is pending.

namespace {

// Open parentheses plus pending exponents of the evaluation running on this
// thread. Every level is left again on every path, so nothing outlives a call.
thread_local int tNesting = 0;

// One level of nesting for as long as it lives; refuses to go deeper than
// kMaxNesting.
class NestingLevel {
 public:
  NestingLevel() {
    if (tNesting >= kMaxNesting) throw TEvalException(msg::kTooComplex);
    ++tNesting;
  }
  ~NestingLevel() { --tNesting; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
};

// c := Next; while c is a blank (the space only), c := Next. Consumes the
// blanks and the first other character, which it returns.
char SkipBlanks(TInputStream& s) {
  char c = s.Next();
  while (c == ' ') c = s.Next();
  return c;
}

// x := x + term or x - term, the term read after the operator op.
[[gnu::noinline]] void ApplyTerm(TLoRational& x, TInputStream& s, char op) {
  TLoRational right;
  ParseTerm(right, s);
  if (op == '+') {
    x.Add(right);
  } else {
    x.Subtract(right);
  }
}

// x := x * factor or x / factor, the factor read after the operator op.
[[gnu::noinline]] void ApplyFactor(TLoRational& x, TInputStream& s, char op) {
  TLoRational right;
  ParseFactor(right, s);
  if (op == '*') {
    x.Multiply(right);
    return;
  }
  if (right.IsZero()) throw TEvalException(msg::kZeroDenominator);
  x.Divide(right);
}

// x := x ^ exponent, the exponent factor read after the '^'.
[[gnu::noinline]] void ApplyExponent(TLoRational& x, TInputStream& s) {
  NestingLevel level;
  TLoRational exponent;
  ParseFactor(exponent, s);
  x.Power(exponent);
}

// x := the expression after a '(' and its closing ')'.
[[gnu::noinline]] void ParseParenthesised(TLoRational& x, TInputStream& s) {
  NestingLevel level;
  ParseExpression(x, s);
  char c;
  try {
    c = SkipBlanks(s);
  } catch (const TStreamException&) {
    throw TEvalException(msg::kParenMismatch);
  }
  if (c != ')') throw TEvalException(msg::kParenMismatch);
}

}  // namespace

void ParseExpression(TLoRational& x, TInputStream& s) {
  ParseTerm(x, s);
  try {
    // Blanks are passed over; ';' and every character outside the set end
    // the expression and are stepped back over.
    for (char c = s.Next();; c = s.Next()) {
      if (c == '+' || c == '-') {
        ApplyTerm(x, s, c);
      } else if (c != ' ') {
        break;
      }
    }
    s.Back();
  } catch (const TStreamException&) {
    // The text ended, possibly inside a right operand: that operation is
    // dropped, x keeps the value before it, and nothing is stepped back.
  }
}

void ParseTerm(TLoRational& x, TInputStream& s) {
  ParseFactor(x, s);
  try {
    for (char c = s.Next();; c = s.Next()) {
      if (c == '*' || c == '/') {
        ApplyFactor(x, s, c);
      } else if (c != ' ') {
        break;
      }
    }
    s.Back();
  } catch (const TStreamException&) {
    // As in ParseExpression: the term ends with the value read so far.
  }
}

void ParseFactor(TLoRational& x, TInputStream& s) {
  char c;
  try {
    c = SkipBlanks(s);
  } catch (const TStreamException&) {
    throw TEvalException(msg::kNoTerm);
  }
  // One sign character at most; a second one belongs to the literal.
  const bool negate = c == '-';
  if (c != '-' && c != '+') s.Back();

  ParsePrimary(x, s);

  bool hasExponent = false;
  try {
    c = SkipBlanks(s);
    hasExponent = c == '^';
    if (!hasExponent) s.Back();
  } catch (const TStreamException&) {
    // The text ended after the primary: no exponent, and the last character
    // is returned to the stream.
    s.Back();
  }
  if (hasExponent) ApplyExponent(x, s);

  // The sign applies after the power; a zero keeps Sign +1.
  if (negate && !x.IsZero()) x.Sign = -x.Sign;
}

void ParsePrimary(TLoRational& x, TInputStream& s) {
  char c;
  try {
    c = SkipBlanks(s);
  } catch (const TStreamException&) {
    throw TEvalException(msg::kNoTerm);
  }
  if (c == '(') {
    ParseParenthesised(x, s);
  } else {
    s.Back();
    ParseNumber(x, s);
  }
}

void ParseNumber(TLoRational& x, TInputStream& s) {
  try {
    SkipBlanks(s);
    s.Back();
  } catch (const TStreamException&) {
    throw TEvalException(msg::kNoNumber);
  }
  x.ReadLiteral(s);
}
