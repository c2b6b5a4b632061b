// The expression evaluator: five procedures, one per level of the grammar,
// that compute while they read (there is no syntax tree).
//
//   expression: term { ('+' | '-') term }
//   term:       factor { ('*' | '/') factor }
//   factor:     [ '+' | '-' ] primary [ '^' factor ]
//   primary:    '(' expression ')' | number literal
//
// Blanks (the space character only) may stand before every factor, primary,
// operator and ')'. An expression ends at the first character that cannot
// continue it; callers append ";" so that a text ending in a digit ends
// there. After a successful return the stream stands on the character that
// ended the expression, or at the end of the text when the text ended inside
// the expression.
//
// End of text (TStreamException) is absorbed in four places: the operator
// loops of ParseExpression and ParseTerm (the unfinished operation is
// dropped and the value read so far stands), the exponent lookup of
// ParseFactor, and the fraction part of a literal. Elsewhere it becomes one
// of the messages below, or passes out as "end of stream" when no enclosing
// loop was reading a right operand.
//
// Each level of nesting, an open parenthesis or a pending '^', costs stack.
// Nesting deeper than kMaxNesting levels fails with TEvalException
// "式が複雑すぎます" instead of exhausting the stack.
#pragma once

#include "Exception.h"
#include "Stream.h"
#include "lrat.h"

class TEvalException : public Exception {
 public:
  using Exception::Exception;
};

// The deepest nesting accepted: open parentheses plus pending exponents,
// counted together. A level holds at most two pending values of ~1 KB on the
// stack (1+1*( nests costliest): about 2.2 KB a level optimised and 2.9 KB
// in the Debug build under AddressSanitizer, so the limit takes at most
// 3.4 MiB and leaves more than half of an 8 MiB main-thread stack free.
inline constexpr int kMaxNesting = 1200;

// x := the value of the expression at the stream's position: terms joined by
// '+' and '-'. The previous value of x does not matter.
void ParseExpression(TLoRational& x, TInputStream& s);
// x := the value of a term: factors joined by '*' and '/'. A zero divisor
// fails with TEvalException "0で割ろうとした".
void ParseTerm(TLoRational& x, TInputStream& s);
// x := the value of a factor: at most one sign, a primary, optionally '^' and
// an exponent factor. The sign applies after the power (-2^2 is -4); '^'
// groups from the right. End of text before the primary: "項がない".
void ParseFactor(TLoRational& x, TInputStream& s);
// x := a parenthesised expression or a number. End of text before it:
// "項がない"; a missing ')': "カッコがあってない".
void ParsePrimary(TLoRational& x, TInputStream& s);
// x := the number literal after any blanks (TLoRational::ReadLiteral). End
// of text before it: "数字がない".
void ParseNumber(TLoRational& x, TInputStream& s);
