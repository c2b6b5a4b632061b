// Conversions between UTF-8 and CP932 (windows-31j) for tests that compare
// the core's bytes with readable text. Header-only; the core itself never
// converts.
#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace test_encoding {

// Converts `in` with iconv; throws when a byte sequence has no form in `to`.
inline std::string Convert(const char* to, const char* from, std::string_view in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("no converter from ") + from + " to " + to);
  std::string out(in.size() * 3 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1))
    throw std::runtime_error(std::string("not convertible from ") + from + " to " + to);
  out.resize(out.size() - dstLeft);
  return out;
}

inline std::string Utf8ToCp932(std::string_view in) { return Convert("WINDOWS-31J", "UTF-8", in); }
inline std::string Cp932ToUtf8(std::string_view in) { return Convert("UTF-8", "WINDOWS-31J", in); }

}  // namespace test_encoding
