// The evaluation requests: a text in, a result text out, every failure
// turned into its message.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "Eval.h"
#include "Messages.h"
#include "c_numeric_locale.h"
#include "lrat.h"
#include "requests.h"

namespace {

using Request = std::string (*)(std::string_view);

struct Case {
  Request request;
  std::string_view name;
  std::string arg;
  std::string_view result;
};

class Requests : public CNumericLocaleTest {};

TEST_F(Requests, ResultsAndMessages) {
  const Request text = EvaluateToText;
  const Request floating = EvaluateToFloatText;
  const Request mixed = EvaluateToMixedText;
  const Case cases[] = {
      {text, "text", "1/2+1/3", "5/6"},
      {text, "text", "2 3", "2"},
      {text, "text", "", msg::kNoNumber},
      {text, "text", "1/0", msg::kZeroDenominator},
      {text, "text", "1/(2-2)", msg::kZeroDenominator},
      {text, "text", "(1+2", msg::kParenMismatch},
      {text, "text", "2^(1/2)", msg::kRationalPower},
      {text, "text", "--", msg::kEndOfStream},
      {text, "text", "0^-1", "1/0"},
      {text, "text", "10^1000", msg::kLongMulOverflow},
      {text, "text", std::string(1003, '9'), msg::kShortMulOverflow},
      {text, "text", std::string(100000, '('), msg::kTooComplex},
      {floating, "float", "1/3", "0.333333333333333"},
      {floating, "float", "-7/2", "-3.5"},
      {floating, "float", "0^-1", "ERROR"},
      {floating, "float", "10^400", msg::kFloatOverflow},
      {floating, "float", "(1+2", msg::kParenMismatch},
      {mixed, "mixed", "7/3", "2+1/3"},
      {mixed, "mixed", "-7/3", "-(2+1/3)"},
      {mixed, "mixed", "0^-1", msg::kDivideByZero},
      {mixed, "mixed", "2^0.5", msg::kRationalPower},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " [" << c.arg.substr(0, 40) << "]");
    EXPECT_EQ(c.request(c.arg), c.result);
    // Nothing is left behind: the same request gives the same result again.
    EXPECT_EQ(c.request(c.arg), c.result);
  }
}

TEST_F(Requests, TheArgumentNeedsNoTerminatorAndMayCarryOne) {
  EXPECT_EQ(EvaluateToText("12"), "12");
  EXPECT_EQ(EvaluateToText("12;"), "12");
  EXPECT_EQ(EvaluateToText("1+2;garbage"), "3");
  // Bytes of any value, a NUL included, are just characters.
  EXPECT_EQ(EvaluateToText(std::string_view("4\0+1", 4)), "4");
  EXPECT_EQ(EvaluateToText("\xFF\x81"), msg::kNoNumber);
}

TEST_F(Requests, AFailureDoesNotDisturbTheNextRequest) {
  EXPECT_EQ(EvaluateToText(std::string(5000, '(')), msg::kTooComplex);
  EXPECT_EQ(EvaluateToText("--"), msg::kEndOfStream);
  EXPECT_EQ(EvaluateToText(std::string(kMaxNesting, '(') + "1"), msg::kParenMismatch);
  EXPECT_EQ(EvaluateToText(std::string(kMaxNesting, '(') + "6/8" + std::string(kMaxNesting, ')')), "3/4");
}

// The value a caller keeps: set on success (the same text EvaluateToText
// gives), and left as it was on a failure, with the failure's message.
TEST_F(Requests, EvaluateToValueSetsTheValueOrLeavesIt) {
  const struct {
    std::string arg;
    bool ok;
    std::string_view text;  // the value's text afterwards, or the message
  } cases[] = {
      {"1/2+1/3", true, "5/6"},    {"2 3", true, "2"},
      {"0^-1", true, "1/0"},       {"1/(2-2)", false, msg::kZeroDenominator},
      {"", false, msg::kNoNumber}, {"(1+2", false, msg::kParenMismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    TLoRational value(7, 9);
    std::string message = "untouched";
    ASSERT_EQ(EvaluateToValue(c.arg, value, message), c.ok);
    if (c.ok) {
      EXPECT_EQ(value.ToText(), c.text);
      EXPECT_EQ(value.ToText(), EvaluateToText(c.arg));
    } else {
      EXPECT_EQ(message, c.text);
      EXPECT_EQ(value.ToText(), "7/9");
    }
  }
}

}  // namespace
