#include "requests.h"

#include "Eval.h"
#include "lrat.h"

namespace {

// Evaluates expr with ";" appended into a fresh value and writes it with
// form. Every failure of the Exception family becomes its message; any other
// failure (running out of memory, say), also one while copying a message,
// leaves the result empty. Nothing escapes.
template <typename Form>
std::string Evaluate(std::string&& text, Form form) {
  std::string result;
  try {
    try {
      TLoRational x;
      text.push_back(';');
      StringStream stream(std::move(text));
      ParseExpression(x, stream);
      result = form(x);
    } catch (const Exception& e) {
      result = e.message();
    }
  } catch (...) {
    result.clear();
  }
  return result;
}

template <typename Form>
std::string Evaluate(std::string_view expr, Form form) {
  std::string text;
  try {
    text.reserve(expr.size() + 1);
    text.append(expr);
  } catch (...) {
    return {};
  }
  return Evaluate(std::move(text), form);
}

}  // namespace

std::string EvaluateToText(std::string_view expr) {
  return Evaluate(expr, [](const TLoRational& x) { return x.ToText(); });
}

std::string EvaluateOwnedToText(std::string&& expr) {
  return Evaluate(std::move(expr), [](const TLoRational& x) { return x.ToText(); });
}

std::string EvaluateToFloatText(std::string_view expr) {
  return Evaluate(expr, [](const TLoRational& x) { return x.ToFloatText(); });
}

std::string EvaluateToMixedText(std::string_view expr) {
  return Evaluate(expr, [](const TLoRational& x) { return x.ToMixedText(); });
}
