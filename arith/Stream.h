// Character input: one byte at a time with look-ahead and stepping back.
// Every reader in the system (numbers, literals, the evaluator, the display
// tokenizer) reads through TInputStream. Running off either end raises
// TStreamException, which the readers use as their end-of-input signal.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Exception.h"

class TStreamException : public Exception {
 public:
  using Exception::Exception;
};

// A null source. Descendants override what they need; Peek is built from the
// virtual Next and Back, so a descendant that gives those two gets Peek free.
class TInputStream {
 public:
  virtual ~TInputStream() = default;

  // The character at the current position; the position advances by one.
  virtual char Next();
  // The character at the current position; the position stays.
  virtual char Peek();
  // True when no character is left to read.
  virtual bool AtEnd();
  // The position steps back by one.
  virtual void Back();
};

// Reads its own copy of a text held in memory. Position is 1-based and lies
// between 1 and length + 1; a failed operation leaves it unchanged, so the
// stream stays usable after "end of stream" or "begining of stream".
class StringStream final : public TInputStream {
 public:
  explicit StringStream(std::string_view text) : Text(text) {}
  // Takes over a std::string's storage rather than copying it (an rvalue
  // std::string only; everything else is read as a std::string_view).
  template <typename S, typename = std::enable_if_t<std::is_same_v<S, std::string>>>
  explicit StringStream(S&& text) : Text(std::forward<S>(text)) {}

  // Throws TStreamException "end of stream" when every character was read.
  char Next() override;
  // Throws TStreamException "end of stream" when every character was read.
  char Peek() override;
  bool AtEnd() override;
  // Throws TStreamException "begining of stream" at the first character.
  void Back() override;

  const std::string& text() const { return Text; }
  std::int32_t position() const { return Position; }
  // The position advances by n characters, as n calls of Next would; at
  // most to the end, where it stops without a failure.
  void Skip(std::size_t n) {
    Position = static_cast<std::int32_t>(std::min<std::size_t>(Position - 1 + n, Text.size()) + 1);
  }

 private:
  const std::string Text;
  std::int32_t Position = 1;
};
