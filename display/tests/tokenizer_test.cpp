// The display tokenizer: the token list of each text, the three readers, the
// double-byte ranges, and the texts without ";" that run a reader off the end.
#include <gtest/gtest.h>

#include <string>

#include "BunDispCal.h"
#include "Messages.h"
#include "Stream.h"

namespace {

// The tokens as "kind: text" or "kind: text / text2", joined by ", ".
std::string Render(const TShiki& tokens) {
  std::string out;
  for (std::int32_t i = 0; i < tokens.Count(); ++i) {
    const elm& t = tokens[i];
    if (!out.empty()) out += ", ";
    out += std::to_string(t.Kind) + ": " + t.Text;
    if (t.Kind == KindFraction) out += " / " + t.Text2;
  }
  return out;
}

std::string TokensOf(std::string_view text) {
  TBunDispCalc calc;
  calc.Tokenize(text);
  return Render(calc.Tokens());
}

struct Case {
  std::string_view text;
  std::string_view tokens;
};

TEST(Tokenize, TokenTable) {
  const Case kCases[] = {
      {"1/2+3;", "2: 1 / 2, 1: +, 0: 3"},
      {"12.5;", "1: 12.5"},
      {"1.5/2;", "1: 1.5, 1: /, 0: 2"},
      {"1 / 2;", "0: 1, 1: /, 0: 2"},
      {"1/ 2;", "2: 1 / , 0: 2"},
      {"3/(1+2);", "2: 3 / , 5: (, 0: 1, 1: +, 0: 2, 5: )"},
      {"1/;", "2: 1 / "},
      {"12.;", "1: 12."},
      {"1,000;", "0: 1, 1: ,000"},
      {"2^10;", "0: 2, 4: 10"},
      {"2^(1/2);", "0: 2, 4: 1/2"},
      {"2^-1;", "0: 2, 1: ^, 1: -, 0: 1"},
      {"2^;", "0: 2, 1: ^"},
      {"2^(;", "0: 2, 4: "},
      {"2^(1 + 2);", "0: 2, 4: 1 + 2"},
      {"2^2^3;", "0: 2, 4: 2, 4: 3"},
      {"x2y*3;", "1: x2y, 1: *, 0: 3"},
      {"12;34;", "0: 12"},
      {";", ""},
      {"", ""},
      // The group ends at the first ")" whatever the nesting.
      {"2^((1+2)*3);", "0: 2, 4: (1+2, 1: *, 0: 3, 5: )"},
      // A group closed by ";" consumes it; reading goes on after it.
      {"2^(1;4;", "0: 2, 4: 1, 0: 4"},
      {"1.5e3+x_1=2;", "1: 1.5e3, 1: +, 1: x_1=2"},
      {"  7  ;", "0: 7"},
      // Texts without ";" that end where no reader looks further.
      {"1/2", "2: 1 / 2"},
      {"12.5", "1: 12.5"},
      {"x+", "1: x, 1: +"},
      {"2^(1+", "0: 2, 4: 1+"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TokensOf(c.text), c.tokens);
  }
}

TEST(Tokenize, DoubleByteCharacters) {
  const Case kCases[] = {
      // あ: a double-byte character is one word.
      {"\x82\xA0+1;", "1: \x82\xA0, 1: +, 0: 1"},
      // タ is 0x83 0x5E: its trail byte is "^" and must not end the word.
      {"\x83\x5E"
       "2;",
       "1: \x83\x5E"
       "2"},
      {"2^\x83\x5E;", "0: 2, 1: ^, 1: \x83\x5E"},
      // The signs themselves, typed full width, are words too.
      {"1\x81\x7B"
       "2;",
       "0: 1, 1: \x81\x7B"
       "2"},
      // 0xE0-0xEF are lead bytes: the "^" after 0xE0 is its trail byte.
      {"\xE0^2;", "1: \xE0^2"},
      {"\xEF^2;", "1: \xEF^2"},
      // 0xF0-0xFC are single characters: the "^" after them is judged on its own.
      {"\xF0^2;", "1: \xF0, 4: 2"},
      {"\xFC^2;", "1: \xFC, 4: 2"},
      {"a\xF0"
       "b;",
       "1: a\xF0"
       "b"},
      // 0x80 and 0xA0-0xDF (half-width kana) are single characters.
      {"\x80^2;", "1: \x80, 4: 2"},
      {"\xB1^2;", "1: \xB1, 4: 2"},
      {"\xDF^2;", "1: \xDF, 4: 2"},
      {"\x81^2;", "1: \x81^2"},
      {"\x9F^2;", "1: \x9F^2"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TokensOf(c.text), c.tokens);
  }
}

TEST(Tokenize, ReaderRunningOffTheEndFails) {
  struct Failure {
    std::string_view text;
    std::string_view tokensBefore;  // what stays in the list
  };
  const Failure kCases[] = {
      {"12", ""},  // digits: the "." test peeks past the end
      {"1+23", "0: 1, 1: +"},
      {"2^", "0: 2"},        // "^": the "(" test peeks past the end
      {"2^(1", "0: 2"},      // an open group reads its closing character
      {"x\x82", ""},         // a lead byte takes a trail byte that is not there
      {"2^(\x82;", "0: 2"},  // the ";" taken as a trail byte leaves the group open
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    TBunDispCalc calc;
    try {
      calc.Tokenize(c.text);
      ADD_FAILURE() << "no failure";
    } catch (const TStreamException& e) {
      EXPECT_EQ(e.message(), msg::kEndOfStream);
    }
    EXPECT_EQ(Render(calc.Tokens()), c.tokensBefore);
  }
}

TEST(Tokenize, AppendsWithoutClearing) {
  TBunDispCalc calc;
  calc.Tokenize("1;");
  calc.Tokenize("2;");
  EXPECT_EQ(Render(calc.Tokens()), "0: 1, 0: 2");
}

TEST(Readers, LeaveTheStopCharacterUnread) {
  StringStream digits("123x");
  EXPECT_EQ(TBunDispCalc::ReadDigits(digits), "123");
  EXPECT_EQ(digits.Next(), 'x');

  StringStream none("x");
  EXPECT_EQ(TBunDispCalc::ReadDigits(none), "");
  EXPECT_EQ(none.position(), 1);

  StringStream word("ab.c,d_e=f g");
  EXPECT_EQ(TBunDispCalc::ReadWord(word), "ab.c,d_e=f");
  EXPECT_EQ(word.Next(), ' ');

  StringStream group("1 + 2)*3");
  EXPECT_EQ(TBunDispCalc::ReadGroup(group), "1 + 2");
  EXPECT_EQ(group.Next(), '*');

  StringStream atEnd("45");
  EXPECT_EQ(TBunDispCalc::ReadDigits(atEnd), "45");
  EXPECT_TRUE(atEnd.AtEnd());
}

TEST(Readers, WordDelimitersAreExactlyTheNine) {
  const std::string kDelimiters = " ()*+-/;^";
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    SCOPED_TRACE(b);
    EXPECT_EQ(WordDelimiters(c), kDelimiters.find(c) != std::string::npos);
    EXPECT_EQ(IsDisplayLeadByte(c), (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF));
  }
}

}  // namespace
