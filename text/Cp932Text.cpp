/*
 * Cuts CP932 text by walking from its start, since a trail byte alone can look like a lead byte or
 * ASCII.
 */
#include "Cp932Text.h"

#include "Cp932Bytes.h"

std::string_view Cp932Prefix(std::string_view bytes, std::size_t limit) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t width = (IsCp932LeadByte(static_cast<unsigned char>(bytes[i])) && i + 1 < bytes.size()) ? 2 : 1;
    // With limit 3, two double-byte characters stop at i = 2.
    if (i + width > limit) break;
    i += width;
  }
  return bytes.substr(0, i);
}

std::string EnteredText(std::string_view cp932, std::size_t limit) {
  return std::string(Cp932Prefix(cp932.substr(0, cp932.find_first_of("\r\n")), limit));
}
