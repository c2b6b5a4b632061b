#include "FileEncoding.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>

#include "Cp932Bytes.h"
#include "IconvText.h"

namespace {

constexpr const char* kIconvName[] = {kCp932IconvName, "UTF-8"};
constexpr std::string_view kReplacement[] = {"?", "\xEF\xBF\xBD"};

const char* IconvName(FileEncoding e) { return kIconvName[static_cast<int>(e)]; }

// The length of the well-formed UTF-8 sequence at the start of `s` (no
// overlong forms, surrogates or code points above U+10FFFF), 0 when there is
// none.
std::size_t Utf8SequenceLength(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.empty()) return 0;
  const unsigned char c = byte(0);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < n || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return n;
}

// `s` with each byte that starts no well-formed UTF-8 sequence replaced.
// Not iconv: glibc's takes a sequence of a code point above U+10FFFF from
// UTF-8 to UTF-8 as it is.
std::string RepairedUtf8(std::string_view s) {
  std::string out;
  while (!s.empty()) {
    const std::size_t n = Utf8SequenceLength(s);
    if (n == 0) out.append(kReplacement[static_cast<int>(FileEncoding::Utf8)]);
    else out.append(s.substr(0, n));
    s.remove_prefix(std::max<std::size_t>(n, 1));
  }
  return out;
}

bool IsValidUtf8(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = Utf8SequenceLength(s);
    if (n == 0) return false;
    s.remove_prefix(n);
  }
  return true;
}

// Converts with iconv, putting `to`'s replacement in place of what cannot be
// read or written: a whole UTF-8 character that CP932 lacks, else one byte.
std::string Iconv(std::string_view bytes, FileEncoding from, FileEncoding to, bool* clean = nullptr) {
  if (clean) *clean = true;
  return ConvertWithIconv(bytes, IconvName(from), IconvName(to), [&](std::string_view rest, std::string& out) {
    if (clean) *clean = false;
    out.append(kReplacement[static_cast<int>(to)]);
    return from == FileEncoding::Utf8 ? std::max<std::size_t>(1, Utf8SequenceLength(rest)) : std::size_t{1};
  });
}

}  // namespace

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::optional<FileEncoding> ParseFileEncoding(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "utf-8" || lower == "utf8") return FileEncoding::Utf8;
  if (lower == "cp932" || lower == "windows-31j" || lower == "shift_jis" || lower == "sjis") return FileEncoding::Cp932;
  return std::nullopt;
}

std::string_view FileEncodingName(FileEncoding encoding) { return encoding == FileEncoding::Cp932 ? "CP932" : "UTF-8"; }

FileEncoding LocaleFileEncoding() {
  const std::optional<FileEncoding> e = ParseFileEncoding(nl_langinfo(CODESET));
  return e.value_or(FileEncoding::Utf8);
}

bool IsValidText(std::string_view bytes, FileEncoding encoding) {
  if (IsAscii(bytes)) return true;
  if (encoding == FileEncoding::Utf8) return IsValidUtf8(bytes);
  bool clean = false;
  Iconv(bytes, FileEncoding::Cp932, FileEncoding::Utf8, &clean);
  return clean;
}

std::string ConvertText(std::string_view bytes, FileEncoding from, FileEncoding to) {
  if (IsAscii(bytes)) return std::string(bytes);
  if (from == to) {
    if (IsValidText(bytes, from)) return std::string(bytes);
    if (from == FileEncoding::Utf8) return RepairedUtf8(bytes);
    // CP932 through UTF-8 and back, so what cannot be read becomes the
    // replacement; UTF-8 holds every CP932 character.
    return Iconv(Iconv(bytes, from, FileEncoding::Utf8), FileEncoding::Utf8, to);
  }
  return Iconv(bytes, from, to);
}

std::optional<FileEncoding> GuessFileEncoding(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return FileEncoding::Utf8;
  if (IsValidText(bytes, FileEncoding::Cp932)) return FileEncoding::Cp932;
  return std::nullopt;
}
