// Fills the "%s" of a fixed message (CP932) with a text.
#pragma once

#include <string>
#include <string_view>

// pattern with its first "%s" replaced by arg; a pattern without "%s" is
// returned unchanged.
inline std::string FormatMessage(std::string_view pattern, std::string_view arg) {
  std::string text(pattern);
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, arg);
  return text;
}
