#include "requests.h"

#include "Eval.h"
#include "lrat.h"

namespace {

// Evaluates expr with ";" appended into a fresh value and writes it with
// form. Every failure of the Exception family becomes its message; any other
// failure (running out of memory, say), also one while copying a message,
// leaves the result empty. Nothing escapes. `ok` tells whether the result is
// the value's text.
template <typename Form>
std::string Evaluate(std::string_view expr, Form form, bool* ok) {
  std::string result;
  *ok = false;
  try {
    try {
      TLoRational x;
      std::string text;
      text.reserve(expr.size() + 1);
      text.append(expr);
      text.push_back(';');
      StringStream stream(text);
      ParseExpression(x, stream);
      result = form(x);
      *ok = true;
    } catch (const Exception& e) {
      result = e.message();
    }
  } catch (...) {
    result.clear();
    *ok = false;
  }
  return result;
}

}  // namespace

bool EvaluateInForm(std::string_view expr, ResultForm form, std::string& text) {
  bool ok = false;
  switch (form) {
    case ResultForm::Fraction: text = Evaluate(expr, [](const TLoRational& x) { return x.ToText(); }, &ok); break;
    case ResultForm::Float: text = Evaluate(expr, [](const TLoRational& x) { return x.ToFloatText(); }, &ok); break;
    case ResultForm::Mixed: text = Evaluate(expr, [](const TLoRational& x) { return x.ToMixedText(); }, &ok); break;
    case ResultForm::Decimal: text = Evaluate(expr, [](const TLoRational& x) { return x.ToDecimalText(); }, &ok); break;
  }
  return ok;
}

namespace {
std::string Text(std::string_view expr, ResultForm form) {
  std::string text;
  EvaluateInForm(expr, form, text);
  return text;
}
}  // namespace

std::string EvaluateToText(std::string_view expr) { return Text(expr, ResultForm::Fraction); }

std::string EvaluateToFloatText(std::string_view expr) { return Text(expr, ResultForm::Float); }

std::string EvaluateToMixedText(std::string_view expr) { return Text(expr, ResultForm::Mixed); }
