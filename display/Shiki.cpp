/*
 * Appends tokens at the back while a cursor walks from the front; only Clear, not reading, removes
 * them.
 */
#include "Shiki.h"

void TShiki::AddToken(std::uint8_t kind, std::string_view text, std::string_view text2) {
  Items.push_back(std::make_unique<elm>(elm{kind, std::string(text), std::string(text2)}));
}

const elm* TShiki::NextToken() {
  if (Cursor_ >= Count()) return nullptr;
  return Items[static_cast<std::size_t>(Cursor_++)].get();
}

void TShiki::Clear() {
  Items.clear();
  Cursor_ = 0;
}
