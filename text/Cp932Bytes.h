// The rules of CP932 byte strings that several layers share: iconv's name of
// the encoding, the lead bytes of its double-byte characters, and names that
// match without regard to case. Plain C++, header-only.
#pragma once

#include <cstddef>
#include <string_view>

// CP932 as iconv_open names it.
inline constexpr const char* kCp932IconvName = "WINDOWS-31J";

// Whether c starts a double-byte character of CP932 (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// c with an ASCII capital turned into its small letter; any other byte as it is.
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether two CP932 names are the same without regard to the case of their
// ASCII letters. The trail byte of a double-byte character is compared as it
// is, although it may look like a letter ("\x83\x41" and "\x83\x61" differ).
constexpr bool SameCp932Name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(a[i]))) {
      if (a.substr(i, 2) != b.substr(i, 2)) return false;
      ++i;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
  }
  return true;
}
