#include "Cp932.h"

#include <cstring>

#include "Cp932Bytes.h"
#include "IconvText.h"

QString FromCp932(std::string_view bytes) {
  // A byte that starts no CP932 character, or a double-byte character cut
  // off at the end: U+FFFD for that one byte, and on with the next.
  const std::string utf16 =
      ConvertWithIconv(bytes, kCp932IconvName, "UTF-16LE", [](std::string_view, std::string& out) {
        out += "\xFD\xFF";
        return std::size_t{1};
      });
  QString text(static_cast<qsizetype>(utf16.size() / 2), Qt::Uninitialized);
  std::memcpy(text.data(), utf16.data(), utf16.size());
  return text;
}

std::string ToCp932(const QString& text) {
  const std::string_view utf16(reinterpret_cast<const char*>(text.utf16()),
                               static_cast<std::size_t>(text.size()) * sizeof(char16_t));
  // Not representable: one "?" per character, a surrogate pair included.
  return ConvertWithIconv(utf16, "UTF-16LE", kCp932IconvName, [](std::string_view rest, std::string& out) {
    out += '?';
    const unsigned unit = static_cast<unsigned char>(rest[0]) | static_cast<unsigned char>(rest[1]) << 8;
    return (unit >= 0xD800 && unit <= 0xDBFF && rest.size() >= 4) ? std::size_t{4} : std::size_t{2};
  });
}
