// Every acceptance case through the three requests and the decimal
// expansion of the evaluated value.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "Eval.h"
#include "acceptance_cases.h"
#include "lrat.h"
#include "requests.h"

namespace {

// The window's decimal button: the value's expansion, or the message of the
// failure that evaluating it raised.
std::string DecimalOf(const std::string& expr) {
  try {
    TLoRational x;
    StringStream s(expr + ";");
    ParseExpression(x, s);
    return x.ToDecimalText();
  } catch (const Exception& e) {
    return e.message();
  }
}

TEST(Acceptance, EveryCase) {
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "C");  // the cases expect "." as the separator
  const auto cases = acceptance::LoadCases(acceptance::CasesPath());
  ASSERT_GT(cases.size(), 800u);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "cases.jsonl line " << c.line << " (" << c.tags << ")");
    EXPECT_EQ(EvaluateToText(c.expr), c.calc);
    EXPECT_EQ(EvaluateToFloatText(c.expr), c.frac);
    EXPECT_EQ(EvaluateToMixedText(c.expr), c.tai);
    EXPECT_EQ(DecimalOf(c.expr), c.decimal);
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
