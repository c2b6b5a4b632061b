#include "FormulaReading.h"

#include "BunDispCal.h"
#include "Shiki.h"

namespace {

// The spoken words, CP932.
constexpr std::string_view kOver = "\x95\xaa\x82\xcc";                   // 分の
constexpr std::string_view kOf = "\x82\xcc";                             // の
constexpr std::string_view kPower = "\x8f\xe6";                          // 乗
constexpr std::string_view kPlus = "\x82\xbd\x82\xb7";                   // たす
constexpr std::string_view kMinus = "\x82\xd0\x82\xad";                  // ひく
constexpr std::string_view kTimes = "\x82\xa9\x82\xaf\x82\xe9";          // かける
constexpr std::string_view kDivide = "\x82\xed\x82\xe9";                 // わる
constexpr std::string_view kNegative = "\x83\x7d\x83\x43\x83\x69\x83\x58";  // マイナス
constexpr std::string_view kOpen = "\x82\xa9\x82\xc1\x82\xb1";           // かっこ
constexpr std::string_view kClose = "\x82\xa9\x82\xc1\x82\xb1\x82\xc6\x82\xb6";  // かっことじ

bool IsOperatorSign(const elm& token) {
  return token.Kind == KindText && token.Text.size() == 1 &&
         std::string_view("+-*/").find(token.Text[0]) != std::string_view::npos;
}

}  // namespace

std::string FormulaReading(std::string_view text) {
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
        // Japanese says the denominator first; a fraction still being typed
        // (no denominator yet) is the numerator and a division.
        if (token.Text2.empty()) {
          say(token.Text);
          say(kDivide);
        } else {
          say(token.Text2 + std::string(kOver) + token.Text);
        }
        break;
      case KindExponent:
        // A group is read as a formula of its own: 2^(1/2) is 2 の 2分の1 乗.
        say(kOf);
        say(FormulaReading(token.Text));
        say(kPower);
        break;
      case KindParen:
        say(token.Text == "(" ? kOpen : kClose);
        break;
      case KindText:
        if (IsOperatorSign(token)) {
          switch (token.Text[0]) {
            case '+': say(kPlus); break;
            case '-': say(signExpected ? kNegative : kMinus); break;
            case '*': say(kTimes); break;
            default: say(kDivide); break;
          }
        } else {
          say(token.Text);
        }
        break;
      case KindInteger:
      default:
        say(token.Text);
        break;
    }
    signExpected = IsOperatorSign(token) || (token.Kind == KindParen && token.Text == "(");
  }
  return reading;
}
