// What the service's Evaluate call computes, apart from the bus: one
// expression in one result form, evaluated into a fresh value that nothing
// else sees. Plain C++ on CP932 byte strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The result forms, by the words a caller names them with: "calc" (the
// reduced fraction, as EvaluateToText), "frac" (the %g decimal, as
// EvaluateToFloatText), "tai" (the mixed number, as EvaluateToMixedText) and
// "decimal" (the exact decimal expansion, as the window's 小数化 button).
enum class ResultForm { Calc, Frac, Tai, Decimal };

// The form named exactly (case-sensitively) `word`, or nothing.
std::optional<ResultForm> ResultFormNamed(std::string_view word);

struct FormOutcome {
  bool ok;           // false: the evaluation failed
  std::string text;  // the result, or the failure's message (CP932)
};

// Evaluates `expr` (CP932, without terminator) with ";" appended, as the
// evaluation requests do, and writes the value in `form`. A failure of the
// Exception family gives its message with ok false; any other failure
// (running out of memory, say) gives ok false and an empty text. Never
// throws.
FormOutcome EvaluateInForm(ResultForm form, std::string_view expr);
