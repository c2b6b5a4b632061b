/*
 * Prepares the calculator's CP932 texts for the terminal and writes bytes to a descriptor.
 * Conversion comes first, then WriteOut, which turns an EInOutError into a false result that
 * callers can map to an exit status. FileErrorText joins the shown file name with a reason picked
 * by error code, else the system's words, else the exception's own message.
 */
#include "CommandLineOutput.h"

#include <langinfo.h>
#include <unistd.h>

#include <cstring>

#include "Batch.h"
#include "CommandLineMessages.h"
#include "InOutError.h"
#include "PosixFile.h"
#include "Translate.h"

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
  // A translation arrives as UTF-8, the untranslated message as CP932, so each branch names its
  // own source encoding.
  if (auto translated = i18n::MessageTranslation(cp932))
    return ConvertText(*translated, FileEncoding::Utf8, LocaleFileEncoding());
  return ConvertText(cp932, FileEncoding::Cp932, LocaleFileEncoding());
}

bool LocaleHasEllipsis() { return ParseFileEncoding(nl_langinfo(CODESET)).has_value(); }

std::string ValueText(std::string_view cp932, std::optional<FileEncoding> chosen) {
  const FileEncoding encoding = chosen.value_or(LocaleFileEncoding());
  if (!chosen && !LocaleHasEllipsis()) {
    std::string plain(cp932);
    // Edits a copy in place while it is still CP932, before the conversion to the locale's
    // encoding.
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
        // "out/a.txt" gives "out" and a bare "a.txt" gives "."; for "/a.txt" the slash is at 0, so
        // one character is kept and the folder is "/", not empty.
        const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
        return FillMessage(i18n::Text(cli_msg::kNoSuchFolder), {{"folder", folder}});
      }
      case io::kNotOpenForInput: return i18n::Text(cli_msg::kStdinNotReadable);
      case io::kNotOpenForOutput: return i18n::Text(cli_msg::kStdoutNotWritable);
      case io::kUtf16Input: return i18n::Text(cli_msg::kUtf16Input);
      default: break;
    }
    if (e.systemError() != 0) return std::strerror(e.systemError());
    return ForTerminal(e.message());
  };
  return file + ": " + words();
}
