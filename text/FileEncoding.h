// The encodings the command line reads and writes text in, and the
// conversions between them and the CP932 the calculator works in. Plain C++
// (iconv), no Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

enum class FileEncoding { Cp932, Utf8 };

// "cp932" or "utf-8" (also "utf8", "windows-31j", "shift_jis", "sjis", any
// case); nothing for another name.
std::optional<FileEncoding> ParseFileEncoding(std::string_view name);

// "CP932" or "UTF-8", for messages.
std::string_view FileEncodingName(FileEncoding encoding);

// The encoding of the current C locale's character type (call setlocale
// first): CP932 for a Shift_JIS locale, UTF-8 for every other, as the plain
// ASCII of the C locale is a part of UTF-8.
FileEncoding LocaleFileEncoding();

// True when every byte is below 0x80: ASCII, which reads the same in both
// encodings (and in every locale's).
bool IsAscii(std::string_view bytes);

// True when `bytes` is entirely valid text in `encoding`.
bool IsValidText(std::string_view bytes, FileEncoding encoding);

// `bytes`, text in `from`, written in `to`. Valid text in `from` that is
// already in `to` comes back byte for byte. A byte that is not valid in
// `from` becomes "?" in CP932 and U+FFFD in UTF-8; a character that CP932
// cannot hold becomes "?". So the result is always valid in `to`.
std::string ConvertText(std::string_view bytes, FileEncoding from, FileEncoding to);

// The encoding that `bytes` seems to be in, for a text that is not valid in
// the one it was read with: UTF-8 or CP932 when it is valid text in it (UTF-8
// first: Japanese CP932 text is rarely valid UTF-8); nothing when neither.
std::optional<FileEncoding> GuessFileEncoding(std::string_view bytes);
