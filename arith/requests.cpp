#include "requests.h"

#include "Eval.h"
#include "lrat.h"
#include "whole_requests.h"

std::string WrittenInForm(const TLoRational& x, ResultForm form) {
  switch (form) {
    case ResultForm::Fraction: return x.ToText();
    case ResultForm::Float: return x.ToFloatText();
    case ResultForm::Mixed: return x.ToMixedText();
    case ResultForm::Decimal: return x.ToDecimalText();
  }
  return {};
}

namespace {

// Evaluates `text` with ";" appended (in place: the stream reads that
// storage) into x. Throws what the evaluation throws.
void ParseOwned(std::string&& text, TLoRational& x) {
  text.push_back(';');
  StringStream stream(std::move(text));
  ParseExpression(x, stream);
}

// Evaluates `text` with ";" appended (in place: the stream reads that
// storage) into a fresh value and writes it in `form`. Every failure of the
// Exception family becomes its message; any other failure (running out of
// memory, say), also one while copying a message, leaves the result empty.
// Nothing escapes. `ok` tells whether the result is the value's text.
std::string EvaluateOwned(std::string&& text, ResultForm form, bool& ok) {
  std::string result;
  ok = false;
  try {
    try {
      TLoRational x;
      ParseOwned(std::move(text), x);
      result = WrittenInForm(x, form);
      ok = true;
    } catch (const Exception& e) {
      result = e.message();
    }
  } catch (...) {
    result.clear();
    ok = false;
  }
  return result;
}

}  // namespace

bool EvaluateInForm(std::string_view expr, ResultForm form, std::string& text) {
  std::string owned;
  try {
    owned.reserve(expr.size() + 1);
    owned.append(expr);
  } catch (...) {
    text.clear();
    return false;
  }
  bool ok = false;
  text = EvaluateOwned(std::move(owned), form, ok);
  return ok;
}

std::string EvaluateOwnedToText(std::string&& expr) {
  bool ok = false;
  return EvaluateOwned(std::move(expr), ResultForm::Fraction, ok);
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

bool EvaluateToValue(std::string_view expr, TLoRational& value, std::string& message) {
  try {
    TLoRational x;
    ParseOwned(std::string(expr), x);
    value.Assign(x);
    return true;
  } catch (const Exception& e) {
    message = e.message();
    return false;
  }
}
