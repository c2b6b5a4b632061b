#include "UserLocale.h"

#include <clocale>
#include <cstring>

void UseUserLocale() {
  // Only these categories: each is a file or more to load, and the rest
  // would go unused.
  static const bool set = [] {
    for (const int category : {LC_CTYPE, LC_NUMERIC, LC_MESSAGES}) std::setlocale(category, "");
    return true;
  }();
  static_cast<void>(set);
}

FileEncoding TerminalEncoding() {
  UseUserLocale();
  return LocaleFileEncoding();
}

std::string SystemErrorText(int error) {
  UseUserLocale();
  return std::strerror(error);
}
