/*
 * Maps a form's word to its enumerator and evaluates one expression for it. EvaluateInForm parses
 * into a local value, which Written then turns into text with the conversion belonging to the
 * form.
 */
#include "CalculatorForms.h"

#include "Eval.h"
#include "lrat.h"

std::optional<ResultForm> ResultFormNamed(std::string_view word) {
  if (word == "calc") return ResultForm::Calc;
  if (word == "frac") return ResultForm::Frac;
  if (word == "tai") return ResultForm::Tai;
  if (word == "decimal") return ResultForm::Decimal;
  return std::nullopt;
}

namespace {

std::string Written(const TLoRational& x, ResultForm form) {
  switch (form) {
    case ResultForm::Calc: return x.ToText();
    case ResultForm::Frac: return x.ToFloatText();
    case ResultForm::Tai: return x.ToMixedText();
    case ResultForm::Decimal: return x.ToDecimalText();
  }
  return {};
}

}  // namespace

FormOutcome EvaluateInForm(ResultForm form, std::string_view expr) {
  try {
    // Two levels, because copying the message in the inner handler can itself run out of memory;
    // the outer handler catches that too.
    try {
      TLoRational x;
      std::string text;
      text.reserve(expr.size() + 1);
      text.append(expr);
      text.push_back(';');
      StringStream stream(text);
      ParseExpression(x, stream);
      return {true, Written(x, form)};
    } catch (const Exception& e) {
      return {false, e.message()};
    }
  } catch (...) {
    return {false, {}};
  }
}
