// Feeds arbitrary bytes, as an expression text, to the three evaluation
// requests and to the decimal expansion of the value. Besides the
// sanitizers' findings it stops on a broken promise: a request that gave no
// text, or a written value that does not read back as the same value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Eval.h"
#include "Messages.h"
#include "lrat.h"
#include "requests.h"

namespace {

// Values this small read back from any of their forms without touching the
// capacity (the unreduced sums of a mixed number stay below 500 digits).
constexpr int kRoundTripDigits = 200;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The value a text evaluates to, or nothing when it fails.
bool Evaluate(std::string_view text, TLoRational& x) {
  try {
    std::string terminated(text);
    terminated += ';';
    StringStream s(terminated);
    ParseExpression(x, s);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool SameValue(const TLoRational& a, const TLoRational& b) { return a.ToText() == b.ToText(); }

void CheckReadsBack(const TLoRational& x, const std::string& written) {
  TLoRational back;
  Check(Evaluate(written, back));
  Check(SameValue(x, back));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view expr(reinterpret_cast<const char*>(data), size);

  const std::string text = EvaluateToText(expr);
  Check(!text.empty());
  Check(!EvaluateToFloatText(expr).empty());
  Check(!EvaluateToMixedText(expr).empty());

  TLoRational x;
  if (!Evaluate(expr, x)) return 0;
  Check(text == x.ToText());
  std::string decimal;
  try {
    decimal = x.ToDecimalText();
  } catch (const Exception&) {
    return 0;
  }
  Check(!decimal.empty());

  const bool small = x.Num.Len <= kRoundTripDigits / 2 && x.Den.Len <= kRoundTripDigits / 2;
  if (!small || x.Den.IsZero()) return 0;
  CheckReadsBack(x, text);
  CheckReadsBack(x, x.ToMixedText());
  if (decimal.find(msg::kEllipsis) == std::string::npos) CheckReadsBack(x, decimal);
  return 0;
}
