// The typeset formula as a screen reader speaks it: the display's tokens
// (fractions, exponents, parentheses, operator signs) in words, as a reader
// says the picture aloud rather than spelling out the typed characters.
// "1/2+1/3" reads "2分の1 たす 3分の1", "2^10" reads "2 の 10 乗"; in
// English, with its own word order, "1 over 2 plus 1 over 3" and "2 to the
// power 10".
#pragma once

#include <string>
#include <string_view>

// text: CP932, up to its first ";" (as the formula display takes it); the
// reading is CP932 too, its words separated by blanks. Empty for an empty
// formula. Never fails on a half-typed expression.
enum class ReadingLanguage { Japanese, English };

// The reading's language for the language of the texts in use (a catalog's
// name, "ja", "en"): Japanese for "ja" and for none (the texts stay as
// written), English for every other.
ReadingLanguage ReadingLanguageNamed(std::string_view language);

std::string FormulaReading(std::string_view text, ReadingLanguage language = ReadingLanguage::Japanese);
