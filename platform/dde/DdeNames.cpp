/*
 * Turns CP932 names into case-folded ones, and those into bus names and object paths, working byte
 * by byte. Both address builders go through NameElement, which folds first, so spellings that
 * differ only in ASCII case reach the same address; an empty result means no address can be made.
 */
#include "DdeNames.h"

#include "Cp932Bytes.h"

namespace dde {

std::string FoldCase(std::string_view cp932) {
  std::string folded(cp932);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(folded[i]);
    if (IsCp932LeadByte(c)) {
      ++i;  // the trail byte is part of the character, not a letter
    } else {
      folded[i] = AsciiLower(folded[i]);
    }
  }
  return folded;
}

bool SameName(std::string_view a, std::string_view b) { return SameCp932Name(a, b); }

std::string NameElement(std::string_view cp932) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string folded = FoldCase(cp932);
  std::string element;
  for (const char ch : folded) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool letter = c >= 'a' && c <= 'z';
    const bool digit = c >= '0' && c <= '9';
    if (letter || (digit && !element.empty())) {
      element += ch;
    } else {
      // An underscore in the name takes this path too, so every "_" in the result starts an escape
      // and two names cannot collide.
      element += '_';
      element += kHex[c >> 4];
      element += kHex[c & 0xF];
    }
  }
  return element;
}

std::string BusNameForService(std::string_view service) {
  if (service.empty()) return {};
  std::string name = std::string(kBusNamePrefix) + NameElement(service);
  if (name.size() > 255) return {};
  return name;
}

std::string ObjectPathForTopic(std::string_view topic) {
  if (topic.empty()) return {};
  return std::string(kServerPath) + "/" + NameElement(topic);
}

}  // namespace dde
