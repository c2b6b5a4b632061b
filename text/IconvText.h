// A conversion of a whole byte string between two encodings with iconv, with
// the caller deciding what stands for input that cannot be converted. Plain
// C++, no Qt: the callers (the Qt text of the window, the command line's
// files) each keep their own replacement rules on top of this one loop.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Called where conversion stops at input it cannot take: `rest` is the input
// from the offending sequence to the end (never empty) and `out` the output so
// far. It appends what stands for the sequence (or nothing) to `out` and
// returns how many bytes of `rest` that sequence covers, at least 1 and at
// most rest.size(); conversion resumes after them.
using IconvReplace = std::function<std::size_t(std::string_view rest, std::string& out)>;

// `bytes`, text in the iconv encoding `from`, converted to the iconv encoding
// `to` (names as iconv_open takes them, "WINDOWS-31J", "UTF-8",
// "UTF-16LE"...). A sequence iconv cannot read in `from`, a character `to`
// cannot hold, and a sequence cut off by the end of `bytes` each go through
// `replace`. Throws std::runtime_error when iconv has no such conversion.
std::string ConvertWithIconv(std::string_view bytes, const char* from, const char* to, const IconvReplace& replace);
