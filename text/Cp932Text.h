// The CP932 rules the calculator's text keeps wherever it is cut: a
// double-byte character is never split. Plain C++, no Qt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest prefix of the CP932 text `bytes` of at most `limit` bytes that
// does not end inside a double-byte character.
std::string_view Cp932Prefix(std::string_view bytes, std::size_t limit);

// What of a text pasted, dropped or committed enters a one-line field: the
// text up to its first line break (as a single-line field of the desktop
// takes it), at most `limit` bytes of it, ending at a whole character. A
// line break kept inside the line would show in neither the line nor the
// formula, while the evaluation would stop there.
std::string EnteredText(std::string_view cp932, std::size_t limit);
