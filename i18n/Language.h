// Which language the user asks for, read from the environment as GNU
// programs read it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reads one environment variable; null when it is not set.
using EnvironmentReader = std::function<const char*(const char*)>;

// The languages asked for, most wanted first. The locale of messages is the
// first non-empty one of LC_ALL, LC_MESSAGES and LANG; when it is C or POSIX
// (or unset) the answer is {"en"} and LANGUAGE is not read, as GNU programs
// ignore it there. Otherwise LANGUAGE, a list separated by ":", when it is
// not empty, else the locale itself ("ja_JP.UTF-8").
std::vector<std::string> RequestedLanguages(const EnvironmentReader& environment);

// The catalog names that stand for one entry, most specific first: for
// "ja_JP.UTF-8@mod" "ja_JP@mod", "ja_JP", "ja@mod", "ja" (a catalog is named
// without the codeset; its texts are UTF-8 whatever the locale's codeset).
std::vector<std::string> CatalogNames(std::string_view language);
