// The three evaluation requests: an expression text (without terminator) in,
// a result text out. They never throw: a failure of the Exception family
// becomes its message; any other failure gives the empty text.
#pragma once

#include <string>
#include <string_view>

class TLoRational;

// The reduced fraction: "5/6", or a message such as "数字がない" (CP932).
std::string EvaluateToText(std::string_view expr);
// The floating decimal of 15 significant digits.
std::string EvaluateToFloatText(std::string_view expr);
// The mixed number.
std::string EvaluateToMixedText(std::string_view expr);

// The forms a result can be written in: the reduced fraction (EvaluateToText),
// the floating decimal (EvaluateToFloatText), the mixed number
// (EvaluateToMixedText) and the exact decimal expansion the window's decimal
// button shows (ToDecimalText).
enum class ResultForm { Fraction, Float, Mixed, Decimal };

// expr evaluated and written in `form`, for a caller that must tell a result
// from a failure (a command line's exit status). Returns true with the result
// in `text`; false with the failure's message in `text` (empty for a failure
// outside the Exception family). Never throws.
bool EvaluateInForm(std::string_view expr, ResultForm form, std::string& text);

// EvaluateToText of a text the caller gives up: ";" is appended in place and
// the stream reads that storage, so a long line (a batch's) is held once,
// not copied twice over.
std::string EvaluateOwnedToText(std::string&& expr);

// expr evaluated into `value`, for a caller that keeps the value itself (the
// window, whose buttons write the last result in other forms). Returns true
// with value set; false with the failure's message in `message` and value as
// it was. Unlike the requests above, a failure outside the Exception family
// (running out of memory) passes out, for the caller to report.
bool EvaluateToValue(std::string_view expr, TLoRational& value, std::string& message);
