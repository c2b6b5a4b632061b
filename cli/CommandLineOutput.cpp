/*
 * Moves text between the calculator's CP932 and the user's encodings, and writes it out. What the
 * user typed comes in through FromUser; values leave through ValueText, messages through
 * ForTerminal, and FileErrorText puts a file error into words. An encoding that was asked for
 * replaces the terminal's for input and values, but not for text shown back in a message.
 */
#include "CommandLineOutput.h"

#include <langinfo.h>
#include <unistd.h>

#include "Batch.h"
#include "CommandLineMessages.h"
#include "InOutError.h"
#include "PosixFile.h"
#include "Translate.h"
#include "UserLocale.h"

bool WriteOut(int fd, std::string_view bytes) {
  try {
    WriteAll(fd, bytes);
    return true;
  } catch (const EInOutError&) {
    return false;
  }
}

void Complain(const std::string& text) { WriteOut(STDERR_FILENO, std::string(kProgram) + ": " + text + "\n"); }

std::string ForTerminal(std::string_view cp932) {
  // A translation is UTF-8 while the text it replaces is CP932, so each needs its own source
  // encoding.
  if (auto translated = i18n::MessageTranslation(cp932))
    return ConvertText(*translated, FileEncoding::Utf8, TerminalEncoding());
  return ConvertText(cp932, FileEncoding::Cp932, TerminalEncoding());
}

std::string FromUser(std::string_view text, std::optional<FileEncoding> chosen) {
  if (IsAscii(text)) return std::string(text);
  return ConvertText(text, chosen.value_or(TerminalEncoding()), FileEncoding::Cp932);
}

std::string EchoedToUser(std::string_view text, std::optional<FileEncoding> chosen) {
  if (IsAscii(text)) return std::string(text);
  return ConvertText(text, chosen.value_or(TerminalEncoding()), TerminalEncoding());
}

bool LocaleHasEllipsis() {
  // Must come first: nl_langinfo reports the locale in force, which is "C" until the program sets
  // another.
  UseUserLocale();
  return ParseFileEncoding(nl_langinfo(CODESET)).has_value();
}

std::string ValueText(std::string_view cp932, std::optional<FileEncoding> chosen) {
  // The "…" is the only character a value may hold beyond ASCII.
  if (IsAscii(cp932)) return std::string(cp932);
  const FileEncoding encoding = chosen.value_or(TerminalEncoding());
  if (!chosen && !LocaleHasEllipsis()) {
    // Replaced while the text is still CP932, before the conversion: "0.33…" becomes "0.33...".
    std::string plain(cp932);
    PlainEllipsis(plain);
    return ConvertText(plain, FileEncoding::Cp932, encoding);
  }
  return ConvertText(cp932, FileEncoding::Cp932, encoding);
}

std::string ShownFileName(const std::string& name) { return name.empty() ? "-" : name; }

std::string FileErrorText(const EInOutError& e) {
  const std::string file = ShownFileName(e.file());
  const auto words = [&]() -> std::string {
    switch (e.code()) {
      case io::kSharingViolation: return i18n::Text(cli_msg::kSameFile);
      case io::kPathNotFound: {
        const std::size_t slash = file.rfind('/');
        // "out.txt" gives ".", "a/out.txt" gives "a", and "/out.txt" gives "/" because its slash
        // is kept.
        const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
        return FillMessage(i18n::Text(cli_msg::kNoSuchFolder), {{"folder", folder}});
      }
      case io::kNotOpenForInput: return i18n::Text(cli_msg::kStdinNotReadable);
      case io::kNotOpenForOutput: return i18n::Text(cli_msg::kStdoutNotWritable);
      case io::kUtf16Input: return i18n::Text(cli_msg::kUtf16Input);
      default: break;
    }
    // Reached by codes without words above: the system's reason is preferred, and the calculator's
    // message is the last resort.
    if (e.systemError() != 0) return SystemErrorText(e.systemError());
    return ForTerminal(e.message());
  };
  return file + ": " + words();
}
