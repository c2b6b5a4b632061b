// The three evaluation requests: an expression text (without terminator) in,
// a result text out. They never throw: a failure of the Exception family
// becomes its message; any other failure gives the empty text.
#pragma once

#include <string>
#include <string_view>

// The reduced fraction: "5/6", or a message such as "数字がない" (CP932).
std::string EvaluateToText(std::string_view expr);
// The floating decimal of 15 significant digits.
std::string EvaluateToFloatText(std::string_view expr);
// The mixed number.
std::string EvaluateToMixedText(std::string_view expr);

// EvaluateToText of a text the caller gives up: ";" is appended in place and
// the stream reads that storage, so a long line (a batch's) is held once,
// not copied twice over.
std::string EvaluateOwnedToText(std::string&& expr);
