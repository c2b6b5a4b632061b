// The display forms of a rational: mixed number, floating decimal and exact
// decimal expansion. None of them changes the value.
#include "FloatText.h"
#include "Messages.h"
#include "lrat.h"

namespace {

// The longest decimal expansion written before the ellipsis, in bytes.
constexpr std::size_t kDecimalCut = 100;

}  // namespace

std::string TLoRational::ToMixedText() const {
  const bool negative = Sign < 0;
  std::string text = negative ? "-" : "";
  if (Den.EqualsDigit(1)) {
    Num.AppendText(text);
  } else if (Num.Compare(Den) == 2) {
    Num.AppendText(text);
    text += '/';
    Den.AppendText(text);
  } else {
    // An improper fraction; the zero-denominator value fails here with
    // "0 では割れません".
    TSeisu whole;
    TSeisu rest;
    whole.DivMod(Num, Den, rest);
    if (negative) text += '(';
    whole.AppendText(text);
    text += '+';
    rest.AppendText(text);
    text += '/';
    Den.AppendText(text);
    if (negative) text += ')';
  }
  return text;
}

std::string TLoRational::ToFloatText() const {
  if (Den.IsZero()) return std::string(msg::kErrorText);
  const double x = Num.ToFloat() / Den.ToFloat();
  std::string text = Sign < 0 ? "-" : "";
  text += FormatGeneral(x, LocaleDecimalSeparator());
  return text;
}

std::string TLoRational::ToDecimalText() const {
  if (Den.IsZero()) return std::string(msg::kErrorText);
  std::string text = Sign < 0 ? "-" : "";
  TSeisu digit;
  TSeisu rest;
  TSeisu dividend;
  digit.DivMod(Num, Den, rest);
  digit.AppendText(text);
  text += '.';
  while (!rest.IsZero()) {
    if (text.size() >= kDecimalCut) {
      text += msg::kEllipsis;
      break;
    }
    rest.MulDigit(10);
    dividend.Assign(rest);
    digit.DivMod(dividend, Den, rest);
    digit.AppendText(text);
  }
  return text;
}
