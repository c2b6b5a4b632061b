// What the command line writes on its standard streams: whole writes that
// report failure, "quotio: " messages on standard error, and the calculator's
// CP932 texts in the terminal's encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "FileEncoding.h"

class EInOutError;

inline constexpr std::string_view kProgram = "quotio";

// Writes all of `bytes` to `fd`; false when that fails.
bool WriteOut(int fd, std::string_view bytes);

// "quotio: " and the text, as a line on standard error.
void Complain(const std::string& text);

// A CP932 message in the encoding of the terminal (the locale's).
std::string ForTerminal(std::string_view cp932);

// Text the user gave (an argument, a typed line) in the encoding asked for
// (`chosen`), else the terminal's, as CP932 for the calculator; ASCII as it is.
std::string FromUser(std::string_view text, std::optional<FileEncoding> chosen);

// The same text, read the same way, as the terminal shows it (to repeat it in
// a message).
std::string EchoedToUser(std::string_view text, std::optional<FileEncoding> chosen);

// True when the locale's character set has the "…" of the decimal form (a
// UTF-8 or Shift_JIS locale; not the C locale's ASCII).
bool LocaleHasEllipsis();

// A CP932 value (digits, signs, and the decimal form's "…") written in
// `encoding`. When the encoding was not asked for (`chosen` empty) and the
// locale's character set has no "…" (the C locale's ASCII), the ellipsis is
// written "...".
std::string ValueText(std::string_view cp932, std::optional<FileEncoding> chosen);

// The user's name for a file of the batch: "-" for a standard stream.
std::string ShownFileName(const std::string& name);

// "FILE: the reason in words" for a file error, in the terminal's encoding:
// the system's own words for a failed call, ours for the batch's refusals.
std::string FileErrorText(const EInOutError& e);
