#include "ConvertInPlace.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "FileEncoding.h"

namespace {
constexpr std::size_t kPiece = 64 * 1024;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

void Utf8ToCp932InPlace(std::string& text) {
  std::size_t read = 0, written = 0;
  while (read < text.size()) {
    std::size_t end = std::min(text.size(), read + kPiece);
    // A piece ends before the first byte of a character, not inside one.
    for (std::size_t e = end; e < text.size() && e > read; --e) {
      if (!IsContinuationByte(text[e])) {
        end = e;
        break;
      }
    }
    const std::string piece =
        ConvertText(std::string_view(text).substr(read, end - read), FileEncoding::Utf8, FileEncoding::Cp932);
    if (written + piece.size() > end) {
      // Never expected; the whole text, converted the ordinary way.
      text = text.substr(0, written) +
             ConvertText(std::string_view(text).substr(read), FileEncoding::Utf8, FileEncoding::Cp932);
      return;
    }
    std::memcpy(text.data() + written, piece.data(), piece.size());
    written += piece.size();
    read = end;
  }
  text.resize(written);
}
