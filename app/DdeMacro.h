// The service's vocabulary: the words that name a result's form, and what an
// executed text does to the evaluation service's item, apart from the bus and
// the window. Plain C++ on CP932 byte strings, so the received bytes
// can be run through it without Qt (the service's fuzz target does).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "requests.h"

// The form a caller names with its word, case and all: the service's macro
// words "calc", "frac" and "tai", or "decimal" (the service's Evaluate and
// the command line's --form take it too); nothing for another word.
std::optional<ResultForm> ResultFormNamed(std::string_view word);

// The item's new text after executing `macro` (the executed text's lines) on
// an item whose text is `itemText`: "calc", "frac" or "tai" as the whole first
// line, compared exactly, evaluates itemText in that word's form. Nothing for any other first line
// or a text without lines: the item stays as it is. Never throws an
// evaluation failure: it becomes the new text.
std::optional<std::string> MacroResult(const std::vector<std::string>& macro, std::string_view itemText);
