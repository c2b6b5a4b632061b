// What an executed text does to the service's item, without a bus or window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DdeMacro.h"
#include "Messages.h"

namespace {

TEST(MacroResult, TheFirstLineChoosesTheFormExactly) {
  const std::optional<std::string> unchanged;
  struct Case {
    std::vector<std::string> macro;
    std::string item;
    std::optional<std::string> result;
  };
  const Case cases[] = {
      {{"calc"}, "1/2+1/3", "5/6"},
      {{"frac"}, "1/3", "0.333333333333333"},
      {{"tai"}, "7/2", "3+1/2"},
      {{"calc", "frac"}, "6/8", "3/4"},  // only the first line counts
      {{"calc"}, "", std::string(msg::kNoNumber)},
      {{"calc"}, "1/0", std::string(msg::kZeroDenominator)},  // a failure becomes the text
      {{"tai"}, "0^-1", std::string(msg::kDivideByZero)},
      {{"CALC"}, "1+1", unchanged},
      {{" calc"}, "1+1", unchanged},
      {{"calc "}, "1+1", unchanged},
      {{""}, "1+1", unchanged},
      {{}, "1+1", unchanged},
      {{"frac\r"}, "1+1", unchanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.macro) + " on " + c.item);
    EXPECT_EQ(MacroResult(c.macro, c.item), c.result);
  }
}

}  // namespace
