// Conversions between UTF-8 and CP932 (windows-31j) for tests that compare
// the core's bytes with readable text. Header-only, over the platform's iconv
// loop; the core itself never converts.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "Cp932Bytes.h"
#include "IconvText.h"

namespace test_encoding {

// Converts `in` with iconv; throws when a byte sequence has no form in `to`.
inline std::string Convert(const char* to, const char* from, std::string_view in) {
  return ConvertWithIconv(in, from, to, [from, to](std::string_view, std::string&) -> std::size_t {
    throw std::runtime_error(std::string("not convertible from ") + from + " to " + to);
  });
}

inline std::string Utf8ToCp932(std::string_view in) { return Convert(kCp932IconvName, "UTF-8", in); }
inline std::string Cp932ToUtf8(std::string_view in) { return Convert("UTF-8", kCp932IconvName, in); }

}  // namespace test_encoding
