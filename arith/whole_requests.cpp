#include "whole_requests.h"

#include <utility>

#include "Eval.h"
#include "Messages.h"
#include "lrat.h"

namespace {

bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The first kShownRest bytes of `rest`, not ending inside a double-byte
// character.
std::string ShownRest(const std::string& text, std::size_t from, std::size_t end) {
  std::size_t i = from;
  while (i < end && i - from < kShownRest) i += IsCp932LeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
  if (i > end) i -= 2;
  return text.substr(from, i - from);
}

}  // namespace

WholeEvaluation EvaluateWhole(std::string&& expr, ResultForm form) {
  WholeEvaluation result;
  try {
    try {
      const std::size_t length = expr.size();
      expr.push_back(';');
      StringStream stream(std::move(expr));
      TLoRational x;
      ParseExpression(x, stream);
      // The stream stands on the character that ended the expression; only
      // blanks may come between it and the appended ';'.
      const std::string& text = stream.text();
      std::size_t stop = static_cast<std::size_t>(stream.position()) - 1;
      while (stop < length && text[stop] == ' ') ++stop;
      if (stop < length) {
        result.leftoverColumn = stop + 1;
        result.leftover = ShownRest(text, stop, length);
        return result;
      }
      if (x.Den.IsZero()) {
        result.text = msg::kZeroDenominator;
        return result;
      }
      result.text = WrittenInForm(x, form);
      result.ok = true;
    } catch (const Exception& e) {
      result.text = e.message();
    }
  } catch (...) {
    result = WholeEvaluation();
  }
  return result;
}
