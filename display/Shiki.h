// The display tokens of one expression text, in the order the tokenizer
// found them, with a read cursor for the drawing loop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Token kinds.
inline constexpr std::uint8_t KindInteger = 0;   // digits not followed by "/" or "."
inline constexpr std::uint8_t KindText = 1;      // signs, decimals, any other run of text
inline constexpr std::uint8_t KindFraction = 2;  // digits "/" digits
inline constexpr std::uint8_t KindStart = 3;     // never produced: the kind before the first token
inline constexpr std::uint8_t KindExponent = 4;  // "^" digits, or "^(" group
inline constexpr std::uint8_t KindParen = 5;     // "(" or ")"

// One display token. Text is a fraction's numerator; Text2 its denominator
// (possibly empty), and empty for every other kind.
struct elm {
  std::uint8_t Kind = KindText;
  std::string Text;
  std::string Text2;
};

// Owns its records: Clear and destruction release them. A record handed out
// by NextToken stays valid until the next Clear.
class TShiki {
 public:
  TShiki() = default;
  TShiki(const TShiki&) = delete;
  TShiki& operator=(const TShiki&) = delete;

  // Appends a new record holding copies of the three values.
  void AddToken(std::uint8_t kind, std::string_view text, std::string_view text2);
  // The token at Cursor, and Cursor advances; nullptr (Cursor unchanged)
  // once every token has been handed out.
  const elm* NextToken();
  // Releases every record and sets Cursor to 0.
  void Clear();

  std::int32_t Count() const { return static_cast<std::int32_t>(Items.size()); }
  std::int32_t Cursor() const { return Cursor_; }
  const elm& operator[](std::int32_t index) const { return *Items.at(static_cast<std::size_t>(index)); }

 private:
  // Records live on their own, so a reference handed out survives the
  // vector's growth.
  std::vector<std::unique_ptr<elm>> Items;
  std::int32_t Cursor_ = 0;
};
