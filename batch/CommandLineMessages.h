// Every message of the command line's own (-e, -b, -i, the windowless batch)
// in one place, as patterns whose {names} are filled in, so that they can be
// translated as a set. The calculator's messages (CP932, Messages.h) are not
// here: they are shown as they are.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace cli_msg {

// An expression that ends before its text does: where the reading stopped
// and the start of what was left unread.
inline constexpr std::string_view kUnreadText = "unread text at column {column}: '{rest}'";

// File errors, after "quotio: FILE: ".
inline constexpr std::string_view kSameFile = "is both the input and the output; nothing was written";
inline constexpr std::string_view kNoSuchFolder = "the folder '{folder}' does not exist";
inline constexpr std::string_view kStdinNotReadable = "standard input is not open for reading";
inline constexpr std::string_view kStdoutNotWritable = "standard output is not open for writing";
inline constexpr std::string_view kUtf16Input =
    "is UTF-16 text, which quotio does not read; convert it first (iconv -f UTF-16 -t UTF-8)";
// The operand of the plain form that names no file but reads as an expression.
inline constexpr std::string_view kForgotEval = "to evaluate it as an expression, run: quotio -e '{expression}'";

// A batch ended by a termination signal before its input's end.
inline constexpr std::string_view kBatchCut =
    "the batch was cut by {signal} at line {line}; the lines before it are complete";

// The interactive mode.
inline constexpr std::string_view kHistoryNotSaved = "the history could not be saved in {file}: {reason}";

}  // namespace cli_msg

// `pattern` with each "{name}" replaced by its value.
inline std::string FillMessage(std::string_view pattern,
                               std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  std::string text(pattern);
  for (const auto& [name, value] : values) {
    const std::string key = "{" + std::string(name) + "}";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
      text.replace(at, key.size(), value);
  }
  return text;
}
