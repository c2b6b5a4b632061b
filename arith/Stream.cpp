/*
 * Serves characters from memory through one shared position, checked against the text's bounds
 * before each read or move.
 */
#include "Stream.h"

#include "Messages.h"

char TInputStream::Next() { return 'x'; }

char TInputStream::Peek() {
  // If Next throws, Back is skipped.
  const char c = Next();
  Back();
  return c;
}

bool TInputStream::AtEnd() { return true; }

void TInputStream::Back() {}

char StringStream::Next() {
  if (AtEnd()) throw TStreamException(msg::kEndOfStream);
  return Text[static_cast<std::size_t>(Position++ - 1)];
}

char StringStream::Peek() {
  if (AtEnd()) throw TStreamException(msg::kEndOfStream);
  return Text[static_cast<std::size_t>(Position - 1)];
}

// For "ab" this turns true at position 3, for an empty text already at 1.
bool StringStream::AtEnd() { return static_cast<std::size_t>(Position) > Text.size(); }

void StringStream::Back() {
  if (Position <= 1) throw TStreamException(msg::kBeginningOfStream);
  --Position;
}
