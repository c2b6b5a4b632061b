/*
 * Turns a macro's first line into a result form and evaluates the item's text in it; later lines
 * are ignored.
 */
#include "DdeMacro.h"

std::optional<ResultForm> ResultFormNamed(std::string_view word) {
  if (word == "calc") return ResultForm::Fraction;
  if (word == "frac") return ResultForm::Float;
  if (word == "tai") return ResultForm::Mixed;
  if (word == "decimal") return ResultForm::Decimal;
  return std::nullopt;
}

std::optional<std::string> MacroResult(const std::vector<std::string>& macro, std::string_view itemText) {
  if (macro.empty()) return std::nullopt;
  const std::optional<ResultForm> form = ResultFormNamed(macro.front());
  // The exact decimal expansion is the window's button, not a macro.
  if (!form || *form == ResultForm::Decimal) return std::nullopt;
  std::string text;
  // The success flag is not needed: on failure, text holds the message, which becomes the item's
  // text.
  EvaluateInForm(itemText, *form, text);
  return text;
}
