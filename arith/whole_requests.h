// Evaluation for callers that must never take part of a text for the whole
// (a command line whose exit status a script trusts): the expression has to
// end where the text ends, and a value with a zero denominator (0^-1) is a
// failure rather than the text "1/0".
#pragma once

#include <cstddef>
#include <string>

#include "requests.h"

struct WholeEvaluation {
  bool ok = false;
  // The value in the asked form, or the failure's CP932 message (empty for a
  // failure outside the Exception family, and for unread text).
  std::string text;
  // Unread text: the 1-based column (in bytes) where the expression stopped,
  // and the start of the rest, at most kShownRest bytes of it, cut at a CP932
  // character boundary. Column 0 when the whole text was read.
  std::size_t leftoverColumn = 0;
  std::string leftover;
};

inline constexpr std::size_t kShownRest = 40;

class TLoRational;
// x written in `form` (requests.cpp): the one place the forms are chosen.
std::string WrittenInForm(const TLoRational& x, ResultForm form);

// Evaluates `expr` (CP932, without terminator), taking over its storage as
// EvaluateOwnedToText does. Blanks after the expression are allowed. Never
// throws.
WholeEvaluation EvaluateWhole(std::string&& expr, ResultForm form);
