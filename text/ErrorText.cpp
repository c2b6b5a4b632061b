/*
 * Gets a message out of the exception in flight and shapes text for the error box or standard
 * error.
 */
#include "ErrorText.h"

#include <unistd.h>

#include <exception>

#include "Exception.h"
#include "FileEncoding.h"
#include "Messages.h"

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Unsigned, or bytes from 0x80 could compare as negative; "!" (0x21) sorts below "." and gains
  // nothing.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}

std::string CurrentExceptionMessage() {
  try {
    // Rethrows to pick the handler by type; with no exception in flight this calls std::terminate.
    throw;
  } catch (const Exception& e) {
    return std::string(e.message());
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return std::string(msg::kUnknownError);
  }
}

void WriteToStandardError(std::string_view cp932) {
  const std::string line = ConvertText(cp932, FileEncoding::Cp932, FileEncoding::Utf8) + '\n';
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    // May write only part of the line, so the loop resumes at the first unwritten byte.
    const ssize_t n = ::write(STDERR_FILENO, data, left);
    if (n <= 0) return;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
}
