// The CP932 rules the calculator's text keeps wherever it is cut: a
// double-byte character is never split. Plain C++, no Qt.
#pragma once

#include <cstddef>
#include <string_view>

// The longest prefix of the CP932 text `bytes` of at most `limit` bytes that
// does not end inside a double-byte character.
std::string_view Cp932Prefix(std::string_view bytes, std::size_t limit);
