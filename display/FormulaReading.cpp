#include "FormulaReading.h"

#include "BunDispCal.h"
#include "Shiki.h"

namespace {

// The spoken words of one language (CP932) and where they stand.
struct ReadingWords {
  // A fraction as one word, denominator first ("2分の1"), or as the
  // numerator, the word and the denominator ("1 over 2").
  bool denominatorFirst;
  std::string_view over;
  std::string_view powerBefore;      // between the base and the exponent
  std::string_view powerAfter;       // after an exponent of one word
  std::string_view powerAfterGroup;  // after one of several words
  std::string_view plus, minus, times, divide, negative, open, close;
};

constexpr ReadingWords kJapanese = {
    true,                                        // 2分の1
    "\x95\xaa\x82\xcc",                          // 分の
    "\x82\xcc",                                  // の
    "\x8f\xe6",                                  // 乗
    "\x8f\xe6",                                  // 乗
    "\x82\xbd\x82\xb7",                          // たす
    "\x82\xd0\x82\xad",                          // ひく
    "\x82\xa9\x82\xaf\x82\xe9",                  // かける
    "\x82\xed\x82\xe9",                          // わる
    "\x83\x7d\x83\x43\x83\x69\x83\x58",          // マイナス
    "\x82\xa9\x82\xc1\x82\xb1",                  // かっこ
    "\x82\xa9\x82\xc1\x82\xb1\x82\xc6\x82\xb6",  // かっことじ
};

// English has no word after a power; one of several words is closed, so
// that what follows is not heard as part of the exponent.
constexpr ReadingWords kEnglish = {
    false,   "over",  "to the power", "",      "end power",        "plus",
    "minus", "times", "divided by",   "minus", "open parenthesis", "close parenthesis",
};

bool IsOperatorSign(const elm& token) {
  return token.Kind == KindText && token.Text.size() == 1 &&
         std::string_view("+-*/").find(token.Text[0]) != std::string_view::npos;
}

}  // namespace

ReadingLanguage ReadingLanguageNamed(std::string_view language) {
  return language.empty() || language == "ja" ? ReadingLanguage::Japanese : ReadingLanguage::English;
}

std::string FormulaReading(std::string_view text, ReadingLanguage language) {
  const ReadingWords& words = language == ReadingLanguage::Japanese ? kJapanese : kEnglish;
  TBunDispCalc calc;
  // The tokenizer needs the ";" that ends every formula the display gets.
  calc.Tokenize(std::string(text) + ";");
  const TShiki& tokens = calc.Tokens();

  std::string reading;
  const auto say = [&reading](std::string_view words) {
    if (words.empty()) return;
    if (!reading.empty()) reading += ' ';
    reading += words;
  };
  // A minus at the start, after another sign or after "(" is the number's
  // sign, not a subtraction.
  bool signExpected = true;
  for (std::int32_t i = 0; i < tokens.Count(); ++i) {
    const elm& token = tokens[i];
    switch (token.Kind) {
      case KindFraction:
        // A fraction still being typed (no denominator yet) is the
        // numerator and a division.
        if (token.Text2.empty()) {
          say(token.Text);
          say(words.divide);
        } else if (words.denominatorFirst) {
          say(token.Text2 + std::string(words.over) + token.Text);
        } else {
          say(token.Text);
          say(words.over);
          say(token.Text2);
        }
        break;
      case KindExponent: {
        // A group is read as a formula of its own: 2^(1/2) is 2 の 2分の1 乗.
        const std::string exponent = FormulaReading(token.Text, language);
        say(words.powerBefore);
        say(exponent);
        say(exponent.find(' ') == std::string::npos ? words.powerAfter : words.powerAfterGroup);
        break;
      }
      case KindParen: say(token.Text == "(" ? words.open : words.close); break;
      case KindText:
        if (IsOperatorSign(token)) {
          switch (token.Text[0]) {
            case '+': say(words.plus); break;
            case '-': say(signExpected ? words.negative : words.minus); break;
            case '*': say(words.times); break;
            default: say(words.divide); break;
          }
        } else {
          say(token.Text);
        }
        break;
      case KindInteger:
      default: say(token.Text); break;
    }
    signExpected = IsOperatorSign(token) || (token.Kind == KindParen && token.Text == "(");
  }
  return reading;
}
