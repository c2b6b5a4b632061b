// The formula as it is read aloud: each shape the display draws in words.
#include <gtest/gtest.h>

#include <string>

#include "FormulaReading.h"

namespace {

TEST(FormulaReading, SaysEachDrawnShapeInWords) {
  // CP932 in and out; the reading in the comment.
  const std::pair<std::string, std::string> cases[] = {
      {"1/2+1/3",
       "2\x95\xaa\x82\xcc"
       "1 \x82\xbd\x82\xb7 3\x95\xaa\x82\xcc"
       "1"},                               // fractions, denominator first: 2分の1 たす 3分の1
      {"2^10", "2 \x82\xcc 10 \x8f\xe6"},  // an exponent: 2 の 10 乗
      {"2^(1/2)",
       "2 \x82\xcc 2\x95\xaa\x82\xcc"
       "1 \x8f\xe6"},  // an exponent group, read as a formula: 2 の 2分の1 乗
      {"-(1/2)*3",
       "\x83}\x83"
       "C\x83i\x83X \x82\xa9\x82\xc1\x82\xb1 2\x95\xaa\x82\xcc"
       "1 \x82\xa9\x82\xc1\x82\xb1\x82\xc6\x82\xb6 \x82\xa9\x82\xaf\x82\xe9 3"},  // a leading sign, parentheses: マイナス かっこ 2分の1 かっことじ かける 3
      {"(1+2)/3-4",
       "\x82\xa9\x82\xc1\x82\xb1 1 \x82\xbd\x82\xb7 2 \x82\xa9\x82\xc1\x82\xb1\x82\xc6\x82\xb6 \x82\xed\x82\xe9 3 "
       "\x82\xd0\x82\xad 4"},  // a division after a group, a subtraction: かっこ 1 たす 2 かっことじ わる 3 ひく 4
      {"2*-3",
       "2 \x82\xa9\x82\xaf\x82\xe9 \x83}\x83"
       "C\x83i\x83X 3"},             // a sign after an operator: 2 かける マイナス 3
      {"1/", "1 \x82\xed\x82\xe9"},  // a fraction still being typed: 1 わる
      {"0.25", "0.25"},              // a decimal stays as written: 0.25
      {"1/2;9",
       "2\x95\xaa\x82\xcc"
       "1"},     // the formula ends at its ";": 2分の1
      {"", ""},  // nothing typed:
  };
  for (const auto& [text, reading] : cases) EXPECT_EQ(FormulaReading(text), reading) << text;
}

// English has its own word order: the numerator first, the power without a
// closing word unless its exponent is several words.
TEST(FormulaReading, SaysTheShapesInEnglishInItsOwnOrder) {
  const std::pair<std::string, std::string> cases[] = {
      {"1/2+1/3", "1 over 2 plus 1 over 3"},
      {"2^10", "2 to the power 10"},
      {"2^(1/2)+3", "2 to the power 1 over 2 end power plus 3"},
      {"-(1/2)*3", "minus open parenthesis 1 over 2 close parenthesis times 3"},
      {"(1+2)/3-4", "open parenthesis 1 plus 2 close parenthesis divided by 3 minus 4"},
      {"2*-3", "2 times minus 3"},
      {"1/", "1 divided by"},
      {"0.25", "0.25"},
      {"", ""},
  };
  for (const auto& [text, reading] : cases) EXPECT_EQ(FormulaReading(text, ReadingLanguage::English), reading) << text;
}

// The language of the texts in use picks the words; without a catalog the
// texts stay Japanese, and so does the reading.
TEST(FormulaReading, TakesItsLanguageFromTheTextsInUse) {
  EXPECT_EQ(ReadingLanguageNamed("ja"), ReadingLanguage::Japanese);
  EXPECT_EQ(ReadingLanguageNamed(""), ReadingLanguage::Japanese);
  EXPECT_EQ(ReadingLanguageNamed("en"), ReadingLanguage::English);
  EXPECT_EQ(ReadingLanguageNamed("de"), ReadingLanguage::English);
}

// Whatever is typed, the reading comes (the display never rejects a text).
TEST(FormulaReading, TakesAnyText) {
  for (const std::string text : {"(((", "^", "^(", "1/2/3/", "\x82", "a b\tc", "))^)"}) {
    EXPECT_NO_THROW(FormulaReading(text)) << text;
    EXPECT_NO_THROW(FormulaReading(text, ReadingLanguage::English)) << text;
  }
}

}  // namespace
