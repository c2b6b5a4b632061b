// The root of every failure the system raises. It carries one message, a
// CP932 byte string: the text the user sees in place of a result, or in the
// error box.
#pragma once

#include <exception>
#include <string>
#include <string_view>

class Exception : public std::exception {
 public:
  explicit Exception(std::string_view message) : message_(message) {}

  // The message as CP932 bytes.
  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The run time's floating-point overflow error: a conversion to double that
// would leave the double range fails instead of giving an infinity.
class EOverflow : public Exception {
 public:
  using Exception::Exception;
};
