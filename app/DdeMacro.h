// What an executed text does to the evaluation service's item, apart from the
// bus and the window. Plain C++ on CP932 byte strings, so the received bytes
// can be run through it without Qt (the service's fuzz target does).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The item's new text after executing `macro` (the executed text's lines) on
// an item whose text is `itemText`: "calc", "frac" or "tai" as the whole first
// line, compared exactly, evaluates itemText by EvaluateToText,
// EvaluateToFloatText or EvaluateToMixedText. Nothing for any other first line
// or a text without lines: the item stays as it is. Never throws an
// evaluation failure: it becomes the new text.
std::optional<std::string> MacroResult(const std::vector<std::string>& macro, std::string_view itemText);
