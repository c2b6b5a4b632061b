#include "DdeMacro.h"

#include "requests.h"

std::optional<std::string> MacroResult(const std::vector<std::string>& macro, std::string_view itemText) {
  if (macro.empty()) return std::nullopt;
  const std::string& c = macro.front();
  if (c == "calc") return EvaluateToText(itemText);
  if (c == "frac") return EvaluateToFloatText(itemText);
  if (c == "tai") return EvaluateToMixedText(itemText);
  return std::nullopt;
}
